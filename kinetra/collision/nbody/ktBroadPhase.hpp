#pragma once
// Sweep-and-prune broad phase on two axes. Every box is a proxy whose four
// ends are quantised integers kept sorted in one bound array per axis; lower
// ends are even and upper ends odd. Moving a proxy shifts its ends through
// the arrays and buffers every overlap that begins or ends on the way in the
// pair manager, which reports them to the pair callback when it commits.
//
// All records are allocated once by the constructor. Creating a proxy when
// all 1024 are in use, or needing more pairs than the pair pool holds, throws
// zq::core::Exception naming the pool instead of writing past it.

#include <array>
#include <cstdint>
#include <exception>
#include <vector>

#include "kinetra/collision/nbody/ktPairManager.hpp"
#include "kinetra/common/ktMath.hpp"

namespace kinetra {

inline constexpr int32_t maxProxies = 1024;
inline constexpr int32_t nullProxy = 0x7FFFFFFF;

struct ktProxy {
    // Index of the proxy's lower and upper bound per axis. While the proxy is
    // free, lowerBounds[0] links to the next free proxy.
    std::array<int32_t, 2> lowerBounds{nullProxy, nullProxy};
    std::array<int32_t, 2> upperBounds{nullProxy, nullProxy};
    // During a query: 1 or 2, found on one axis or on both; nullProxy while free.
    int32_t overlapCount = nullProxy;
    // Stamp of the query that last counted this proxy.
    int32_t timeStamp = 0;
    // The owner (a shape); null while free.
    void* userData = nullptr;

    int32_t getNext() const { return lowerBounds[0]; }
    void setNext(int32_t next) { lowerBounds[0] = next; }
    bool isValid() const { return overlapCount != nullProxy; }
};

struct ktBound {
    // Quantised coordinate, 0 .. 0x7FFFFFFF.
    int32_t value = 0;
    int32_t proxyId = 0;
    // Proxy intervals open at this place of the sorted array.
    int32_t stabbingCount = 0;

    bool isLower() const { return (value & 1) == 0; }
    bool isUpper() const { return (value & 1) == 1; }
};

// A quantised box.
struct ktBoundValues {
    std::array<int32_t, 2> lowerValues{};
    std::array<int32_t, 2> upperValues{};
};

class ktBroadPhase {
public:
    static constexpr int32_t maxBounds = 2 * maxProxies;

    ktBroadPhase(const ktAABB& worldAABB, ktPairCallback* callback);
    ktBroadPhase(const ktBroadPhase&) = delete;
    ktBroadPhase& operator=(const ktBroadPhase&) = delete;

    // True when the box overlaps the world box with positive extent on both axes.
    bool inRange(const ktAABB& aabb) const {
        ktVec2 d = ktMax(aabb.lowerBound - worldAABB.upperBound, worldAABB.lowerBound - aabb.upperBound);
        return ktMax(d.x, d.y) < 0.0f;
    }

    // Enters a box and reports its pairs (and any buffered changes) before
    // returning the new proxy id.
    int32_t createProxy(const ktAABB& aabb, void* userData);
    // Removes a proxy, reporting every committed pair of it as removed.
    // Ids of free proxies and ids out of range are ignored.
    void destroyProxy(int32_t proxyId);
    // Moves a proxy; the pair changes wait for the next commit. Ids of free
    // proxies and ids out of range are ignored.
    void moveProxy(int32_t proxyId, const ktAABB& aabb);
    void commit();

    // The proxy in use with this id, or null.
    ktProxy* getProxy(int32_t proxyId);
    const ktProxy* getProxy(int32_t proxyId) const;

    // Overlap by stored bound values.
    bool testOverlap(const ktProxy& p1, const ktProxy& p2) const;
    bool testOverlap(const ktBoundValues& v, const ktProxy& p) const {
        for (int axis = 0; axis < 2; ++axis) {
            const std::vector<ktBound>& b = bounds[axis];
            if (v.lowerValues[axis] > b[p.upperBounds[axis]].value) return false;
            if (v.upperValues[axis] < b[p.lowerBounds[axis]].value) return false;
        }
        return true;
    }

    // User data of the proxies overlapping the box: maxCount entries, the
    // ones after the found proxies null; empty when nothing overlaps.
    std::vector<void*> query(const ktAABB& aabb, int32_t maxCount);

    // Consistency walk of the bound arrays; checked in debug builds only.
    void validate() const;

    // The quantised form of a box, as the broad phase stores it.
    ktBoundValues computeBounds(const ktAABB& aabb) const;

    ktPairManager pairManager;
    std::vector<ktProxy> proxyPool;
    int32_t freeProxy = 0;
    std::array<std::vector<ktBound>, 2> bounds;
    std::vector<int32_t> queryResults;
    int32_t queryResultCount = 0;
    ktAABB worldAABB;
    ktVec2 quantizationFactor;
    int32_t proxyCount = 0;
    int32_t timeStamp = 1;

private:
    // Quantisation of one axis: clamps a coordinate to the world box and
    // scales its offset from the lower edge, truncating toward zero into
    // 0 .. 0x7FFFFFFF (2^31 and above, the upper edge, saturate).
    struct AxisQuantizer {
        float lower = 0.0f;
        float upper = 0.0f;
        double lowerD = 0.0;
        double factor = 0.0;

        int32_t operator()(float c) const {
            // ktMin yields the upper edge for a NaN coordinate.
            const float clamped = ktMax(lower, ktMin(c, upper));
            const double q = (double(clamped) - lowerD) * factor;
            if (!(q > 0.0)) return 0;
            if (q >= 2147483648.0) return 0x7FFFFFFF;
            return int32_t(q);
        }
    };

    struct AxisRange {
        int32_t lower;
        int32_t upper;
    };

    // A box's four ends quantised, lower ends made even and upper ends odd.
    ktBoundValues quantize(const ktAABB& aabb) const {
#ifdef __SSE2__
        return quantizeLanes(aabb);
#else
        const AxisQuantizer& x = quantizers_[0];
        const AxisQuantizer& y = quantizers_[1];
        ktBoundValues values;
        values.lowerValues = {x(aabb.lowerBound.x) & 0x7FFFFFFE, y(aabb.lowerBound.y) & 0x7FFFFFFE};
        values.upperValues = {x(aabb.upperBound.x) | 1, y(aabb.upperBound.y) | 1};
        return values;
#endif
    }
#ifdef __SSE2__
    // The same quantisation, the four ends side by side.
    ktBoundValues quantizeLanes(const ktAABB& aabb) const;
#endif
    AxisRange queryAxis(int32_t lowerValue, int32_t upperValue, int axis, int32_t boundCount);
    void incrementOverlapCount(int32_t proxyId);
    void incrementTimeStamp();
    void endQuery();
    void insertBounds(int32_t id, const ktBoundValues& values, int axis, AxisRange at);
    void removeBounds(int32_t id, int axis);
    void moveBounds(int32_t id, const ktBoundValues& newValues, const ktBoundValues& oldValues, int axis);
    void checkPairRoomForNewProxy(int32_t id);
    void bufferAdd(int32_t id1, int32_t id2);
    void bufferRemove(int32_t id1, int32_t id2);
    bool inUse(int32_t proxyId) const { return proxyId >= 0 && proxyId < maxProxies && proxyPool[proxyId].isValid(); }

    // The first capacity failure met while moving a proxy; raised once the
    // move has finished so the bound arrays stay sorted.
    std::exception_ptr moveError;
    // Prepared from worldAABB and quantizationFactor, which stay as the
    // constructor set them.
    std::array<AxisQuantizer, 2> quantizers_;
    // The quantisers' values laid out as quantizeLanes loads them: clamps per
    // end (lower x, lower y, upper x, upper y), offsets and factors per axis.
    struct QuantizerLanes {
        alignas(16) std::array<float, 4> lower;
        alignas(16) std::array<float, 4> upper;
        alignas(16) std::array<double, 2> lowerD;
        alignas(16) std::array<double, 2> factor;
    };
    QuantizerLanes quantizerLanes_;
};

} // namespace kinetra
