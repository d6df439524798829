#include "kinetra/dynamics/forces/ktSpringForce.hpp"

namespace kinetra {

bool springForce(const ktVec2& d, float restLength, float stiffness, bool bungee, ktVec2& f) {
    if (bungee || restLength > 0.0f) {
        float len = d.length() + 1e-6f;
        if (bungee && restLength > len) return false;
        f = (d * (1.0f / len)) * (-stiffness * (len - restLength));
    } else {
        f = -stiffness * d;
    }
    return true;
}

void dampSpringForce(ktVec2& f, const ktVec2& u, float damping) {
    if (!(damping > 0.0f)) return;
    float ff = dot(f, f);
    // A spring at rest length has no direction to damp along.
    if (ff == 0.0f) return;
    float c = -damping * dot(u, f) / ff;
    f += c * f;
}

} // namespace kinetra
