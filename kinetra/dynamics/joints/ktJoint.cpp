/*
 * Checks a definition and has it build its joint, and solves the small linear systems that joint
 * solvers need. The solvers use determinants directly and do not test for zero, so the matrix must
 * be invertible.
 */
#include "kinetra/dynamics/joints/ktJoint.hpp"

#include "zq/core/Exception.hpp"

namespace kinetra {

ktJoint::ktJoint(const ktJointDef& def)
    : userData(def.userData),
      type(def.type),
      body1(def.body1),
      body2(def.body2),
      islandFlag(false),
      collideConnected(def.collideConnected) {}

ktJoint::~ktJoint() = default;

ktJoint* ktJoint::create(const ktJointDef& def) {
    // The definition's class must be the one its type names, or the joint
    // would read fields the definition does not have.
    const bool knownType = def.type >= revoluteJoint && def.type <= lineJoint;
    if (!knownType || def.definedType() != def.type) throw zq::core::Exception("Unknown joint type.");
    ktJoint* joint = def.build();
    // Reached with null when a definition class reports a known type but inherits the base build.
    if (!joint) throw zq::core::Exception("Unknown joint type.");
    return joint;
}

// For columns (2, 0) and (0, 4) and b = (2, 4), det is 8 and the result is (1, 1).
ktVec2 solve22(const ktMatrix22& K, ktVec2 b) {
    float det = K.col1.x * K.col2.y - K.col2.x * K.col1.y;
    float inv = 1.0f / det;
    return ktVec2(inv * (K.col2.y * b.x - K.col2.x * b.y), inv * (K.col1.x * b.y - K.col1.y * b.x));
}

namespace {

ktVec3 cross3(const ktVec3& a, const ktVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot3(const ktVec3& a, const ktVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

// Each component is the determinant with that column replaced by b, divided by the determinant of
// K.
ktVec3 solve33(const ktMatrix33& K, ktVec3 b) {
    float inv = 1.0f / dot3(K.col1, cross3(K.col2, K.col3));
    return {inv * dot3(b, cross3(K.col2, K.col3)), inv * dot3(K.col1, cross3(b, K.col3)),
            inv * dot3(K.col1, cross3(K.col2, b))};
}

// Drops the third column and the z parts, which solves for the first two unknowns alone.
ktVec2 solve22(const ktMatrix33& K, ktVec2 b) {
    ktMatrix22 m(ktVec2(K.col1.x, K.col1.y), ktVec2(K.col2.x, K.col2.y));
    return solve22(m, b);
}

} // namespace kinetra
