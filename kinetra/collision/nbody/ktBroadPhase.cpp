#include "kinetra/collision/nbody/ktBroadPhase.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "kinetra/common/ktLanes.hpp"
#include "zq/core/Exception.hpp"

namespace kinetra {

namespace {

constexpr float quantizationRange = 2147483648.0f; // 2^31
constexpr char proxyPoolFull[] = "Proxy pool full: at most 1024 broad-phase proxies";
constexpr char queryResultsFull[] = "Query results full: at most 1024 proxies per query";

float component(const ktVec2& v, int axis) { return axis == 0 ? v.x : v.y; }

int32_t binarySearch(const std::vector<ktBound>& bounds, int32_t count, int32_t value) {
    int32_t low = 0;
    int32_t high = count - 1;
    while (low <= high) {
        int32_t mid = (low + high) / 2;
        if (bounds[mid].value > value) {
            high = mid - 1;
        } else if (bounds[mid].value < value) {
            low = mid + 1;
        } else {
            return mid;
        }
    }
    return low;
}

// ktAABB::isValid, inline for the move of every body every step: with all
// four ends finite, upper - lower >= 0 holds exactly when upper >= lower
// (the difference of two unequal floats never rounds to zero).
// With SSE the four ends side by side: finite is |end| < infinity (false for
// NaN), and the upper ends are compared with the lower ones in two lanes.
bool isValidBox(const ktAABB& box) {
#ifdef __SSE2__
    static_assert(sizeof(ktAABB) == 4 * sizeof(float));
    const __m128 ends = _mm_loadu_ps(reinterpret_cast<const float*>(&box));
    const __m128 magnitudes = _mm_andnot_ps(_mm_set1_ps(-0.0f), ends);
    const int finite = _mm_movemask_ps(_mm_cmplt_ps(magnitudes, _mm_set1_ps(std::numeric_limits<float>::infinity())));
    const int ordered = _mm_movemask_ps(_mm_cmpge_ps(_mm_movehl_ps(ends, ends), ends));
    return finite == 0xF && (ordered & 0x3) == 0x3;
#else
    return std::isfinite(box.lowerBound.x) && std::isfinite(box.lowerBound.y) && std::isfinite(box.upperBound.x) &&
           std::isfinite(box.upperBound.y) && box.upperBound.x >= box.lowerBound.x &&
           box.upperBound.y >= box.lowerBound.y;
#endif
}

} // namespace

ktBroadPhase::ktBroadPhase(const ktAABB& world, ktPairCallback* callback)
    : proxyPool(maxProxies),
      bounds{std::vector<ktBound>(maxBounds), std::vector<ktBound>(maxBounds)},
      queryResults(maxProxies, 0),
      worldAABB(world) {
    for (int32_t i = 0; i < maxProxies; ++i) {
        proxyPool[i].setNext(i + 1 < maxProxies ? i + 1 : nullProxy);
        proxyPool[i].overlapCount = nullProxy;
        proxyPool[i].timeStamp = 0;
        proxyPool[i].userData = nullptr;
    }
    freeProxy = 0;
    pairManager.initialize(this, callback);
    ktVec2 extent = world.upperBound - world.lowerBound;
    quantizationFactor = ktVec2(quantizationRange / extent.x, quantizationRange / extent.y);
    for (int axis = 0; axis < 2; ++axis) {
        quantizers_[axis] = {component(world.lowerBound, axis), component(world.upperBound, axis),
                             double(component(world.lowerBound, axis)), double(component(quantizationFactor, axis))};
    }
    const AxisQuantizer& x = quantizers_[0];
    const AxisQuantizer& y = quantizers_[1];
    quantizerLanes_ = {{x.lower, y.lower, x.lower, y.lower},
                       {x.upper, y.upper, x.upper, y.upper},
                       {x.lowerD, y.lowerD},
                       {x.factor, y.factor}};
    proxyCount = 0;
    queryResultCount = 0;
    timeStamp = 1;
}

#ifdef __SSE2__
// Inlined, so that moveProxy's AVX copy compiles it for AVX as well.
[[gnu::always_inline]] inline ktBoundValues ktBroadPhase::quantizeLanes(const ktAABB& aabb) const {
    const QuantizerLanes& lanes = quantizerLanes_;
    // Lanes: lower x, lower y, upper x, upper y. minps and maxps pick as
    // ktMin and ktMax do (the second operand on NaN or equality), and each
    // double lane rounds as the scalar double operation.
    static_assert(sizeof(ktAABB) == 4 * sizeof(float));
    const __m128 c = _mm_loadu_ps(reinterpret_cast<const float*>(&aabb));
    const __m128 clamped = _mm_max_ps(_mm_load_ps(lanes.lower.data()), _mm_min_ps(c, _mm_load_ps(lanes.upper.data())));
    const __m128d lowerD = _mm_load_pd(lanes.lowerD.data());
    const __m128d factor = _mm_load_pd(lanes.factor.data());
    const __m128d qLower = _mm_mul_pd(_mm_sub_pd(_mm_cvtps_pd(clamped), lowerD), factor);
    const __m128d qUpper = _mm_mul_pd(_mm_sub_pd(_mm_cvtps_pd(_mm_movehl_ps(clamped, clamped)), lowerD), factor);
    const __m128d limit = _mm_set1_pd(2147483648.0);
    const __m128d zero = _mm_setzero_pd();
    const __m128i truncated = _mm_unpacklo_epi64(_mm_cvttpd_epi32(qLower), _mm_cvttpd_epi32(qUpper));
    // 32-bit masks from the 64-bit comparisons.
    const __m128i positive = _mm_castps_si128(_mm_shuffle_ps(
        _mm_castpd_ps(_mm_cmpgt_pd(qLower, zero)), _mm_castpd_ps(_mm_cmpgt_pd(qUpper, zero)), _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i saturated =
        _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(_mm_cmpge_pd(qLower, limit)),
                                        _mm_castpd_ps(_mm_cmpge_pd(qUpper, limit)), _MM_SHUFFLE(2, 0, 2, 0)));
    // Not above zero (or NaN): 0. From 2^31 on the truncation yields
    // 0x80000000, one below which is the saturated 0x7FFFFFFF.
    __m128i q = _mm_add_epi32(_mm_and_si128(truncated, positive), saturated);
    q = _mm_or_si128(_mm_and_si128(q, _mm_setr_epi32(0x7FFFFFFE, 0x7FFFFFFE, -1, -1)), _mm_setr_epi32(0, 0, 1, 1));
    alignas(16) int32_t ends[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(ends), q);
    ktBoundValues values;
    values.lowerValues = {ends[0], ends[1]};
    values.upperValues = {ends[2], ends[3]};
    return values;
}
#endif

ktBoundValues ktBroadPhase::computeBounds(const ktAABB& aabb) const { return quantize(aabb); }

ktProxy* ktBroadPhase::getProxy(int32_t proxyId) { return inUse(proxyId) ? &proxyPool[proxyId] : nullptr; }

const ktProxy* ktBroadPhase::getProxy(int32_t proxyId) const { return inUse(proxyId) ? &proxyPool[proxyId] : nullptr; }

bool ktBroadPhase::testOverlap(const ktProxy& p1, const ktProxy& p2) const {
    for (int axis = 0; axis < 2; ++axis) {
        const std::vector<ktBound>& b = bounds[axis];
        if (b[p1.lowerBounds[axis]].value > b[p2.upperBounds[axis]].value) return false;
        if (b[p1.upperBounds[axis]].value < b[p2.lowerBounds[axis]].value) return false;
    }
    return true;
}

void ktBroadPhase::incrementOverlapCount(int32_t proxyId) {
    ktProxy& proxy = proxyPool[proxyId];
    if (proxy.timeStamp < timeStamp) {
        proxy.timeStamp = timeStamp;
        proxy.overlapCount = 1;
        return;
    }
    proxy.overlapCount = 2;
    if (queryResultCount == maxProxies) throw zq::core::Exception(queryResultsFull);
    queryResults[queryResultCount++] = proxyId;
}

void ktBroadPhase::incrementTimeStamp() {
    if (timeStamp == 0x7FFFFFFF) {
        for (ktProxy& proxy : proxyPool) proxy.timeStamp = 0;
        timeStamp = 1;
    } else {
        ++timeStamp;
    }
}

void ktBroadPhase::endQuery() {
    queryResultCount = 0;
    incrementTimeStamp();
}

ktBroadPhase::AxisRange ktBroadPhase::queryAxis(int32_t lowerValue, int32_t upperValue, int axis, int32_t boundCount) {
    const std::vector<ktBound>& b = bounds[axis];
    int32_t lowerQuery = binarySearch(b, boundCount, lowerValue);
    int32_t upperQuery = binarySearch(b, boundCount, upperValue);

    // Proxies that begin inside the interval.
    for (int32_t i = lowerQuery; i < upperQuery; ++i) {
        if (b[i].isLower()) incrementOverlapCount(b[i].proxyId);
    }

    // Proxies that begin before it and reach into it: as many as the
    // stabbing count just before the interval says are open there.
    if (lowerQuery > 0) {
        int32_t s = b[lowerQuery - 1].stabbingCount;
        for (int32_t i = lowerQuery - 1; s != 0 && i >= 0; --i) {
            if (!b[i].isLower()) continue;
            const ktProxy& proxy = proxyPool[b[i].proxyId];
            if (lowerQuery <= proxy.upperBounds[axis]) {
                incrementOverlapCount(b[i].proxyId);
                --s;
            }
        }
    }
    return {lowerQuery, upperQuery};
}

void ktBroadPhase::checkPairRoomForNewProxy(int32_t id) {
    int32_t newPairs = 0;
    int32_t newEntries = 0;
    for (int32_t i = 0; i < queryResultCount; ++i) {
        const ktPair* pair = pairManager.find(id, queryResults[i]);
        if (pair == nullptr) ++newPairs;
        if (pair == nullptr || !pair->isBuffered()) ++newEntries;
    }
    if (newPairs > pairManager.freePairCount()) {
        endQuery();
        throw zq::core::Exception(ktPairManager::pairPoolFull);
    }
    if (newEntries > ktPairManager::maxBufferedPairs - pairManager.pairBufferCount) {
        endQuery();
        throw zq::core::Exception(ktPairManager::pairBufferFull);
    }
}

void ktBroadPhase::insertBounds(int32_t id, const ktBoundValues& values, int axis, AxisRange at) {
    std::vector<ktBound>& b = bounds[axis];
    int32_t boundCount = 2 * proxyCount;
    int32_t lowerIndex = at.lower;
    int32_t upperIndex = at.upper;

    std::copy_backward(b.begin() + upperIndex, b.begin() + boundCount, b.begin() + boundCount + 2);
    std::copy_backward(b.begin() + lowerIndex, b.begin() + upperIndex, b.begin() + upperIndex + 1);
    ++upperIndex;

    b[lowerIndex] = ktBound{values.lowerValues[axis], id, lowerIndex == 0 ? 0 : b[lowerIndex - 1].stabbingCount};
    b[upperIndex] = ktBound{values.upperValues[axis], id, b[upperIndex - 1].stabbingCount};
    for (int32_t i = lowerIndex; i < upperIndex; ++i) ++b[i].stabbingCount;

    for (int32_t i = lowerIndex; i < boundCount + 2; ++i) {
        ktProxy& proxy = proxyPool[b[i].proxyId];
        (b[i].isLower() ? proxy.lowerBounds : proxy.upperBounds)[axis] = i;
    }
}

int32_t ktBroadPhase::createProxy(const ktAABB& aabb, void* userData) {
    if (freeProxy == nullProxy) throw zq::core::Exception(proxyPoolFull);
    if (!aabb.isValid()) throw zq::core::Exception("Invalid AABB");

    int32_t id = freeProxy;
    int32_t boundCount = 2 * proxyCount;
    ktBoundValues values = computeBounds(aabb);

    // Both axes are queried before anything changes, so a full pair pool
    // leaves the broad phase as it was.
    AxisRange atX = queryAxis(values.lowerValues[0], values.upperValues[0], 0, boundCount);
    AxisRange atY = queryAxis(values.lowerValues[1], values.upperValues[1], 1, boundCount);
    checkPairRoomForNewProxy(id);

    ktProxy& proxy = proxyPool[id];
    freeProxy = proxy.getNext();
    proxy.overlapCount = 0;
    proxy.userData = userData;
    insertBounds(id, values, 0, atX);
    insertBounds(id, values, 1, atY);
    ++proxyCount;

    for (int32_t i = 0; i < queryResultCount; ++i) pairManager.addBufferedPair(id, queryResults[i]);
    endQuery();
    pairManager.commit();
    validate();
    return id;
}

void ktBroadPhase::removeBounds(int32_t id, int axis) {
    std::vector<ktBound>& b = bounds[axis];
    const ktProxy& proxy = proxyPool[id];
    int32_t boundCount = 2 * proxyCount;
    int32_t lowerIndex = proxy.lowerBounds[axis];
    int32_t upperIndex = proxy.upperBounds[axis];
    int32_t lowerValue = b[lowerIndex].value;
    int32_t upperValue = b[upperIndex].value;

    std::copy(b.begin() + lowerIndex + 1, b.begin() + upperIndex, b.begin() + lowerIndex);
    std::copy(b.begin() + upperIndex + 1, b.begin() + boundCount, b.begin() + upperIndex - 1);

    for (int32_t i = lowerIndex; i < boundCount - 2; ++i) {
        ktProxy& other = proxyPool[b[i].proxyId];
        (b[i].isLower() ? other.lowerBounds : other.upperBounds)[axis] = i;
    }
    for (int32_t i = lowerIndex; i < upperIndex - 1; ++i) --b[i].stabbingCount;

    queryAxis(lowerValue, upperValue, axis, boundCount - 2);
}

void ktBroadPhase::destroyProxy(int32_t proxyId) {
    if (!inUse(proxyId)) return;

    removeBounds(proxyId, 0);
    removeBounds(proxyId, 1);
    for (int32_t i = 0; i < queryResultCount; ++i) pairManager.removeBufferedPair(proxyId, queryResults[i]);
    endQuery();
    // The callbacks still see the proxy's user data.
    pairManager.commit();

    ktProxy& proxy = proxyPool[proxyId];
    proxy.userData = nullptr;
    proxy.overlapCount = nullProxy;
    proxy.lowerBounds = {nullProxy, nullProxy};
    proxy.upperBounds = {nullProxy, nullProxy};
    proxy.setNext(freeProxy);
    freeProxy = proxyId;
    --proxyCount;
    validate();
}

void ktBroadPhase::bufferAdd(int32_t id1, int32_t id2) {
    try {
        pairManager.addBufferedPair(id1, id2);
    } catch (const zq::core::Exception&) {
        if (!moveError) moveError = std::current_exception();
    }
}

void ktBroadPhase::bufferRemove(int32_t id1, int32_t id2) {
    try {
        pairManager.removeBufferedPair(id1, id2);
    } catch (const zq::core::Exception&) {
        if (!moveError) moveError = std::current_exception();
    }
}

void ktBroadPhase::moveBounds(int32_t id, const ktBoundValues& newValues, const ktBoundValues& oldValues, int axis) {
    ktBound* b = bounds[axis].data();
    ktProxy* pool = proxyPool.data();
    const int32_t boundCount = 2 * proxyCount;
    // The proxy's own indices are kept in locals: the ends passed on the way
    // always belong to other proxies (a lower end never passes its own upper
    // end, whose new value lies above it).
    int32_t lowerIndex = pool[id].lowerBounds[axis];
    int32_t upperIndex = pool[id].upperBounds[axis];
    const int32_t lowerValue = newValues.lowerValues[axis];
    const int32_t upperValue = newValues.upperValues[axis];
    const int32_t deltaLower = lowerValue - b[lowerIndex].value;
    const int32_t deltaUpper = upperValue - b[upperIndex].value;
    b[lowerIndex].value = lowerValue;
    b[upperIndex].value = upperValue;

    // Lower end moves down: passing an upper end may begin an overlap.
    if (deltaLower < 0) {
        while (lowerIndex > 0 && b[lowerIndex - 1].value > lowerValue) {
            ktBound& bound = b[lowerIndex];
            ktBound& previous = b[lowerIndex - 1];
            ktProxy& other = pool[previous.proxyId];
            ++previous.stabbingCount;
            if (previous.isUpper()) {
                if (testOverlap(newValues, other)) bufferAdd(id, previous.proxyId);
                ++other.upperBounds[axis];
                ++bound.stabbingCount;
            } else {
                ++other.lowerBounds[axis];
                --bound.stabbingCount;
            }
            std::swap(bound, previous);
            --lowerIndex;
        }
    }

    // Upper end moves up: passing a lower end may begin an overlap.
    if (deltaUpper > 0) {
        while (upperIndex < boundCount - 1 && b[upperIndex + 1].value <= upperValue) {
            ktBound& bound = b[upperIndex];
            ktBound& next = b[upperIndex + 1];
            ktProxy& other = pool[next.proxyId];
            ++next.stabbingCount;
            if (next.isLower()) {
                if (testOverlap(newValues, other)) bufferAdd(id, next.proxyId);
                --other.lowerBounds[axis];
                ++bound.stabbingCount;
            } else {
                --other.upperBounds[axis];
                --bound.stabbingCount;
            }
            std::swap(bound, next);
            ++upperIndex;
        }
    }

    // Lower end moves up: passing an upper end may end an overlap.
    if (deltaLower > 0) {
        while (lowerIndex < boundCount - 1 && b[lowerIndex + 1].value <= lowerValue) {
            ktBound& bound = b[lowerIndex];
            ktBound& next = b[lowerIndex + 1];
            ktProxy& other = pool[next.proxyId];
            --next.stabbingCount;
            if (next.isUpper()) {
                if (testOverlap(oldValues, other)) bufferRemove(id, next.proxyId);
                --other.upperBounds[axis];
                --bound.stabbingCount;
            } else {
                --other.lowerBounds[axis];
                ++bound.stabbingCount;
            }
            std::swap(bound, next);
            ++lowerIndex;
        }
    }

    // Upper end moves down: passing a lower end may end an overlap.
    if (deltaUpper < 0) {
        while (upperIndex > 0 && b[upperIndex - 1].value > upperValue) {
            ktBound& bound = b[upperIndex];
            ktBound& previous = b[upperIndex - 1];
            ktProxy& other = pool[previous.proxyId];
            --previous.stabbingCount;
            if (previous.isLower()) {
                if (testOverlap(oldValues, other)) bufferRemove(id, previous.proxyId);
                ++other.lowerBounds[axis];
                --bound.stabbingCount;
            } else {
                ++other.upperBounds[axis];
                ++bound.stabbingCount;
            }
            std::swap(bound, previous);
            --upperIndex;
        }
    }

    pool[id].lowerBounds[axis] = lowerIndex;
    pool[id].upperBounds[axis] = upperIndex;
}

KT_HOT_CLONES void ktBroadPhase::moveProxy(int32_t proxyId, const ktAABB& aabb) {
    if (!inUse(proxyId)) return;
    if (!isValidBox(aabb)) throw zq::core::Exception("Invalid AABB");

    const ktBoundValues newValues = quantize(aabb);
    const ktProxy& proxy = proxyPool[proxyId];
    ktBoundValues oldValues;
    for (int axis = 0; axis < 2; ++axis) {
        oldValues.lowerValues[axis] = bounds[axis][proxy.lowerBounds[axis]].value;
        oldValues.upperValues[axis] = bounds[axis][proxy.upperBounds[axis]].value;
    }

    const int32_t last = 2 * proxyCount - 1;
    bool passes[2];
    for (int axis = 0; axis < 2; ++axis) {
        ktBound* b = bounds[axis].data();
        const int32_t lowerIndex = proxy.lowerBounds[axis];
        const int32_t upperIndex = proxy.upperBounds[axis];
        const int32_t lower = newValues.lowerValues[axis];
        const int32_t upper = newValues.upperValues[axis];
        // Whether an end passes a neighbour, by the tests moveBounds starts
        // each of its walks with. An own end is seen at its old value here
        // and at its new one there; the new upper value always lies above
        // the new lower one, so this can only report a pass moveBounds then
        // finds none for.
        passes[axis] = (lower < oldValues.lowerValues[axis] && lowerIndex > 0 && b[lowerIndex - 1].value > lower) ||
                       (lower > oldValues.lowerValues[axis] && lowerIndex < last && b[lowerIndex + 1].value <= lower) ||
                       (upper > oldValues.upperValues[axis] && upperIndex < last && b[upperIndex + 1].value <= upper) ||
                       (upper < oldValues.upperValues[axis] && upperIndex > 0 && b[upperIndex - 1].value > upper);
        if (!passes[axis]) {
            // No end passes another: the order, the stabbing counts and the
            // pairs stay as they are. (Overlap tests of the other axis read
            // only other proxies' ends.)
            b[lowerIndex].value = lower;
            b[upperIndex].value = upper;
        }
    }
    // Empty here: a failure recorded by a move is raised and cleared below.
    assert(!moveError);
    if (passes[0]) moveBounds(proxyId, newValues, oldValues, 0);
    if (passes[1]) moveBounds(proxyId, newValues, oldValues, 1);
#ifndef NDEBUG
    validate();
#endif
    if (moveError) std::rethrow_exception(std::exchange(moveError, nullptr));
}

void ktBroadPhase::commit() { pairManager.commit(); }

std::vector<void*> ktBroadPhase::query(const ktAABB& aabb, int32_t maxCount) {
    ktBoundValues values = computeBounds(aabb);
    queryAxis(values.lowerValues[0], values.upperValues[0], 0, 2 * proxyCount);
    queryAxis(values.lowerValues[1], values.upperValues[1], 1, 2 * proxyCount);

    std::vector<void*> results;
    int32_t filled = std::min(queryResultCount, std::max(maxCount, 0));
    if (filled > 0) {
        results.assign(maxCount, nullptr);
        for (int32_t i = 0; i < filled; ++i) results[i] = proxyPool[queryResults[i]].userData;
    }
    endQuery();
    return results;
}

void ktBroadPhase::validate() const {
#ifndef NDEBUG
    for (int axis = 0; axis < 2; ++axis) {
        const std::vector<ktBound>& b = bounds[axis];
        int32_t open = 0;
        for (int32_t i = 0; i < 2 * proxyCount; ++i) {
            assert(i == 0 || b[i - 1].value <= b[i].value);
            open += b[i].isLower() ? 1 : -1;
            assert(b[i].stabbingCount == open);
            const ktProxy& proxy = proxyPool[b[i].proxyId];
            assert((b[i].isLower() ? proxy.lowerBounds : proxy.upperBounds)[axis] == i);
        }
        assert(open == 0);
    }
#endif
}

} // namespace kinetra
