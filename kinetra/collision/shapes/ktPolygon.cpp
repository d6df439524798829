/*
 * Builds a convex polygon from counter-clockwise vertices and answers collision, mass and sweep
 * queries on it. The constructor checks the outline and derives everything else in body
 * coordinates: normals, centroid, oriented box, the shrunken core and padded coordinate arrays.
 * Queries then either bring their input into body coordinates, as the point and segment tests do,
 * or carry derived data into the world, as the boxes and placeInWorld() do. The derived data is
 * not refreshed when vertices change, so the outline has to stay as constructed.
 */
#include "kinetra/collision/shapes/ktPolygon.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "kinetra/common/ktLanes.hpp"
#include "kinetra/dynamics/ktBody.hpp"
#include "zq/core/Exception.hpp"

namespace kinetra {

namespace {

constexpr float maxFloat = std::numeric_limits<float>::max();

const char* const nonConvexMessage = "Polygon is non-conved, or too skinny";
const char* const parallelMessage = "Polygon edges are almost parallel, or vertices are not counter-clockwise";

} // namespace

ktPolyDef::ktPolyDef(float density, std::vector<ktVec2> vertices) : vertices(std::move(vertices)) {
    type = polygonShape;
    this->density = density;
}

void ktPolyDef::makeBox(float hx, float hy) {
    // Counter-clockwise from the lower left corner, the order ktPolygon requires. hx and hy are
    // half widths, so the box measures 2 * hx by 2 * hy.
    vertices = {ktVec2(-hx, -hy), ktVec2(hx, -hy), ktVec2(hx, hy), ktVec2(-hx, hy)};
}

void ktPolyDef::makeOrientedBox(float hx, float hy, const ktVec2& center, float angle) {
    makeBox(hx, hy);
    ktMatrix22 R = ktMatrix22::rotation(angle);
    // Each corner is turned about the origin first and shifted afterwards, so the box rotates
    // about its own centre.
    for (ktVec2& v : vertices) v = center + mul(R, v);
}

ktPolygon::ktPolygon(const ktPolyDef& def)
    : ktShape(def),
      vertices(def.vertices),
      vertexCount(static_cast<int32_t>(def.vertices.size())) {
    type = polygonShape;
    // Fewer than three vertices cannot enclose anything; two fail the edge
    // angle test below, and none or one are refused the same way.
    if (vertexCount < 3) throw zq::core::Exception(parallelMessage);
    normals.resize(vertices.size());
    coreVertices.resize(vertices.size());
    // The order matters: validate() reads the normals, the core vertices need normals and
    // centroid, the core supports need the core vertices, and the coordinate arrays copy the
    // normals.
    computeNormals();
    validate();
    computeCentroid();
    computeOrientedBox();
    computeCoreVertices();
    computeCoreSupports();
    computeCoordinateArrays();
}

void ktPolygon::computeCoordinateArrays() {
    // Rounds the count up to a multiple of four so that whole lanes can be loaded: 5 vertices give
    // 8 slots. The spare slots stay zero.
    const size_t padded = (static_cast<size_t>(vertexCount) + 3) / 4 * 4;
    vertexXs.assign(padded, 0.0f);
    vertexYs.assign(padded, 0.0f);
    normalXs.assign(padded, 0.0f);
    normalYs.assign(padded, 0.0f);
    edgeXs.assign(padded, 0.0f);
    edgeYs.assign(padded, 0.0f);
    const size_t n = static_cast<size_t>(vertexCount);
    for (size_t i = 0; i < n; ++i) {
        vertexXs[i] = vertices[i].x;
        vertexYs[i] = vertices[i].y;
        normalXs[i] = normals[i].x;
        normalYs[i] = normals[i].y;
        const ktVec2 edge = vertices[(i + 1) % n] - vertices[i];
        edgeXs[i] = edge.x;
        edgeYs[i] = edge.y;
    }
    // One buffer holds six runs of padded floats: vertex x and y, normal x and y, direction x and
    // y. geometry keeps pointers into it, so it must not be resized afterwards, and placeInWorld()
    // has to fill the runs in this same order.
    world_.coordinates.assign(6 * padded, 0.0f);
    const float* const xs = world_.coordinates.data();
    world_.geometry = {xs, xs + padded, xs + 2 * padded, xs + 3 * padded, xs + 4 * padded, xs + 5 * padded, ktVec2()};
}

void ktPolygon::computeNormals() {
    const int32_t n = vertexCount;
    for (int32_t i = 0; i < n; ++i) {
        ktVec2 e = vertices[(i + 1) % n] - vertices[i];
        // For counter-clockwise vertices this is the outward side: the edge (1, 0) gives the
        // normal (0, -1).
        normals[i] = cross(e, 1.0f);
        normals[i].normalize();
    }
}

void ktPolygon::validate() const {
    const int32_t n = vertexCount;
    // Every vertex off an edge must lie at least linearSlop behind its line.
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            if (j == i || j == (i + 1) % n) continue;
            float s = dot(normals[i], vertices[j] - vertices[i]);
            if (s > -linearSlop) throw zq::core::Exception(nonConvexMessage);
        }
    }
    // Consecutive edges must turn left by at least angularSlop.
    for (int32_t i = 1; i < n; ++i) {
        // The normals are unit vectors, so their cross product is the sine of the turn. Rounding
        // can push it just past 1, where asin would give NaN and the comparison below would let
        // the edge pair through; the clamp prevents that. A right turn gives a negative angle and
        // is refused too.
        float s = clamp(cross(normals[i - 1], normals[i]), -1.0f, 1.0f);
        if (std::asin(s) < angularSlop) throw zq::core::Exception(parallelMessage);
    }
}

void ktPolygon::computeCentroid() {
    const int32_t n = vertexCount;
    ktVec2 c;
    float total = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const ktVec2& p2 = vertices[i];
        const ktVec2& p3 = vertices[(i + 1) % n];
        // Signed area of the triangle (origin, p2, p3). The origin may lie outside the polygon,
        // because the surplus parts cancel in the sum. For the unit square with a corner at the
        // origin the areas are 0, 0.5, 0.5 and 0, and the centroid comes out as (0.5, 0.5).
        float a = 0.5f * cross(p2, p3);
        total += a;
        c += a * (1.0f / 3.0f) * (p2 + p3);
    }
    centroid = (1.0f / total) * c;
}

// Rotating calipers over the edges; a later edge wins only when its box is
// at least 5 % smaller.
void ktPolygon::computeOrientedBox() {
    const int32_t n = vertexCount;
    float minArea = maxFloat;
    for (int32_t i = 1; i <= n; ++i) {
        ktVec2 root = vertices[i - 1];
        ktVec2 ux = vertices[i % n] - root;
        ux.normalize();
        ktVec2 uy(-ux.y, ux.x);
        ktVec2 lower(maxFloat, maxFloat);
        ktVec2 upper(-maxFloat, -maxFloat);
        for (int32_t j = 0; j < n; ++j) {
            ktVec2 d = vertices[j] - root;
            ktVec2 r(dot(ux, d), dot(uy, d));
            lower = ktMin(lower, r);
            upper = ktMax(upper, r);
        }
        float area = (upper.x - lower.x) * (upper.y - lower.y);
        // The first edge is accepted against maxFloat. After a box of area 10, a later one must be
        // below 9.5, so near ties, as between the sides of a rectangle, do not change the choice
        // through rounding.
        if (area < 0.95f * minArea) {
            minArea = area;
            orientedBox.R = ktMatrix22(ux, uy);
            // lower and upper are measured from root along ux and uy, so their midpoint is turned
            // back into body axes and added to root.
            orientedBox.center = root + mul(orientedBox.R, 0.5f * (lower + upper));
            orientedBox.extents = 0.5f * (upper - lower);
        }
    }
}

// Each core vertex is where the two edges meeting at the vertex cross after
// both have moved collisionMargin inward.
void ktPolygon::computeCoreVertices() {
    const int32_t n = vertexCount;
    for (int32_t i = 0; i < n; ++i) {
        const ktVec2& nA = normals[i == 0 ? n - 1 : i - 1];
        const ktVec2& nB = normals[i];
        ktVec2 v = vertices[i] - centroid;
        ktVec2 d(dot(nA, v) - collisionMargin, dot(nB, v) - collisionMargin);
        // Cramer's rule for dot(nA, x) = d.x and dot(nB, x) = d.y, relative to the centroid. det
        // is the sine of the turn at the vertex, so nearly parallel edges would throw the crossing
        // far away. For a square with half width 1 and margin m, the corner (1, 1) has det = 1 and
        // moves to (1 - m, 1 - m).
        float det = nA.x * nB.y - nA.y * nB.x;
        ktVec2 x((nB.y * d.x - nA.y * d.y) / det, (nA.x * d.y - nB.x * d.x) / det);
        coreVertices[i] = x + centroid;
    }
}

void ktPolygon::computeCoreSupports() {
    coreSupports.assign(normals.size(), -maxFloat);
    for (size_t i = 0; i < normals.size(); ++i) {
        // The core's farthest reach along each edge normal. Both factors are in body coordinates,
        // so the values hold for whatever transform the body has.
        for (const ktVec2& c : coreVertices) coreSupports[i] = ktMax(coreSupports[i], dot(normals[i], c));
    }
}

void ktPolygon::computeMassProperties(ktMassProperties& massData) {
    const int32_t n = vertexCount;
    ktVec2 c;
    float I = 0.0f;
    area = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const ktVec2& p2 = vertices[i];
        const ktVec2& p3 = vertices[(i + 1) % n];
        float k = cross(p2, p3);
        float a = 0.5f * k;
        area += a;
        c += a * (1.0f / 3.0f) * (p2 + p3);
        float intx2 = (1.0f / 3.0f) * (0.25f * (p2.x * p2.x + p3.x * p2.x + p3.x * p3.x));
        float inty2 = (1.0f / 3.0f) * (0.25f * (p2.y * p2.y + p3.y * p2.y + p3.y * p3.y));
        // Adds the integral of x^2 + y^2 over the triangle, so massData.I is taken about the body
        // origin and not the centre of mass. The unit square with a corner at the origin and
        // density 1 gives 1/3 + 1/3 = 2/3.
        I += k * (intx2 + inty2);
    }
    massData.mass = density * area;
    massData.center = (1.0f / area) * c;
    massData.I = density * I;
}

// ktAbs(mul(transform.R, R)) applied to the extents, around the moved centre,
// on lanes that round as the scalar formulas would.
inline ktAABB ktPolygon::boxUnder(const ktTransform& transform) const {
    const ktMatrix22& A = transform.R;
    const ktMatrix22& B = orientedBox.R;
    // (col1.x, col1.y, col2.x, col2.y) of mul(A, B): A.col1 * b.x + A.col2 * b.y per column b.
    const ktLanes M =
        ktLanes{A.col1.x, A.col1.y, A.col1.x, A.col1.y} * ktLanes{B.col1.x, B.col1.x, B.col2.x, B.col2.x} +
        ktLanes{A.col2.x, A.col2.y, A.col2.x, A.col2.y} * ktLanes{B.col1.y, B.col1.y, B.col2.y, B.col2.y};
    const ktLanes absM = M > 0.0f ? M : -M; // ktAbs
    // h = absM.col1 * extents.x + absM.col2 * extents.y
    const ktVec2& e = orientedBox.extents;
    const ktLanes terms = ktLanes{e.x, e.x, e.y, e.y} * absM;
    const ktVec2 h(terms[0] + terms[2], terms[1] + terms[3]);
    const ktVec2 p = mul(transform, orientedBox.center);
    return ktAABB(p - h, p + h);
}

void ktPolygon::computeAABB(ktAABB& box, const ktTransform& transform) {
    box = boxUnder(transform);
    storeCachedBox(box);
}

void ktPolygon::computeSweptAABB(ktAABB& box, const ktTransform& transform1, const ktTransform& transform2) {
    sweepBox(box, transform1, transform2);
}

KT_HOT_CLONES void ktPolygon::sweepBox(ktAABB& box, const ktTransform& transform1, const ktTransform& transform2) {
    // A body's sweep mostly starts where its last one ended: that end's box
    // is reused when the start transform is the same bit for bit.
    const bool startsAtLastEnd =
        sweepEnd_.valid && std::memcmp(&sweepEnd_.transform, &transform1, sizeof transform1) == 0;
    // Reuse is valid because boxUnder() depends only on the transform and orientedBox; code that
    // changes orientedBox must also clear sweepEnd_.valid. Transforms that are equal in value but
    // differ in bits, such as 0 and -0, merely cost a recomputation.
    const ktAABB b1 = startsAtLastEnd ? sweepEnd_.box : boxUnder(transform1);
    const ktAABB b2 = boxUnder(transform2);
    sweepEnd_ = {transform2, b2, true};
    box = ktAABB(ktMin(b1.lowerBound, b2.lowerBound), ktMax(b1.upperBound, b2.upperBound));
    storeCachedBox(box);
}

void ktPolygon::computeSweepRadius(const ktVec2& center) {
    float r2 = 0.0f;
    // Compares squared distances so that a single root is taken at the end; center is in body
    // coordinates, like the core vertices.
    for (const ktVec2& v : coreVertices) r2 = ktMax(r2, (v - center).lengthSquared());
    sweepRadius = std::sqrt(r2);
}

bool ktPolygon::containsPoint(const ktTransform& transform, const ktVec2& point) const {
    ktVec2 q = mulT(transform, point);
    for (int32_t i = 0; i < vertexCount; ++i) {
        // Being in front of one edge is enough to be outside; a point exactly on the outline
        // counts as contained.
        if (dot(normals[i], q - vertices[i]) > 0.0f) return false;
    }
    return true;
}

// Clips the segment against every edge's half plane, keeping the entry edge.
ktSegmentCollide ktPolygon::intersectSegment(const ktTransform& transform, float& lambda, ktVec2& normal,
                                             const ktSegment& segment, float maxLambda) const {
    // A rigid transform keeps ratios along a line, so the fraction found in body coordinates also
    // holds in the world; only the normal has to be turned back.
    ktVec2 p1 = mulT(transform, segment.p1);
    ktVec2 p2 = mulT(transform, segment.p2);
    ktVec2 d = p2 - p1;
    float lower = 0.0f;
    float upper = maxLambda;
    int32_t index = -1;
    for (int32_t i = 0; i < vertexCount; ++i) {
        float num = dot(normals[i], vertices[i] - p1);
        float den = dot(normals[i], d);
        // The segment runs parallel to this edge: it misses if it starts in front of the line,
        // otherwise the edge sets no limit.
        if (den == 0.0f) {
            if (num < 0.0f) return segmentMiss;
        } else if (den < 0.0f && num < lower * den) {
            lower = num / den;
            index = i;
        } else if (den > 0.0f && num < upper * den) {
            upper = num / den;
        }
        if (upper < lower) return segmentMiss;
    }
    if (index >= 0) {
        lambda = lower;
        normal = mul(transform.R, normals[index]);
        return segmentHit;
    }
    // No edge raised the entry above 0, so the start is behind or on every edge line. normal is
    // not written.
    lambda = 0.0f;
    return segmentStartsInside;
}

ktVec2 ktPolygon::supportPoint(const ktTransform& transform, const ktVec2& direction) const {
    // Turning the direction once into body coordinates saves transforming each core vertex. The
    // direction need not have unit length, and on a tie the lowest index wins.
    ktVec2 dl = mulT(transform.R, direction);
    int32_t best = 0;
    float bestValue = dot(dl, coreVertices[0]);
    for (int32_t i = 1; i < vertexCount; ++i) {
        float value = dot(dl, coreVertices[i]);
        if (value > bestValue) {
            best = i;
            bestValue = value;
        }
    }
    return mul(transform, coreVertices[best]);
}

const ktTransform& ktPolygon::bodyTransform() const {
    // Static, so the returned reference stays valid for a shape without a body, which is thereby
    // placed at the origin.
    static const ktTransform identity;
    return body ? body->transform : identity;
}

ktVec2 ktPolygon::getWorldCenter() const { return mul(bodyTransform(), centroid); }

std::vector<ktVec2> ktPolygon::computeWorldVertices() const {
    const ktTransform& transform = bodyTransform();
    std::vector<ktVec2> world;
    world.reserve(vertices.size());
    for (const ktVec2& v : vertices) world.push_back(mul(transform, v));
    return world;
}

void ktPolygon::updateVertexCache() {
    vertexCache.clear();
    std::vector<ktVec2> w = computeWorldVertices();
    ktVec2 c = getWorldCenter();
    const size_t n = w.size();
    // One triangle per edge, fanned around the centroid, with the last joining back to the first
    // vertex. The positions are those of the body's transform at this call, so the cache has to be
    // rebuilt after the body moves.
    for (size_t i = 0; i < n; ++i) vertexCache.emplace_back(c, w[i], w[(i + 1) % n]);
}

KT_HOT_CLONES void ktPolygon::placeInWorld(const ktTransform& transform) const {
    // The padded size computeCoordinateArrays() chose; the buffer has room for exactly six runs of
    // it. The spare lanes receive the body position as vertex and zero as normal, so they do not
    // stand for real corners.
    const size_t padded = vertexXs.size();
    float* const worldVertexXs = world_.coordinates.data();
    float* const worldVertexYs = worldVertexXs + padded;
    float* const worldNormalXs = worldVertexYs + padded;
    float* const worldNormalYs = worldNormalXs + padded;
    float* const worldDirectionXs = worldNormalYs + padded;
    float* const worldDirectionYs = worldDirectionXs + padded;
    world_.transform = transform;
    world_.valid = true;
    // mul(transform, v) = position + (col1 * v.x + col2 * v.y), four at a time.
    const ktLanes px = broadcast(transform.position.x), py = broadcast(transform.position.y);
    const ktLanes c1x = broadcast(transform.R.col1.x), c1y = broadcast(transform.R.col1.y);
    const ktLanes c2x = broadcast(transform.R.col2.x), c2y = broadcast(transform.R.col2.y);
    for (size_t base = 0; base < padded; base += 4) {
        const ktLanes vx = loadLanes(vertexXs.data() + base), vy = loadLanes(vertexYs.data() + base);
        storeLanes(worldVertexXs + base, px + (vx * c1x + vy * c2x));
        storeLanes(worldVertexYs + base, py + (vx * c1y + vy * c2y));
        const ktLanes nx = loadLanes(normalXs.data() + base), ny = loadLanes(normalYs.data() + base);
        // Normals are directions: they are rotated but not shifted by the position.
        storeLanes(worldNormalXs + base, nx * c1x + ny * c2x);
        storeLanes(worldNormalYs + base, nx * c1y + ny * c2y);
        // normalize(): unchanged below FLT_EPSILON, else times 1 / length.
        const ktLanes ex = loadLanes(edgeXs.data() + base), ey = loadLanes(edgeYs.data() + base);
        const ktLanes dx = ex * c1x + ey * c2x, dy = ex * c1y + ey * c2y;
        const ktLanes length = squareRoots(dx * dx + dy * dy);
        const ktLanes inverse = broadcast(1.0f) / length;
        const auto tiny = length < broadcast(FLT_EPSILON);
        // The spare lanes have length 0, where inverse is infinite and dx * inverse would be NaN;
        // the selection keeps the plain zero there.
        storeLanes(worldDirectionXs + base, tiny ? dx : dx * inverse);
        storeLanes(worldDirectionYs + base, tiny ? dy : dy * inverse);
    }
    world_.geometry.centroid = mul(transform, centroid);
}

} // namespace kinetra
