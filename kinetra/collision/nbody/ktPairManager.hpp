#pragma once
// The set of overlapping proxy pairs of the broad phase. Overlap changes are
// buffered as boxes move; commit() turns them into pairAdded/pairRemoved calls
// on the pair callback, in the order they were buffered. A pair that begins
// and ends between two commits is never reported.
//
// Pairs, hash buckets and buffer entries live in fixed pools allocated once;
// running out of pairs or buffer entries throws zq::core::Exception naming
// the pool, before anything is changed.

#include <cstdint>
#include <vector>

#include "kinetra/collision/nbody/ktPair.hpp"

namespace kinetra {

class ktBroadPhase;

// Told of pairs whose boxes begin or stop overlapping. userData1 is the user
// data of the proxy with the smaller id, userData2 that of the larger.
class ktPairCallback {
public:
    virtual ~ktPairCallback() = default;
    // Returns what the pair keeps as its user data until pairRemoved.
    virtual void* pairAdded(void* userData1, void* userData2) = 0;
    virtual void pairRemoved(void* userData1, void* userData2, void* pairUserData) = 0;
};

class ktPairManager {
public:
    static constexpr int32_t maxPairs = 8192;
    static constexpr int32_t tableCapacity = 8192;
    static constexpr uint32_t tableMask = 0x1FFF;
    static constexpr int32_t maxBufferedPairs = 8192;
    static constexpr const char* pairPoolFull = "Pair pool full: at most 8192 pairs of overlapping proxies";
    static constexpr const char* pairBufferFull =
        "Pair buffer full: at most 8192 buffered pair changes between commits";

    ktPairManager();
    ktPairManager(const ktPairManager&) = delete;
    ktPairManager& operator=(const ktPairManager&) = delete;

    void initialize(ktBroadPhase* broadPhase, ktPairCallback* callback);

    // The pair of the two proxies, created when absent.
    ktPair* addPair(int32_t id1, int32_t id2);
    // Removes the pair and returns its user data; throws when there is none.
    void* removePair(int32_t id1, int32_t id2);

    // Records that the boxes of two proxies began or stopped overlapping.
    void addBufferedPair(int32_t id1, int32_t id2);
    void removeBufferedPair(int32_t id1, int32_t id2);

    // Reports the buffered changes and empties the buffer.
    void commit();

    // The pair of two proxy ids in either order, or null.
    ktPair* find(int32_t id1, int32_t id2);
    // The pair of ordered ids a <= b in the given bucket, or null.
    ktPair* find(int32_t a, int32_t b, uint32_t bucket);

    void validateBuffer() const {}
    void validateTable() const {}

    static bool equals(const ktPair& pair, int32_t id1, int32_t id2) {
        return pair.proxyId1 == id1 && pair.proxyId2 == id2;
    }
    static bool equals(const ktBufferedPair& a, const ktBufferedPair& b) { return a.compare(b) == 0; }
    static bool less(const ktBufferedPair& a, const ktBufferedPair& b) { return a.compare(b) < 0; }

    // The hash bucket of two proxy ids, in either order.
    static uint32_t bucketOf(int32_t id1, int32_t id2);

    std::vector<ktPair> pairs;
    int32_t pairCount = 0;
    std::vector<int32_t> hashTable;
    ktBroadPhase* broadPhase = nullptr;
    ktPairCallback* callback = nullptr;
    int32_t freePair = 0;
    std::vector<ktBufferedPair> pairBuffer;
    int32_t pairBufferCount = 0;

    // Pair records still free.
    int32_t freePairCount() const { return maxPairs - pairCount; }

private:
    void* proxyUserData(int32_t proxyId) const;
    void appendToBuffer(ktPair& pair);
};

} // namespace kinetra
