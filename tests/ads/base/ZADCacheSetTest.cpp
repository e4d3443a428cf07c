/*
 * Tests the capacity-bounded cache set. Adds beyond the capacity are dropped. anyObject takes one
 * element out, which makes room for another. A memory warning from UIApplication empties every
 * live set. The drain helper collects the contents by calling anyObject until it returns null.
 */
#include "ads/base/ZADCacheSet.h"

#include "platform/uikit/UIApplication.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class Item : public NSObject {
    NS_OBJECT(Item)
public:
    static std::shared_ptr<Item> init() { return make<Item>(); }

private:
    Item() = default;
};

// Everything the set holds, taken out.
std::set<std::shared_ptr<NSObject>> drain(ZADCacheSet& cache) {
    std::set<std::shared_ptr<NSObject>> taken;
    // This ends only because anyObject removes what it returns; a set that never emptied would
    // loop here forever.
    while (auto object = cache.anyObject()) {
        taken.insert(object);
    }
    return taken;
}

TEST(ZADCacheSetTest, AFullSetDropsWhatComesAndATakeMakesRoom) {
    TaskEnvironment environment;
    auto cache = ZADCacheSet::initWithMaxCapacity(2);
    auto first = Item::init();
    auto second = Item::init();
    cache->addObject(first);
    cache->addObject(second);
    // With capacity 2 already reached, this third item is dropped.
    cache->addObject(Item::init());
    EXPECT_EQ(drain(*cache), (std::set<std::shared_ptr<NSObject>>{first, second}));

    cache->addObject(first);
    cache->addObject(second);
    auto taken = cache->anyObject();
    ASSERT_TRUE(taken);
    auto third = Item::init();
    // The take above left one slot free, so third fits and the set is full again with 2 items.
    cache->addObject(third);
    auto rest = drain(*cache);
    EXPECT_EQ(rest.size(), 2u);
    EXPECT_TRUE(rest.contains(third));
    EXPECT_FALSE(rest.contains(taken));
}

TEST(ZADCacheSetTest, AMemoryWarningEmptiesEverySet) {
    TaskEnvironment environment;
    auto one = ZADCacheSet::initWithMaxCapacity(3);
    auto other = ZADCacheSet::initWithMaxCapacity(1);
    one->addObject(Item::init());
    one->addObject(Item::init());
    other->addObject(Item::init());
    UIApplication::sharedApplication()->receiveMemoryWarning();
    // The sets are checked only after pending tasks have run.
    environment.runUntilIdle();
    EXPECT_EQ(one->anyObject(), nullptr);
    EXPECT_EQ(other->anyObject(), nullptr);
}

} // namespace
