#pragma once
// Engine-wide tuning constants.
//
// The smallest float step, FLT_EPSILON (2^-23), is the standard macro from
// <cfloat>; it bounds degenerate lengths, sweep fractions and time-of-impact
// iterations throughout the engine.

#include <cfloat>

namespace kinetra {

static_assert(FLT_EPSILON == 1.0f / 8388608.0f, "FLT_EPSILON must be 2^-23");

inline constexpr float ktPi = 3.14159265358979323846f;

// Collision and joint tolerance of positions.
inline constexpr float linearSlop = 0.005f;
// Smallest angle between consecutive polygon edges; joint angle tolerance.
inline constexpr float angularSlop = 2.0f / 180.0f * ktPi;
// Largest linear position correction per position iteration.
inline constexpr float maxPositionCorrection = 0.2f;
// Largest angular position correction per joint position iteration.
inline constexpr float maxAngularCorrection = 8.0f / 180.0f * ktPi;
// Shortest length a pulley side may reach.
inline constexpr float minPulleyLength = 2.0f;
// Inward shift of core vertices; reduction of a circle's sweep radius.
inline constexpr float collisionMargin = 0.04f;
// Speed limits applied after damping.
inline constexpr float maxLinearVelocity = 200.0f;
inline constexpr float maxAngularVelocity = 250.0f;
// Position-correction factors of a step island and of a time-of-impact island.
inline constexpr float contactBaumgarte = 0.2f;
inline constexpr float toiBaumgarte = 0.75f;
// Rest time in seconds before an island goes to sleep.
inline constexpr float timeToSleep = 0.5f;
// Speeds below which a body rests; compared squared.
inline constexpr float linearSleepTolerance = 0.01f;
inline constexpr float angularSleepTolerance = 1.0f / 90.0f;

} // namespace kinetra
