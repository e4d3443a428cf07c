// The application's extras for its custom events, kept per label: a label's extras replace
// its earlier ones and leave the other labels' alone; without a label nothing is stored and
// the public log says why; a copy is a store of its own.
#include "ads/adapters/public/ZADCustomEventExtras.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

PlistValue::Dictionary extrasWith(const std::string& value) {
    return {{"key", PlistValue(value)}};
}

TEST(CustomEventExtrasTest, ExtrasAreKeptPerLabel) {
    auto extras = ZADCustomEventExtras::init();
    extras->setExtrasForLabel(extrasWith("first"), "a");
    extras->setExtrasForLabel(extrasWith("b's"), "b");
    extras->setExtrasForLabel(extrasWith("second"), "a");

    EXPECT_EQ(extras->extrasForLabel("a"), extrasWith("second"));
    EXPECT_EQ(extras->extrasForLabel("b"), extrasWith("b's"));
    EXPECT_EQ(extras->extrasForLabel("c"), std::nullopt);
    EXPECT_EQ(extras->allExtras().size(), 2u);

    auto copy = std::dynamic_pointer_cast<ZADCustomEventExtras>(extras->copy());
    ASSERT_TRUE(copy);
    extras->removeAllExtras();
    EXPECT_THAT(extras->allExtras(), IsEmpty());
    EXPECT_EQ(extras->extrasForLabel("a"), std::nullopt);
    EXPECT_EQ(copy->extrasForLabel("a"), extrasWith("second")) << "the copy keeps its own";
}

TEST(CustomEventExtrasTest, ExtrasWithoutALabelAreRefusedAndLogged) {
    TaskEnvironment environment;
    auto extras = ZADCustomEventExtras::init();
    extras->setExtrasForLabel(extrasWith("kept"), "a");
    CapturedLog log;
    extras->setExtrasForLabel(extrasWith("lost"), std::nullopt);
    environment.runUntilIdle();

    EXPECT_THAT(log.lines(), ElementsAre("<Zivido> Must specify a label for extras."));
    EXPECT_EQ(extras->allExtras(), (PlistValue::Dictionary{{"a", PlistValue(extrasWith("kept"))}}));
}

} // namespace
