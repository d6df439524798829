#pragma once
// Records of the pair manager: a pair of overlapping proxies, and the buffer
// entry that remembers a pair changed since the last commit.

#include <cstdint>

namespace kinetra {

inline constexpr int32_t nullPair = 0x7FFFFFFF;

struct ktPair {
    enum : uint32_t {
        statusBuffered = 1, // the pair has an entry in the buffer
        statusRemoved = 2,  // the last buffered change was a removal
        statusFinal = 4,    // pairAdded has been called for the pair
    };

    // What pairAdded returned for this pair.
    void* userData = nullptr;
    // The smaller and the larger proxy id; nullPair while the record is free.
    int32_t proxyId1 = nullPair;
    int32_t proxyId2 = nullPair;
    uint32_t status = 0;
    // Next pair of the same bucket, or next free pair; nullPair ends both lists.
    int32_t next = nullPair;

    void setBuffered() { status |= statusBuffered; }
    void clearBuffered() { status &= ~uint32_t(statusBuffered); }
    bool isBuffered() const { return (status & statusBuffered) != 0; }
    void setRemoved() { status |= statusRemoved; }
    void clearRemoved() { status &= ~uint32_t(statusRemoved); }
    bool isRemoved() const { return (status & statusRemoved) != 0; }
    void setFinal() { status |= statusFinal; }
    bool isFinal() const { return (status & statusFinal) != 0; }

    // Orders pairs by their first proxy id.
    int32_t compare(const ktPair& other) const { return proxyId1 - other.proxyId1; }
};

struct ktBufferedPair {
    int32_t proxyId1 = nullPair;
    int32_t proxyId2 = nullPair;

    // Lexicographic on (proxyId1, proxyId2): -1, 0 or 1.
    int compare(const ktBufferedPair& other) const {
        if (proxyId1 != other.proxyId1) return proxyId1 < other.proxyId1 ? -1 : 1;
        if (proxyId2 != other.proxyId2) return proxyId2 < other.proxyId2 ? -1 : 1;
        return 0;
    }
    bool operator>(const ktBufferedPair& other) const { return compare(other) > 0; }
};

} // namespace kinetra
