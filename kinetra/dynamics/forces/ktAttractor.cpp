/*
 * Adds a distance-dependent pull to the body's force; update needs a non-null body.
 */
#include "kinetra/dynamics/forces/ktAttractor.hpp"

#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

ktAttractor::ktAttractor(ktBody* b, const ktVec2& c, float s, float minR, float maxR)
    : ktForceGenerator(b),
      centre(c),
      strength(s),
      minRadius(minR),
      maxRadius(maxR) {
    if (body) body->forceGenerator = this;
}

void ktAttractor::update() {
    ktVec2 d = centre - body->getPosition();
    float dist = d.length();
    if (dist < 1e-7f) return;
    float t = rampFraction(dist, minRadius, maxRadius);
    // d is not normalized: at distance 2, radii 1 and 3 and strength 10, the pull is 2 * 0.5 * 10
    // = 10.
    body->force += d * (t * strength);
}

} // namespace kinetra
