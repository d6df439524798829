#include "kinetra/collision/pairwise/ktCollidePoly.hpp"

#include <limits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "kinetra/collision/shapes/ktPolygon.hpp"
#include "kinetra/common/ktLanes.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

namespace {

constexpr float maxFloat = std::numeric_limits<float>::max();

// The next and the previous of count indices, around; with FixedCount 4 (a
// box, indices 0 to 3) by a mask.
template <int32_t FixedCount>
int32_t nextIndex(int32_t i, int32_t count) {
    if constexpr (FixedCount == 4) return (i + 1) & 3;
    return i + 1 < count ? i + 1 : 0;
}
template <int32_t FixedCount>
int32_t prevIndex(int32_t i, int32_t count) {
    if constexpr (FixedCount == 4) return (i - 1) & 3;
    return i > 0 ? i - 1 : count - 1;
}

// The lane of four values that a scan keeping each value better than all
// before it, from start, would end on; 0 when none is better than start. Such
// a scan ends on the first lane holding the best value (NaN lanes never win,
// and -0 ties with +0), so that is the first lane equal to the lanes' maximum
// (or minimum), found without a branch per lane.
template <class Better>
int32_t firstBestOfFour(ktLanes values, float start, Better better) {
#if defined(__SSE__)
    constexpr bool largest = Better{}(1.0f, 0.0f);
    // a > b ? a : b, or a < b ? a : b: b where a is NaN.
    const auto pick = [](ktLanes a, ktLanes b) -> ktLanes {
        if constexpr (largest)
            return _mm_max_ps(a, b);
        else
            return _mm_min_ps(a, b);
    };
    // Each lane against start first, which turns NaN lanes into start (a
    // lane no better than start cannot win anyway).
    const ktLanes candidates = pick(values, broadcast(start));
    const ktLanes pairs = pick(candidates, _mm_shuffle_ps(candidates, candidates, _MM_SHUFFLE(2, 3, 0, 1)));
    const ktLanes best = pick(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 0, 3, 2)));
    if (!better(best[0], start)) return 0;
    return __builtin_ctz(static_cast<unsigned>(_mm_movemask_ps(_mm_cmpeq_ps(values, best))));
#else
    int32_t index = 0;
    float best = start;
    for (int32_t k = 0; k < 4; ++k) {
        if (better(values[k], best)) {
            best = values[k];
            index = k;
        }
    }
    return index;
#endif
}

// The index of the first of count points (coordinate arrays xs, ys, padded to
// a multiple of four) whose dot(point, d) is better than all before it, from
// start; the dot products four at a time.
template <class Better>
int32_t firstBest(const float* xs, const float* ys, int32_t count, ktVec2 d, float start, Better better) {
    const ktLanes dx = broadcast(d.x), dy = broadcast(d.y);
    // Boxes, without a loop.
    if (count == 4) return firstBestOfFour(loadLanes(xs) * dx + loadLanes(ys) * dy, start, better);
    int32_t index = 0;
    float best = start;
    for (int32_t base = 0; base < count; base += 4) {
        const ktLanes dots = loadLanes(xs + base) * dx + loadLanes(ys + base) * dy;
        const int32_t lanes = count - base < 4 ? count - base : 4;
        for (int32_t k = 0; k < lanes; ++k) {
            if (better(dots[k], best)) {
                best = dots[k];
                index = base + k;
            }
        }
    }
    return index;
}

// The vertex count of a polygon, FixedCount when it is not 0: the box-box
// instances of the functions below are compiled with 4, their loops unrolled
// and their indices wrapped without tests.
template <int32_t FixedCount>
int32_t vertexCountOf(const ktPolygon* poly) {
    return FixedCount != 0 ? FixedCount : poly->vertexCount;
}

// a < b ? a : b lane by lane, in one instruction where there is one.
inline ktLanes smallerOf(ktLanes a, ktLanes b) {
#if defined(__SSE__)
    return _mm_min_ps(a, b); // exactly a < b ? a : b, for zeros and NaNs too
#else
    return a < b ? a : b;
#endif
}

constexpr auto smaller = [](float a, float b) { return a < b; };
constexpr auto larger = [](float a, float b) { return a > b; };

// A polygon with its transform and its world vertices, normals and centroid
// under that transform: the separating-axis search reads them many times
// per pair, and each polygon meets several others in a step.
struct Placed {
    Placed(const ktPolygon* poly, const ktTransform& T) : poly(poly), T(T), world(poly->inWorld(T)) {}

    const ktPolygon* poly;
    const ktTransform& T;
    const ktPolygon::WorldGeometry& world;
};

template <int32_t FixedCount>
float separationOfEdge(const Placed& p1, int32_t edge1, const Placed& p2) {
    // The polygon's own arrays, not its virtual getters: this runs several
    // times per polygon pair and step.
    const ktPolygon* poly2 = p2.poly;
    const ktVec2 normalWorld = p1.world.normal(edge1);
    const ktVec2 normal1 = mulT(p2.T.R, normalWorld);
    const int32_t index = firstBest(poly2->vertexXs.data(), poly2->vertexYs.data(), vertexCountOf<FixedCount>(poly2),
                                    normal1, maxFloat, smaller);
    return dot(p2.world.vertex(index) - p1.world.vertex(edge1), normalWorld);
}

// separationOfEdge of up to four edges of p1 side by side, given their world
// normals (nx, ny) and first vertices (vx, vy) one edge per lane: each lane
// of the vertex search works out one edge's formula, with its first-best rule.
// This and the two searches below are inlined into the collider, so that its
// AVX copy compiles them for AVX as well.
template <int32_t FixedCount>
[[gnu::always_inline]] inline ktLanes separationsOfEdges(ktLanes nx, ktLanes ny, ktLanes vx, ktLanes vy,
                                                         const Placed& p2) {
    const ktPolygon* poly2 = p2.poly;
    const ktMatrix22& R2 = p2.T.R;
    // mulT(R2, normal): (dot(normal, col1), dot(normal, col2))
    const ktLanes dx = nx * broadcast(R2.col1.x) + ny * broadcast(R2.col1.y);
    const ktLanes dy = nx * broadcast(R2.col2.x) + ny * broadcast(R2.col2.y);
    const float* xs = poly2->vertexXs.data();
    const float* ys = poly2->vertexYs.data();
    // The best vertex so far in world coordinates, vertex 0 until one is better.
    ktLanes best = broadcast(maxFloat);
    ktLanes bestX = broadcast(p2.world.vertexXs[0]), bestY = broadcast(p2.world.vertexYs[0]);
    const auto tryVertex = [&](int32_t k) {
        const ktLanes dots = broadcast(xs[k]) * dx + broadcast(ys[k]) * dy;
        const auto better = dots < best;
        best = smallerOf(dots, best);
        bestX = better ? broadcast(p2.world.vertexXs[k]) : bestX;
        bestY = better ? broadcast(p2.world.vertexYs[k]) : bestY;
    };
    const int32_t count2 = vertexCountOf<FixedCount>(poly2);
    if (count2 == 4) {
        // Boxes, unrolled.
        tryVertex(0);
        tryVertex(1);
        tryVertex(2);
        tryVertex(3);
    } else {
        for (int32_t k = 0; k < count2; ++k) tryVertex(k);
    }
    // dot(vertex2 - vertex1, normal)
    return (bestX - vx) * nx + (bestY - vy) * ny;
}

template <int32_t FixedCount>
[[gnu::always_inline]] inline float maxSeparation(int32_t& edgeIndex, const Placed& p1, const Placed& p2) {
    const ktPolygon* poly1 = p1.poly;
    const int32_t count1 = vertexCountOf<FixedCount>(poly1);

    // Start from the face that points most towards poly2's centroid.
    ktVec2 d = p2.world.centroid - p1.world.centroid;
    ktVec2 dLocal = mulT(p1.T.R, d);
    const int32_t edge = firstBest(poly1->normalXs.data(), poly1->normalYs.data(), count1, dLocal, -maxFloat, larger);
    const int32_t prevEdge = prevIndex<FixedCount>(edge, count1);
    const int32_t nextEdge = nextIndex<FixedCount>(edge, count1);

    // With at most four faces all of them at once, else the face and its two
    // neighbours; either way the first positive of the three wins.
    const bool allFaces = count1 <= 4;
    const ktPolygon::WorldGeometry& w = p1.world;
    ktLanes nx, ny, vx, vy;
    if (allFaces) {
        nx = loadLanes(w.normalXs);
        ny = loadLanes(w.normalYs);
        vx = loadLanes(w.vertexXs);
        vy = loadLanes(w.vertexYs);
    } else {
        nx = ktLanes{w.normalXs[edge], w.normalXs[prevEdge], w.normalXs[nextEdge], 0.0f};
        ny = ktLanes{w.normalYs[edge], w.normalYs[prevEdge], w.normalYs[nextEdge], 0.0f};
        vx = ktLanes{w.vertexXs[edge], w.vertexXs[prevEdge], w.vertexXs[nextEdge], 0.0f};
        vy = ktLanes{w.vertexYs[edge], w.vertexYs[prevEdge], w.vertexYs[nextEdge], 0.0f};
    }
    float separations[4];
    storeLanes(separations, separationsOfEdges<FixedCount>(nx, ny, vx, vy, p2));
    float s = separations[allFaces ? edge : 0];
    const float sPrev = separations[allFaces ? prevEdge : 1];
    const float sNext = separations[allFaces ? nextEdge : 2];
    if (s > 0.0f) return s;
    if (sPrev > 0.0f) return sPrev;
    if (sNext > 0.0f) return sNext;

    // Hill-climb towards the better neighbour.
    int32_t bestEdge;
    float best;
    bool upwards;
    if (sPrev > s && sPrev > sNext) {
        bestEdge = prevEdge;
        best = sPrev;
        upwards = false;
    } else if (sNext > s) {
        bestEdge = nextEdge;
        best = sNext;
        upwards = true;
    } else {
        edgeIndex = edge;
        return s;
    }

    // Each step must improve, so the climb ends within count1 steps.
    for (;;) {
        int32_t candidate = upwards ? nextIndex<FixedCount>(bestEdge, count1) : prevIndex<FixedCount>(bestEdge, count1);
        s = allFaces ? separations[candidate] : separationOfEdge<FixedCount>(p1, candidate, p2);
        if (s > 0.0f) return s;
        if (s > best) {
            bestEdge = candidate;
            best = s;
        } else {
            break;
        }
    }
    edgeIndex = bestEdge;
    return best;
}

template <int32_t FixedCount>
[[gnu::always_inline]] inline void incidentEdge(ktClipVertex c[2], const Placed& p1, int32_t edge1, const Placed& p2) {
    const ktPolygon* poly2 = p2.poly;
    const int32_t count2 = vertexCountOf<FixedCount>(poly2);
    ktVec2 normal1 = mulT(p2.T.R, p1.world.normal(edge1));
    int32_t i1 = firstBest(poly2->normalXs.data(), poly2->normalYs.data(), count2, normal1, maxFloat, smaller);
    int32_t i2 = nextIndex<FixedCount>(i1, count2);

    c[0].v = p2.world.vertex(i1);
    c[0].id.referenceEdge = edge1 & 0xFF;
    c[0].id.incidentEdge = i1 & 0xFF;
    c[0].id.incidentVertex = 0;
    c[1].v = p2.world.vertex(i2);
    c[1].id.referenceEdge = edge1 & 0xFF;
    c[1].id.incidentEdge = i2 & 0xFF;
    c[1].id.incidentVertex = 1;
}

// clipSegmentToLine, inlined into the collider.
inline int32_t clipToLine(ktClipVertex vOut[2], const ktClipVertex vIn[2], const ktVec2& normal, float offset) {
    float distance0 = dot(normal, vIn[0].v) - offset;
    float distance1 = dot(normal, vIn[1].v) - offset;
    int32_t count = 0;
    if (distance0 <= 0.0f) vOut[count++] = vIn[0];
    if (distance1 <= 0.0f) vOut[count++] = vIn[1];
    // The two ends on opposite sides: add the crossing point.
    if (distance0 * distance1 < 0.0f) {
        float interp = distance0 / (distance0 - distance1);
        vOut[count].v = vIn[0].v + interp * (vIn[1].v - vIn[0].v);
        vOut[count].id = distance0 > 0.0f ? vIn[0].id : vIn[1].id;
        ++count;
    }
    return count;
}

// clipToLine where only a result of two points goes on: those two points as
// clipToLine writes them (the kept ends in order, then the crossing point)
// and true, or false when fewer remain. Fixed places instead of a count let
// the points stay in registers.
inline bool clipToLineKeepingTwo(ktClipVertex vOut[2], const ktClipVertex vIn[2], const ktVec2& normal, float offset) {
    float distance0 = dot(normal, vIn[0].v) - offset;
    float distance1 = dot(normal, vIn[1].v) - offset;
    const bool keep0 = distance0 <= 0.0f;
    if (keep0 && distance1 <= 0.0f) {
        vOut[0] = vIn[0];
        vOut[1] = vIn[1];
        return true;
    }
    // Not both kept: two points only with one end kept and a crossing, the
    // ends on opposite sides (which also rules out a NaN).
    if (!(distance0 * distance1 < 0.0f)) return false;
    vOut[0] = keep0 ? vIn[0] : vIn[1];
    float interp = distance0 / (distance0 - distance1);
    vOut[1].v = vIn[0].v + interp * (vIn[1].v - vIn[0].v);
    vOut[1].id = distance0 > 0.0f ? vIn[0].id : vIn[1].id;
    return true;
}

} // namespace

float edgeSeparation(const ktPolygon* poly1, const ktTransform& T1, int32_t edge1, const ktPolygon* poly2,
                     const ktTransform& T2) {
    const Placed p1(poly1, T1);
    return separationOfEdge<0>(p1, edge1, Placed(poly2, T2));
}

float findMaxSeparation(int32_t& edgeIndex, const ktPolygon* poly1, const ktTransform& T1, const ktPolygon* poly2,
                        const ktTransform& T2) {
    const Placed p1(poly1, T1);
    return maxSeparation<0>(edgeIndex, p1, Placed(poly2, T2));
}

void findIncidentEdge(ktClipVertex c[2], const ktPolygon* poly1, const ktTransform& T1, int32_t edge1,
                      const ktPolygon* poly2, const ktTransform& T2) {
    const Placed p1(poly1, T1);
    incidentEdge<0>(c, p1, edge1, Placed(poly2, T2));
}

int32_t clipSegmentToLine(ktClipVertex vOut[2], const ktClipVertex vIn[2], const ktVec2& normal, float offset) {
    return clipToLine(vOut, vIn, normal, offset);
}

namespace {

template <int32_t FixedCount>
KT_HOT_CLONES void collide(ktManifold& manifold, const ktPolygon* polyA, const ktPolygon* polyB) {
    manifold.pointCount = 0;
    const ktTransform& TA = polyA->getBody()->transform;
    const ktTransform& TB = polyB->getBody()->transform;
    const Placed placedA(polyA, TA);
    const Placed placedB(polyB, TB);

    int32_t edgeA = 0;
    float separationA = maxSeparation<FixedCount>(edgeA, placedA, placedB);
    if (separationA > 0.0f) return;
    int32_t edgeB = 0;
    float separationB = maxSeparation<FixedCount>(edgeB, placedB, placedA);
    if (separationB > 0.0f) return;

    // Prefer polyA's face unless polyB's is clearly better.
    constexpr float relativeTolerance = 0.98f;
    constexpr float absoluteTolerance = 0.001f;
    const Placed* p1 = &placedA;
    const Placed* p2 = &placedB;
    int32_t edge1 = edgeA;
    int32_t flip = 0;
    if (separationB > relativeTolerance * separationA + absoluteTolerance) {
        p1 = &placedB;
        p2 = &placedA;
        edge1 = edgeB;
        flip = 1;
    }

    ktClipVertex incident[2];
    incidentEdge<FixedCount>(incident, *p1, edge1, *p2);

    const ktPolygon* poly1 = p1->poly;
    const int32_t edge2 = nextIndex<FixedCount>(edge1, vertexCountOf<FixedCount>(poly1));
    const ktVec2 sideNormal = p1->world.direction(edge1);
    ktVec2 frontNormal = cross(sideNormal, 1.0f);
    const ktVec2 f1 = p1->world.vertex(edge1);
    const ktVec2 f2 = p1->world.vertex(edge2);
    float frontOffset = dot(frontNormal, f1);
    float sideOffset1 = -dot(sideNormal, f1);
    float sideOffset2 = dot(sideNormal, f2);

    ktClipVertex clip1[2];
    if (!clipToLineKeepingTwo(clip1, incident, -sideNormal, sideOffset1)) return;
    ktClipVertex clip2[2];
    if (!clipToLineKeepingTwo(clip2, clip1, sideNormal, sideOffset2)) return;

    manifold.normal = flip ? -frontNormal : frontNormal;
    int32_t pointCount = 0;
    for (const ktClipVertex& cv : clip2) {
        float separation = dot(frontNormal, cv.v) - frontOffset;
        if (separation > 0.0f) continue;
        ktManifoldPoint& mp = manifold.points[pointCount++];
        mp.separation = separation;
        mp.localPoint1 = mulT(TA, cv.v);
        mp.localPoint2 = mulT(TB, cv.v);
        mp.id = cv.id;
        mp.id.flip = flip;
    }
    manifold.pointCount = pointCount;
}

} // namespace

void collidePolygons(ktManifold& manifold, const ktPolygon* polyA, const ktPolygon* polyB) {
    if (polyA->vertexCount == 4 && polyB->vertexCount == 4)
        collide<4>(manifold, polyA, polyB);
    else
        collide<0>(manifold, polyA, polyB);
}

} // namespace kinetra
