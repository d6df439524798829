/*
 * Keeps overlapping proxy pairs in hash buckets chained by index through one fixed record array,
 * whose unused records form a free list through the same next field. Overlap changes create or
 * flag a pair and queue it at most once; commit then reads the flags each queued pair ended up
 * with, makes the callbacks and unlinks the removed pairs. A pair stays in the table while its
 * removal is buffered, so a later add can cancel it. User data is read from the broad phase's
 * proxies, so initialize has to come before the first commit that should report anything.
 */
#include "kinetra/collision/nbody/ktPairManager.hpp"

#include <utility>

#include "kinetra/collision/nbody/ktBroadPhase.hpp"
#include "zq/core/Exception.hpp"

namespace kinetra {

namespace {

// Gives a pair one key whichever way its ids arrive: (7, 3) and (3, 7) both become (3, 7).
void order(int32_t& a, int32_t& b) {
    if (a > b) std::swap(a, b);
}

} // namespace

ktPairManager::ktPairManager() : pairs(maxPairs), hashTable(tableCapacity, nullPair), pairBuffer(maxBufferedPairs) {
    for (int32_t i = 0; i < maxPairs; ++i) pairs[i].next = i + 1;
    // The loop left 8192 here, one past the array; addPair recognises an exhausted pool only by
    // nullPair.
    pairs[maxPairs - 1].next = nullPair;
}

void ktPairManager::initialize(ktBroadPhase* bp, ktPairCallback* cb) {
    broadPhase = bp;
    callback = cb;
}

uint32_t ktPairManager::bucketOf(int32_t id1, int32_t id2) {
    order(id1, id2);
    // The larger id takes the upper 16 bits and the smaller the lower, so (3, 7) gives 7 * 65536 +
    // 3 = 458755. The steps below mix the high bits down, since the mask keeps only the low 13.
    uint32_t key = (uint32_t(id2) << 16) | uint32_t(id1);
    key = ~key + (key << 15);
    key = key ^ (key >> 12);
    key = key + (key << 2);
    key = key ^ (key >> 4);
    key = key * 2057u;
    key = key ^ (key >> 16);
    return key & tableMask;
}

ktPair* ktPairManager::find(int32_t a, int32_t b, uint32_t bucket) {
    for (int32_t index = hashTable[bucket]; index != nullPair; index = pairs[index].next) {
        if (equals(pairs[index], a, b)) return &pairs[index];
    }
    return nullptr;
}

ktPair* ktPairManager::find(int32_t id1, int32_t id2) {
    order(id1, id2);
    return find(id1, id2, bucketOf(id1, id2));
}

ktPair* ktPairManager::addPair(int32_t id1, int32_t id2) {
    order(id1, id2);
    uint32_t bucket = bucketOf(id1, id2);
    if (ktPair* pair = find(id1, id2, bucket)) return pair;

    if (freePair == nullPair) {
        throw zq::core::Exception(pairPoolFull);
    }
    int32_t index = freePair;
    ktPair& pair = pairs[index];
    freePair = pair.next;
    pair.proxyId1 = id1;
    pair.proxyId2 = id2;
    pair.status = 0;
    pair.userData = nullptr;
    // freePair has already moved on, so next is free to carry the bucket chain; the new pair
    // becomes its head.
    pair.next = hashTable[bucket];
    hashTable[bucket] = index;
    ++pairCount;
    return &pair;
}

void* ktPairManager::removePair(int32_t id1, int32_t id2) {
    order(id1, id2);
    uint32_t bucket = bucketOf(id1, id2);
    int32_t previous = nullPair;
    for (int32_t index = hashTable[bucket]; index != nullPair; previous = index, index = pairs[index].next) {
        ktPair& pair = pairs[index];
        if (!equals(pair, id1, id2)) continue;

        // Without a previous record the pair heads its chain, and the bucket itself must be
        // redirected.
        if (previous == nullPair) {
            hashTable[bucket] = pair.next;
        } else {
            pairs[previous].next = pair.next;
        }
        void* userData = pair.userData;
        // The reset clears the user data and the chain link, so both have to be used before it.
        pair = ktPair{};
        pair.next = freePair;
        freePair = index;
        --pairCount;
        return userData;
    }
    throw zq::core::Exception("Attempted to remove a pair that does not exist");
}

void ktPairManager::appendToBuffer(ktPair& pair) {
    if (pairBufferCount == maxBufferedPairs) {
        throw zq::core::Exception(pairBufferFull);
    }
    pair.setBuffered();
    pairBuffer[pairBufferCount++] = ktBufferedPair{pair.proxyId1, pair.proxyId2};
}

void ktPairManager::addBufferedPair(int32_t id1, int32_t id2) {
    // Check for buffer room first so that a full buffer leaves no unbuffered pair behind.
    ktPair* existing = find(id1, id2);
    // A pair that is already buffered needs no new slot and passes even when the buffer is full.
    if ((existing == nullptr || !existing->isBuffered()) && pairBufferCount == maxBufferedPairs) {
        throw zq::core::Exception(pairBufferFull);
    }
    ktPair* pair = existing ? existing : addPair(id1, id2);
    if (!pair->isBuffered()) appendToBuffer(*pair);
    // Cancels a removal buffered since the last commit; a final pair that parted and met again
    // then causes no callback.
    pair->clearRemoved();
    validateBuffer();
}

void ktPairManager::removeBufferedPair(int32_t id1, int32_t id2) {
    ktPair* pair = find(id1, id2);
    // An unknown pair is ignored here, whereas removePair throws.
    if (pair == nullptr) return;
    if (!pair->isBuffered()) appendToBuffer(*pair);
    pair->setRemoved();
    validateBuffer();
}

void* ktPairManager::proxyUserData(int32_t proxyId) const {
    if (broadPhase == nullptr || proxyId < 0 || proxyId >= maxProxies) return nullptr;
    return broadPhase->proxyPool[proxyId].userData;
}

void ktPairManager::commit() {
    // Pairs to drop from the table are recorded over the front of the buffer,
    // whose entries have already been read, and removed after the last callback.
    int32_t removeCount = 0;
    for (int32_t i = 0; i < pairBufferCount; ++i) {
        ktBufferedPair entry = pairBuffer[i];
        ktPair* pair = find(entry.proxyId1, entry.proxyId2);
        if (pair == nullptr) continue;
        pair->clearBuffered();
        void* userData1 = proxyUserData(pair->proxyId1);
        void* userData2 = proxyUserData(pair->proxyId2);

        if (pair->isRemoved()) {
            if (pair->isFinal() && callback) callback->pairRemoved(userData1, userData2, pair->userData);
            // removeCount never exceeds i, so no unread entry is overwritten: removals at entries
            // 0 and 2 land in slots 0 and 1. A removed pair that was never final is dropped
            // without a callback.
            pairBuffer[removeCount++] = entry;
        } else if (!pair->isFinal()) {
            pair->userData = callback ? callback->pairAdded(userData1, userData2) : nullptr;
            pair->setFinal();
        }
    }
    for (int32_t i = 0; i < removeCount; ++i) removePair(pairBuffer[i].proxyId1, pairBuffer[i].proxyId2);
    pairBufferCount = 0;
    validateTable();
}

} // namespace kinetra
