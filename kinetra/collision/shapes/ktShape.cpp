/*
 * Builds circles and polygons from their definitions and ties each shape's broad-phase proxy to
 * proxyId, where nullProxy means there is none. Creating a proxy stores its id, destroying it
 * resets the id, and recreating does both in turn, so a shape whose new box lies outside the world
 * box ends up without a proxy.
 */
#include "kinetra/collision/shapes/ktShape.hpp"

#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"
#include "zq/core/Exception.hpp"

namespace kinetra {

void ktShapeDef::makeBox(float, float) {}

ktShape* ktShape::create(const ktShapeDef& def) {
    // The definition's class must match its type; anything else is refused.
    if (def.type == circleShape) {
        if (auto circle = dynamic_cast<const ktCircleDef*>(&def)) return new ktCircle(*circle);
    } else if (def.type == polygonShape) {
        if (auto poly = dynamic_cast<const ktPolyDef*>(&def)) return new ktPolygon(*poly);
    }
    throw zq::core::Exception("Unknown shape type!");
}

ktShape::ktShape(const ktShapeDef& def)
    : userData(def.userData),
      friction(def.friction),
      restitution(def.restitution),
      filter(def.filter),
      density(def.density),
      sensor(def.isSensor) {}

void ktShape::storeCachedBox(const ktAABB& box) {
    cachedBox = {box.upperBound.x, box.lowerBound.x, box.upperBound.y, box.lowerBound.y};
}

void ktShape::createProxy(ktBroadPhase* broadPhase, const ktTransform& transform) {
    ktAABB box;
    computeAABB(box, transform);
    // Overwrites proxyId without looking at it, so a proxy still held must be destroyed first, as
    // recreateProxy does; otherwise its id is lost.
    proxyId = broadPhase->inRange(box) ? broadPhase->createProxy(box, this) : nullProxy;
}

void ktShape::destroyProxy(ktBroadPhase* broadPhase) {
    if (proxyId == nullProxy) return;
    broadPhase->destroyProxy(proxyId);
    proxyId = nullProxy;
}

void ktShape::recreateProxy(ktBroadPhase* broadPhase, const ktTransform& transform) {
    if (proxyId == nullProxy) return;
    broadPhase->destroyProxy(proxyId);
    proxyId = nullProxy;
    createProxy(broadPhase, transform);
}

} // namespace kinetra
