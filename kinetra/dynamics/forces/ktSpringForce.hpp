#pragma once
// The force law shared by the springs and bungees.

#include "kinetra/common/ktMath.hpp"

namespace kinetra {

// The spring force for the extension d (attachment minus anchor). With a
// positive rest length the force acts along d on the stretch beyond it
// (1e-6 keeps a zero length from dividing by zero); otherwise it is
// -stiffness * d. A bungee is slack, and false is returned, while shorter
// than its rest length.
bool springForce(const ktVec2& d, float restLength, float stiffness, bool bungee, ktVec2& f);

// Removes the part of the attachment velocity u along the force.
void dampSpringForce(ktVec2& f, const ktVec2& u, float damping);

} // namespace kinetra
