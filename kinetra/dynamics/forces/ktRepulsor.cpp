#include "kinetra/dynamics/forces/ktRepulsor.hpp"

#include <cmath>

#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

ktRepulsor::ktRepulsor(ktBody* b, const ktVec2& c, float s, float minR, float maxR)
    : ktForceGenerator(b),
      centre(c),
      strength(s),
      minRadius(minR),
      maxRadius(maxR) {}

void ktRepulsor::update() {
    // The centre is nudged by (1e-7, 1e-7) in double precision, so a body
    // exactly at the centre is still pushed, along (-1, -1).
    ktVec2 p = body->getPosition();
    ktVec2 d(float(double(centre.x) + 1e-7 - double(p.x)), float(double(centre.y) + 1e-7 - double(p.y)));
    float dist = d.length();
    ktVec2 n = d * (1.0f / dist);
    float t = rampFraction(dist, minRadius, maxRadius);
    body->force += -n * ((1.0f - t) * strength);
}

} // namespace kinetra
