#pragma once
// A map ordered by key, stored as a red-black tree whose entries come from
// the Malloc policy. Keys are unique; smaller keys lie to the left.
//
// Text keys (anything viewable as std::string_view) compare byte by byte
// over the shorter length, each byte taken as a signed 8-bit value; when
// those are equal the shorter text is smaller. Other keys compare with <.

#include "cordel/mem.hpp"
#include "cordel/share.hpp"

#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

namespace cordel {

enum class LookupMode : std::uint32_t {
    insert = 0, // a missing key gets a new entry with an empty value
    fail = 1,   // a missing key throws IndexOutOfBoundsException "Key not in container"
    none = 2,   // a missing key gives null
};

// Signed byte-wise order of two texts; the shorter one is smaller when all
// bytes they share are equal. Eight bytes are compared at a time.
inline int compareText(std::string_view x, std::string_view y) {
    std::size_t n = x.size() < y.size() ? x.size() : y.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t a, b;
        std::memcpy(&a, x.data() + i, 8);
        std::memcpy(&b, y.data() + i, 8);
        if (a != b) break;
    }
    for (; i < n; ++i) {
        auto cx = static_cast<signed char>(x[i]);
        auto cy = static_cast<signed char>(y[i]);
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

template <typename K>
struct KeyCompare {
    int operator()(const K& a, const K& b) const {
        if constexpr (std::is_convertible_v<const K&, std::string_view>)
            return compareText(a, b);
        else
            return a < b ? -1 : (b < a ? 1 : 0);
    }
};

template <typename K, typename V, typename Compare = KeyCompare<K>>
class SortedAA {
public:
    enum Colour : std::uint32_t { red = 0, black = 1 };

    struct Entry {
        Entry* left = nullptr;
        Entry* right = nullptr;
        Entry* parent = nullptr;
        std::uint32_t colour = red;
        K key;
        V value{};
    };

    SortedAA() = default;
    explicit SortedAA(Compare compare) : compare_(std::move(compare)) {}
    SortedAA(const SortedAA&) = delete;
    SortedAA& operator=(const SortedAA&) = delete;
    SortedAA(SortedAA&& o) noexcept : root_(std::exchange(o.root_, nullptr)), compare_(std::move(o.compare_)) {}
    SortedAA& operator=(SortedAA&& o) noexcept {
        if (this != &o) {
            clear();
            root_ = std::exchange(o.root_, nullptr);
            compare_ = std::move(o.compare_);
        }
        return *this;
    }
    ~SortedAA() { clear(); }

    // The entry of key (its value may be read and changed in place); what a
    // missing key gives depends on mode.
    Entry* lookup(const K& key, LookupMode mode) {
        Entry* parent = nullptr;
        int last = 0;
        for (Entry* e = root_; e;) {
            int c = compare_(key, e->key);
            if (c == 0) return e;
            parent = e;
            last = c;
            e = c < 0 ? e->left : e->right;
        }
        if (mode == LookupMode::none) return nullptr;
        if (mode == LookupMode::fail) throw IndexOutOfBoundsException("Key not in container");
        void* block = Malloc::alloc(sizeof(Entry));
        Entry* fresh;
        try {
            fresh = new (block) Entry{nullptr, nullptr, parent, red, key, V{}};
        } catch (...) {
            Malloc::free(block);
            throw;
        }
        if (!parent)
            root_ = fresh;
        else if (last < 0)
            parent->left = fresh;
        else
            parent->right = fresh;
        rebalance(fresh);
        return fresh;
    }

    // Calls visitor(value&) for each entry, ascending by key for a positive
    // step, descending otherwise; a non-zero visitor result stops the walk
    // and is returned.
    template <typename Visitor>
    int forEachValue(Visitor&& visitor, int step = 1) {
        bool forward = step > 0;
        for (Entry* e = root_ ? outermost(root_, forward) : nullptr; e; e = neighbour(e, forward))
            if (int r = visitor(e->value)) return r;
        return 0;
    }

    // Releases every entry and empties the map.
    void clear() {
        release(root_);
        root_ = nullptr;
    }

    bool empty() const { return root_ == nullptr; }
    const Entry* root() const { return root_; }

private:
    // The leftmost (forward) or rightmost entry below e.
    static Entry* outermost(Entry* e, bool forward) {
        while (Entry* next = forward ? e->left : e->right) e = next;
        return e;
    }

    // The in-order successor (forward) or predecessor.
    static Entry* neighbour(Entry* e, bool forward) {
        if (Entry* down = forward ? e->right : e->left) return outermost(down, forward);
        Entry* p = e->parent;
        while (p && e == (forward ? p->right : p->left)) {
            e = p;
            p = p->parent;
        }
        return p;
    }

    static void release(Entry* e) {
        if (!e) return;
        release(e->left);
        release(e->right);
        e->~Entry();
        Malloc::free(e);
    }

    void rotate(Entry* e, bool left) {
        Entry* r = left ? e->right : e->left;
        Entry*& inner = left ? r->left : r->right;
        (left ? e->right : e->left) = inner;
        if (inner) inner->parent = e;
        r->parent = e->parent;
        if (!e->parent)
            root_ = r;
        else if (e == e->parent->left)
            e->parent->left = r;
        else
            e->parent->right = r;
        inner = e;
        e->parent = r;
    }

    void rebalance(Entry* x) {
        while (x != root_ && x->parent->colour == red) {
            Entry* parent = x->parent;
            Entry* grand = parent->parent;
            bool parentIsLeft = parent == grand->left;
            Entry* uncle = parentIsLeft ? grand->right : grand->left;
            if (uncle && uncle->colour == red) {
                parent->colour = black;
                uncle->colour = black;
                grand->colour = red;
                x = grand;
                continue;
            }
            if (x == (parentIsLeft ? parent->right : parent->left)) {
                x = parent;
                rotate(x, parentIsLeft);
            }
            x->parent->colour = black;
            x->parent->parent->colour = red;
            rotate(x->parent->parent, !parentIsLeft);
        }
        root_->colour = black;
    }

    Entry* root_ = nullptr;
    Compare compare_{};
};

} // namespace cordel
