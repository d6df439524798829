/*
 * Checks the manual memory helpers around NativeArray and the ComboArray container, which keeps
 * its first items inline and moves to the heap when they no longer fit. The tests read
 * allocatedBytes() first and compare later readings with that start value, so growth, release and
 * the switch between storage kinds show up as exact byte differences. Arrays are freed by hand,
 * and the count must then be back where it began.
 */
#include "zq/core/Exception.hpp"
#include "zq/utils/Memory.hpp"
#include "zq/utils/data/ComboArray.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

using namespace zq::utils;

TEST(Memory, AllocReallocFreeAndByteCount) {
    std::size_t before = allocatedBytes();
    NativeArray<float> f;
    alloc(f, 3);
    EXPECT_EQ(f.length, 3u);
    // Fresh float items hold NaN, so arithmetic on an item that was never assigned yields NaN too.
    EXPECT_TRUE(std::isnan(f[2]));
    EXPECT_EQ(allocatedBytes(), before + 3 * sizeof(float));

    NativeArray<char> text;
    alloc(text, 2);
    text[0] = 'a';
    text[1] = 'b';
    realloc(text, 5);
    EXPECT_EQ(std::string(text.ptr, 2), "ab");
    // Growing fills just the new items, for char with 0xFF. The cast matters where char is signed,
    // as the item would otherwise compare as -1.
    for (std::uint32_t i = 2; i < 5; ++i) EXPECT_EQ(static_cast<unsigned char>(text[i]), 0xFFu);

    NativeArray<std::uint8_t> bytes;
    alloc(bytes, 1);
    realloc(bytes, 4);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[3], 0);
    // 12 bytes of floats, 5 chars and 4 bytes: after realloc the new size counts, not the old and
    // new sizes together.
    EXPECT_EQ(allocatedBytes(), before + 3 * sizeof(float) + 5 + 4);

    free(f);
    free(text);
    free(bytes);
    // free() resets the length and the pointer, so the second free(f) below meets an empty array.
    EXPECT_EQ(f.length, 0u);
    EXPECT_EQ(f.ptr, nullptr);
    free(f); // an empty array is allowed
    EXPECT_EQ(allocatedBytes(), before);
}

TEST(Memory, AppendWithAndWithoutCounter) {
    NativeArray<int> counted;
    std::uint32_t count = 0;
    append(counted, 10, &count);
    // With a counter, length is the capacity and count the number of items in use. The first
    // append makes room for 4, and the fifth item doubles that to 8.
    EXPECT_EQ(counted.length, 4u);
    EXPECT_EQ(count, 1u);
    for (int i = 1; i < 5; ++i) append(counted, 10 + i, &count);
    EXPECT_EQ(counted.length, 8u);
    EXPECT_EQ(count, 5u);
    for (std::uint32_t i = 0; i < count; ++i) EXPECT_EQ(counted[i], 10 + static_cast<int>(i));
    append(counted, counted[0], &count); // an item of the array itself survives the growth
    EXPECT_EQ(counted[5], 10);

    NativeArray<int> plain;
    // Without a counter, length itself is the number of items, so five appends end at exactly 5.
    for (int i = 0; i < 5; ++i) append(plain, i);
    EXPECT_EQ(plain.length, 5u);
    EXPECT_EQ(plain[4], 4);
    free(counted);
    free(plain);
}

TEST(Memory, AppendIntoBuffer) {
    char storage[3];
    std::string_view result;
    std::span<char> buffer(storage);
    EXPECT_EQ(append(result, buffer, {"a", "bc"}), "abc");
    EXPECT_EQ(result, "abc");
    // append() moves the start of the buffer past what it wrote. The three characters fill it
    // exactly, with no terminator added.
    EXPECT_TRUE(buffer.empty());

    char small[2];
    std::string_view partial;
    std::span<char> rest(small);
    try {
        append(partial, rest, {"a", "bc"});
        FAIL() << "no exception";
    } catch (const zq::core::Exception& e) {
        EXPECT_EQ(e.message(), "Preallocated buffer is too small in zq.utils.Memory.append");
    }
    // "a" was stored before "bc" failed to fit. The view and the remaining buffer both stay at
    // that boundary, so the caller still has a consistent state after the exception.
    EXPECT_EQ(partial, "a");
    EXPECT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest.data(), small + 1);
}

TEST(ComboArray, InlineThenHeapThenInlineAgain) {
    data::ComboArray<int*> list;
    int values[70];
    for (int i = 0; i < 32; ++i) list.append(&values[i]);
    EXPECT_FALSE(list.onHeap());
    std::size_t before = allocatedBytes();
    // Item 33 no longer fits inline, so all items move to a heap block with 64 slots.
    list.append(&values[32]);
    EXPECT_TRUE(list.onHeap());
    EXPECT_EQ(allocatedBytes(), before + 64 * sizeof(int*));
    auto items = list.slice();
    ASSERT_EQ(items.size(), 33u);
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i], &values[i]);
    for (int i = 33; i < 70; ++i) list.append(&values[i]);
    // Item 65 doubles the block to 128 slots. The old block is already released, or the difference
    // would be 192 slots.
    EXPECT_EQ(allocatedBytes(), before + 128 * sizeof(int*));
    EXPECT_EQ(list.slice()[69], &values[69]);

    list.clear();
    EXPECT_EQ(allocatedBytes(), before);
    EXPECT_EQ(list.size(), 0u);
    int* some[2] = {&values[1], &values[2]};
    list.append(std::span<int* const>(some));
    // clear() gave the heap block back, so new items go inline again.
    EXPECT_FALSE(list.onHeap());
    EXPECT_EQ(list.slice()[1], &values[2]);

    // The list is inline here, so there is no heap block to hand over and the items themselves
    // must reach the new object.
    data::ComboArray<int*> moved(std::move(list));
    EXPECT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved.slice()[0], &values[1]);
}
