#pragma once
// Convex polygon shapes and their creation record.

#include <cstring>
#include <vector>

#include "kinetra/collision/shapes/ktShape.hpp"

namespace kinetra {

class ktPolyDef : public ktShapeDef {
public:
    ktPolyDef(float density, std::vector<ktVec2> vertices);

    // The box with corners (-hx, -hy), (hx, -hy), (hx, hy), (-hx, hy).
    void makeBox(float hx, float hy) override;
    // The same box rotated by angle and centred on center.
    virtual void makeOrientedBox(float hx, float hy, const ktVec2& center, float angle);

    std::vector<ktVec2> vertices; // body coordinates, counter-clockwise
};

// A box in body coordinates: axes R, centre and half sizes.
struct ktOrientedBox {
    ktMatrix22 R = ktMatrix22::identity();
    ktVec2 center;
    ktVec2 extents;
};

class ktPolygon : public ktShape {
public:
    // Validates the outline; throws zq::core::Exception "Polygon is non-conved,
    // or too skinny" for a dent, a too thin outline or clockwise vertices, and
    // "Polygon edges are almost parallel, or vertices are not counter-clockwise"
    // when consecutive edges turn by less than angularSlop or there are fewer
    // than three vertices.
    explicit ktPolygon(const ktPolyDef& def);

    bool containsPoint(const ktTransform& transform, const ktVec2& point) const override;
    ktSegmentCollide intersectSegment(const ktTransform& transform, float& lambda, ktVec2& normal,
                                      const ktSegment& segment, float maxLambda) const override;
    void computeAABB(ktAABB& box, const ktTransform& transform) override;
    void computeSweepRadius(const ktVec2& center) override;
    void computeSweptAABB(ktAABB& box, const ktTransform& transform1, const ktTransform& transform2) override;
    void computeMassProperties(ktMassProperties& massData) override;
    // Fans the polygon into triangles around its world centroid.
    void updateVertexCache() override;
    ktVec2 getWorldCenter() const override;
    ktVec2 supportPoint(const ktTransform& transform, const ktVec2& direction) const override;

    virtual ktVec2 getFirstWorldVertex(const ktTransform& transform) const { return mul(transform, coreVertices[0]); }
    virtual ktOrientedBox getOrientedBox() const { return orientedBox; }
    virtual ktVec2 getCentroid() const { return centroid; }
    virtual ktVec2 getWorldCentroid(const ktTransform& transform) const { return mul(transform, centroid); }
    virtual int32_t getVertexCount() const { return vertexCount; }
    virtual const std::vector<ktVec2>& getVertices() const { return vertices; }
    // The vertices under the body's current transform.
    virtual std::vector<ktVec2> computeWorldVertices() const;
    virtual const std::vector<ktVec2>& getCoreVertices() const { return coreVertices; }
    virtual const std::vector<ktVec2>& getNormals() const { return normals; }

    // The vertices, edge normals and centroid under a transform, each
    // computed as mul(transform, ·) and mul(transform.R, ·) would, kept
    // until the polygon is asked for another transform (which also changes
    // what an earlier answer refers to). The coordinates are one array each,
    // padded to a multiple of four like vertexXs; the padding holds no vertex
    // or normal.
    struct WorldGeometry {
        const float* vertexXs;
        const float* vertexYs;
        const float* normalXs;
        const float* normalYs;
        // Edge i's direction, mul(transform.R, vertex i+1 - vertex i) made
        // unit as ktVec2::normalize does.
        const float* directionXs;
        const float* directionYs;
        ktVec2 centroid;

        ktVec2 vertex(int32_t i) const { return ktVec2(vertexXs[i], vertexYs[i]); }
        ktVec2 normal(int32_t i) const { return ktVec2(normalXs[i], normalYs[i]); }
        ktVec2 direction(int32_t i) const { return ktVec2(directionXs[i], directionYs[i]); }
    };
    const WorldGeometry& inWorld(const ktTransform& transform) const {
        // Compared bit for bit: a transform that differs only in the sign of
        // a zero may give other results.
        if (!world_.valid || std::memcmp(&world_.transform, &transform, sizeof transform) != 0) placeInWorld(transform);
        return world_.geometry;
    }

    ktVec2 centroid;
    ktOrientedBox orientedBox;
    std::vector<ktVec2> vertices;
    std::vector<ktVec2> normals;      // normals[i]: outward normal of edge i -> i+1
    std::vector<ktVec2> coreVertices; // outline moved inward by collisionMargin
    // coreSupports[i]: the greatest dot(normals[i], core vertex). Mostly the
    // face's own offset less collisionMargin, but more where a polygon
    // thinner than twice the margin has its core outline crossed over.
    std::vector<float> coreSupports;
    int32_t vertexCount = 0;
    // The vertices' and normals' coordinates one array each, padded with
    // zeros to a multiple of four, for dot products four at a time.
    std::vector<float> vertexXs, vertexYs, normalXs, normalYs;
    // Edge i's vector, vertex i+1 - vertex i, padded the same way.
    std::vector<float> edgeXs, edgeYs;

private:
    // The world geometry of the last transform asked for: vertex x, vertex
    // y, normal x, normal y, direction x and direction y, one padded section
    // each in coordinates.
    struct WorldCache {
        ktTransform transform;
        bool valid = false;
        std::vector<float> coordinates;
        WorldGeometry geometry{}; // points into coordinates
    };
    mutable WorldCache world_;
    // Fills world_ for the transform.
    void placeInWorld(const ktTransform& transform) const;

    // The end of the last sweep and its box.
    struct SweepEnd {
        ktTransform transform;
        ktAABB box;
        bool valid = false;
    };
    SweepEnd sweepEnd_;
    // computeSweptAABB's work, outside the virtual function to be compiled
    // also for AVX.
    void sweepBox(ktAABB& box, const ktTransform& transform1, const ktTransform& transform2);

    void computeNormals();
    void computeCoordinateArrays();
    void validate() const;
    void computeCentroid();
    void computeOrientedBox();
    void computeCoreVertices();
    void computeCoreSupports();
    // The world box under a transform (computeAABB without storing it).
    [[gnu::always_inline]] ktAABB boxUnder(const ktTransform& transform) const;
    const ktTransform& bodyTransform() const;
};

} // namespace kinetra
