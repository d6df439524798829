/*
 * Exercises a force registry through its entry list: the order in which entries come back, how
 * removal relinks neighbours, and which generators a pass updates. Counting generators replace
 * real forces, so the tests read effects from their update counts. The registry receives addresses
 * of stack objects declared before it, which therefore outlive it.
 */
#include "kinetra/dynamics/forces/ktForceRegistry.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace kinetra;

namespace {

struct CountingGenerator : ktForceGenerator {
    explicit CountingGenerator(bool isActive = true) { active = isActive; }
    void update() override { ++updates; }
    int updates = 0;
};

using List = std::vector<ktForceGenerator*>;

} // namespace

TEST(ktForceRegistryTest, ListsMostRecentFirstAndRemovesByIdentity) {
    CountingGenerator a, b, c, stranger;
    ktForceRegistry registry;
    registry.add(&a);
    registry.add(&b);
    registry.add(&c);
    EXPECT_EQ(registry.getGenerators(), (List{&c, &b, &a}));

    EXPECT_FALSE(registry.remove(&stranger));
    EXPECT_TRUE(registry.remove(&c)); // the head
    EXPECT_EQ(registry.head->generator, &b);
    EXPECT_EQ(registry.head->prev, nullptr);
    EXPECT_TRUE(registry.remove(&a)); // the tail
    EXPECT_EQ(registry.getGenerators(), (List{&b}));
    EXPECT_FALSE(registry.remove(&a));

    registry.add(&a);
    registry.add(&c);
    // Adding a and then c in front of b gives c, a, b, so removing a has to join two remaining
    // neighbours.
    EXPECT_TRUE(registry.remove(&a)); // the middle
    EXPECT_EQ(registry.getGenerators(), (List{&c, &b}));
}

TEST(ktForceRegistryTest, ApplyAllUpdatesActiveGeneratorsOncePerEntry) {
    CountingGenerator once, twice, inactive(false);
    ktForceRegistry registry;
    registry.add(&once);
    registry.add(&twice);
    registry.add(&twice);
    registry.add(&inactive);
    registry.applyAll();
    EXPECT_EQ(once.updates, 1);
    EXPECT_EQ(twice.updates, 2);
    EXPECT_EQ(inactive.updates, 0);

    // Only the first entry of a generator is removed.
    EXPECT_TRUE(registry.remove(&twice));
    registry.applyAll();
    // One of the two entries is left, so this pass adds one update and the count goes from 2 to 3.
    EXPECT_EQ(twice.updates, 3);

    registry.clear();
    EXPECT_EQ(registry.head, nullptr);
    registry.applyAll();
    EXPECT_EQ(once.updates, 2);
    EXPECT_TRUE(registry.getGenerators().empty());
}
