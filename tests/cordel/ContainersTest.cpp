/*
 * Tests the block-based Deque and the sorted tree map SortedAA. The deque tests push and pop until
 * the block table grows or the items wrap round its end, then check order, positions, exceptions
 * and the release of held objects. The map tests insert through lookup and read the values back
 * with ordered walks. One of them also inspects the tree's links and colours directly.
 */
#include "cordel/deque.hpp"
#include "cordel/sortedaa.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using cordel::Deque;
using cordel::IndexOutOfBoundsException;
using cordel::LookupMode;

namespace {

// The defaults are not zero, so a default Record differs from zeroed memory.
struct Record {
    std::int32_t a = 7;
    float f = 1.5f;
};

// Drains the deque and returns what it held, front first.
template <typename T>
std::vector<T> drain(Deque<T>& d) {
    std::vector<T> out;
    while (!d.empty()) out.push_back(d.popFront());
    return out;
}

} // namespace

TEST(Deque, KeepsOrderAcrossBlocksAndTableGrowth) {
    Deque<int> d;
    d.pushBack(0);
    EXPECT_EQ(d.tableLength(), 2u);
    // Blocks hold 128 ints. The table grows when a push brings the length to one block less than
    // the capacity: 256 - 128 = 128 for two blocks, 512 - 128 = 384 for four. 300 items therefore
    // still fit a table of 4.
    for (int i = 1; i < 300; ++i) {
        d.pushBack(i);
        if (i == 127) {
            EXPECT_EQ(d.tableLength(), 4u); // the 128th push
        }
    }
    EXPECT_EQ(d.tableLength(), 4u);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(d.popFront(), i);
    EXPECT_EQ(d.length(), 100u);
    EXPECT_EQ(d.front(), 200);
    std::vector<int> rest = drain(d);
    ASSERT_EQ(rest.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(rest[static_cast<std::size_t>(i)], 200 + i);

    Deque<int> e;
    for (int i = 0; i < 383; ++i) e.pushBack(i);
    EXPECT_EQ(e.tableLength(), 4u);
    e.pushBack(383);
    EXPECT_EQ(e.tableLength(), 8u); // the 384th push
}

TEST(Deque, WrappedItemsKeepOrderWhenTheTableGrows) {
    Deque<std::uint32_t> d;
    std::uint32_t next = 0, expected = 0;
    for (; next < 200; ++next) d.pushBack(next);
    // Leaves 50 items starting at place 150, so the back can pass place 511 while the front blocks
    // are still in use.
    for (; expected < 150; ++expected) EXPECT_EQ(d.popFront(), expected);
    ASSERT_EQ(d.capacity(), 512u);
    // Fill until the back wraps round the end of the table, then past the growth.
    bool sawWrap = false;
    while (d.tableLength() == 4) {
        d.pushBack(next++);
        // With start 150 and capacity 512, this first holds at length 363, since 150 + 363 = 513.
        sawWrap = sawWrap || d.start() + d.length() > d.capacity();
    }
    EXPECT_TRUE(sawWrap);
    EXPECT_EQ(d.tableLength(), 8u);
    // Place 150 is offset 22 of block 1. That block becomes block 5 of the doubled table, and 5 *
    // 128 + 22 = 662.
    EXPECT_EQ(d.start(), 150u + 4 * 128); // the front blocks moved to the new end
    // At least 1050 items are then held, more than the 1024 places of eight blocks, so the table
    // has to grow again.
    for (int i = 0; i < 1000; ++i) d.pushBack(next++);
    while (!d.empty()) ASSERT_EQ(d.popFront(), expected++);
    // Order alone would not reveal items lost at the back; equal counts do.
    EXPECT_EQ(expected, next);
}

TEST(Deque, EmptyFailsAndPoppedPlacesGetDefaults) {
    Deque<int> d;
    try {
        d.popFront();
        FAIL() << "no exception";
    } catch (const IndexOutOfBoundsException& e) {
        EXPECT_EQ(e.message(), "Index out of bounds");
        EXPECT_STREQ(e.typeName(), "cordel.share.IndexOutOfBoundsException");
    }
    EXPECT_THROW(d.front(), IndexOutOfBoundsException);
    EXPECT_THROW(d.takeFront(), IndexOutOfBoundsException);
    d.append(5);
    // With one item held, index 1 equals the length and is already out of bounds.
    EXPECT_THROW(d.checkIndex(1), IndexOutOfBoundsException);
    EXPECT_NO_THROW(d.checkIndex(0));
    EXPECT_EQ(d.takeFront(), 5);
    EXPECT_EQ(d.length(), 0u);
    EXPECT_THROW(d.popFront(), IndexOutOfBoundsException);

    Deque<Record> records;
    records.pushBack({1, 2.0f});
    EXPECT_EQ(records.popFront().a, 1);
    records.pushBack({3, 4.0f});
    EXPECT_EQ(records.front().a, 3);

    Deque<float> floats;
    for (int i = 0; i < 3; ++i) floats.pushBack(static_cast<float>(i));
    EXPECT_EQ(drain(floats), (std::vector<float>{0, 1, 2}));
}

TEST(Deque, WrapIndexAndBlockArithmetic) {
    Deque<int> d;
    for (int i = 0; i < 200; ++i) d.pushBack(i);
    for (int i = 0; i < 180; ++i) d.popFront();
    // capacity 512, start 180
    EXPECT_EQ(d.wrapIndex(0), 180u);
    // 180 + 331 = 511 is the last place; one further gives 512, which wraps to 0.
    EXPECT_EQ(d.wrapIndex(331), 511u);
    EXPECT_EQ(d.wrapIndex(332), 0u);
    // 300 = 2 * 128 + 44.
    EXPECT_EQ(Deque<int>::blockOf(300), 2u);
    EXPECT_EQ(Deque<int>::offsetInBlock(300), 44u);
}

TEST(Deque, OwnsItemsThatHoldResources) {
    auto shared = std::make_shared<int>(1);
    {
        Deque<std::shared_ptr<int>> d;
        // 130 copies spill into a second block, and the local pointer makes the count 131.
        // Destroying the deque must release the copies in both blocks.
        for (int i = 0; i < 130; ++i) d.pushBack(shared);
        EXPECT_EQ(shared.use_count(), 131);
        d.popFront();
        EXPECT_EQ(shared.use_count(), 130); // the popped place holds the default again
    }
    EXPECT_EQ(shared.use_count(), 1);
}

namespace {

using Map = cordel::SortedAA<std::string_view, int>;

// Checks the red-black rules below e and returns its black height.
int blackHeight(const Map::Entry* e, int& errors) {
    // A missing child counts as a black leaf of height 1, so a lone black entry has height 2.
    if (!e) return 1;
    if (e->colour == Map::red &&
        ((e->left && e->left->colour == Map::red) || (e->right && e->right->colour == Map::red)))
        ++errors;
    if ((e->left && e->left->parent != e) || (e->right && e->right->parent != e)) ++errors;
    int l = blackHeight(e->left, errors), r = blackHeight(e->right, errors);
    // Both sides must have equal black heights. After a mismatch the left height is passed up, so
    // the check continues and errors can count further faults.
    if (l != r) ++errors;
    return l + (e->colour == Map::black ? 1 : 0);
}

// Joins the values in visiting order: step 1 goes up through the keys, -1 goes down. The callback
// returns 0 because any other result would end the walk.
std::string walk(Map& m, int step) {
    std::string out;
    m.forEachValue(
        [&](int& v) {
            out += std::to_string(v) + " ";
            return 0;
        },
        step);
    return out;
}

} // namespace

TEST(SortedAA, OrderedWalkAndLookupModes) {
    Map m;
    // With no entries the callback never runs, so the result is 0 and not 1.
    EXPECT_EQ(m.forEachValue([](int&) { return 1; }), 0);
    m.lookup("b", LookupMode::insert)->value = 2;
    m.lookup("a", LookupMode::insert)->value = 1;
    m.lookup("c", LookupMode::insert)->value = 3;
    EXPECT_EQ(walk(m, 1), "1 2 3 ");
    EXPECT_EQ(walk(m, -1), "3 2 1 ");

    Map::Entry* b = m.lookup("b", LookupMode::insert);
    EXPECT_EQ(b->value, 2); // the existing entry
    EXPECT_EQ(m.lookup("zz", LookupMode::none), nullptr);
    EXPECT_EQ(walk(m, 1), "1 2 3 ");
    try {
        m.lookup("zz", LookupMode::fail);
        FAIL() << "no exception";
    } catch (const IndexOutOfBoundsException& e) {
        EXPECT_EQ(e.message(), "Key not in container");
    }
    int seen = 0;
    // The second value visited is 2, so the callback returns 20; that non-zero result ends the
    // walk and is handed back.
    EXPECT_EQ(m.forEachValue([&](int& v) { return ++seen == 2 ? v * 10 : 0; }), 20);

    m.clear();
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(m.lookup("a", LookupMode::none), nullptr);
    m.lookup("a", LookupMode::insert)->value = 9;
    EXPECT_EQ(walk(m, 1), "9 ");
}

TEST(SortedAA, KeyOrderTakesBytesAsSigned) {
    Map m;
    // As a signed byte 0xC3 is -61, which sorts before 'a' (97). An unsigned comparison would put
    // this key last. The map's keys are views, so this string must outlive its use in the map.
    const std::string high = "\xC3\xA9t\xC3\xA9";
    m.lookup("abc", LookupMode::insert)->value = 2;
    m.lookup("ab", LookupMode::insert)->value = 1;
    m.lookup(high, LookupMode::insert)->value = 0;
    m.lookup("b", LookupMode::insert)->value = 3;
    EXPECT_EQ(walk(m, 1), "0 1 2 3 ");

    // Long keys that differ past their first eight bytes.
    Map n;
    // After the shared 13 characters the order is end of key, 0x80 (-128), '.' (46), 'Z' (90).
    n.lookup("configuration.name", LookupMode::insert)->value = 2;
    n.lookup("configuration\x80", LookupMode::insert)->value = 1;
    n.lookup("configuration", LookupMode::insert)->value = 0;
    n.lookup("configurationZ", LookupMode::insert)->value = 3;
    EXPECT_EQ(walk(n, 1), "0 1 2 3 ");
}

TEST(SortedAA, StaysBalancedUnderManyInsertions) {
    std::vector<std::string> keys;
    // 7919 shares no factor with 1000, so the 500 keys are distinct and arrive scattered: 0, 919,
    // 838 and so on. The vector is filled before the map is used, because growing it later could
    // move the text that the keys view.
    for (int i = 0; i < 500; ++i) keys.push_back(std::to_string((i * 7919) % 1000));
    Map m;
    for (const std::string& k : keys) m.lookup(k, LookupMode::insert)->value = std::stoi(k);
    int errors = 0;
    blackHeight(m.root(), errors);
    EXPECT_EQ(errors, 0);
    // blackHeight does not check the root's colour, so it is tested here.
    EXPECT_EQ(m.root()->colour, Map::black);
    std::string previous;
    bool first = true, ordered = true;
    int n = 0;
    m.forEachValue([&](int& v) {
        std::string k = std::to_string(v);
        // Keys compare as text, not as numbers: "100" comes before "99".
        ordered = ordered && (first || previous < k);
        previous = k;
        first = false;
        ++n;
        return 0;
    });
    EXPECT_TRUE(ordered);
    EXPECT_EQ(n, 500);
}
