/*
 * Adds a force opposite to the body's velocity.
 */
#include "kinetra/dynamics/forces/ktDrag.hpp"

#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

ktDrag::ktDrag(ktBody* b, float linear, float quadratic)
    : ktForceGenerator(b),
      linearCoefficient(linear),
      quadraticCoefficient(quadratic) {}

void ktDrag::update() {
    ktVec2 v = body->linearVelocity;
    float s = v.length();
    // A body at rest has no direction to normalize.
    if (!(s > 0.0f)) return;
    // At speed 2 with coefficients 1 and 0.5, c is -(2 + 2) = -4.
    float c = -(linearCoefficient * s + quadraticCoefficient * s * s);
    body->force += (v * (1.0f / s)) * c;
}

} // namespace kinetra
