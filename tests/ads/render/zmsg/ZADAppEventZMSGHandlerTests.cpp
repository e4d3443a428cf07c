// The page's app events: delivered to the slot's owner with their name and text, held
// until the slot has a placement and then delivered once and in the page's order, dropped
// without a name.
#include "ads/core/ZADSlot.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/zmsg/ZADAppEventZMSGHandler.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/RenderedSlot.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Each event is recorded as its name, a space, and its text, or "(no info)" when there is none, so
// tests compare plain strings.
class RecordingSlotOwner : public ZADSlotDelegate {
public:
    void slotDidReceiveAppEventWithInfo(ZADSlotControl&, const std::string& name,
                                        const std::optional<std::string>& info) override {
        heard.push_back(name + " " + info.value_or("(no info)"));
    }

    std::vector<std::string> heard;
};

class AppEventZMSGHandlerTest : public ::testing::Test {
protected:
    // The fake web engine is installed before the slot is made, so the slot's ad view runs on it;
    // the first navigation, to the ad page, must be allowed.
    void SetUp() override {
        FakeWebViewEngine::install();
        slot = RenderedSlot::make();
        slot->setSlotDelegate(owner);
        engine = FakeWebViewEngine::latest();
        ASSERT_NE(engine, nullptr);
        ASSERT_TRUE(engine->navigate("https://ads.test/ad", UIWebViewNavigationType::Other));
    }
    // Sent by the page of the slot's ad view, through its delegate's handlers.
    void pageSends(const std::string& query) {
        // A message is a navigation to a "zmsg" address whose query carries the parameters; tasks
        // then run so that delivery completes.
        engine->navigate("zmsg://ad/appEvent" + query, UIWebViewNavigationType::Other);
        environment.runUntilIdle();
    }

    TaskEnvironment environment;
    std::shared_ptr<RecordingSlotOwner> owner = std::make_shared<RecordingSlotOwner>();
    // Any object stands for the placement the slot is shown in.
    std::shared_ptr<NSObject> placement = UIViewController::init();
    // The slot owns the ad view that the engine serves.
    std::shared_ptr<ZADSlot> slot;
    FakeWebViewEngine* engine = nullptr;
};

TEST_F(AppEventZMSGHandlerTest, TheOwnerHearsANamedEventWithItsText) {
    slot->setPlacement(placement);
    // An empty name is still delivered, as " 3". An event with no name parameter, or a message
    // with no query at all, is dropped.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"?name=level&info=3", {"level 3"}},
        {"?name=level", {"level (no info)"}},
        {"?name=&info=3", {" 3"}},
        {"?info=3", {}},
        {"", {}},
    };
    for (const auto& [query, heard] : cases) {
        owner->heard.clear();
        pageSends(query);
        EXPECT_THAT(owner->heard, ElementsAreArray(heard)) << query;
    }
}

TEST_F(AppEventZMSGHandlerTest, AnEventBeforeThePlacementIsDeliveredOnceWhenItIsSet) {
    // With no placement yet the event is held rather than delivered.
    pageSends("?name=early");
    EXPECT_THAT(owner->heard, IsEmpty());

    slot->setPlacement(placement);
    environment.runUntilIdle();
    // Setting the placement a second time does not deliver the held event again.
    slot->setPlacement(placement);
    environment.runUntilIdle();
    pageSends("?name=late");
    EXPECT_THAT(owner->heard, ElementsAre("early (no info)", "late (no info)"));
}

TEST_F(AppEventZMSGHandlerTest, AnEventAfterThePlacementWaitsBehindTheHeldOnes) {
    // The test builds its own handler on the slot's events, so that its buffer can be flushed by
    // hand.
    auto handler = ZADAppEventZMSGHandler::initWithSlot(slot->adViewEvents());
    const auto send = [&](const char* name) {
        EXPECT_TRUE(handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters("appEvent", {{"name", name}}),
            ZADSlotRendering::adView(*slot->adViewEvents())));
    };
    send("first");
    send("second");
    // Placed, but the held events are not offered again yet.
    slot->setPlacement(placement);
    // Arriving after the placement, "third" still waits behind the two held events so that the
    // page's order is kept.
    send("third");
    EXPECT_THAT(owner->heard, IsEmpty());
    // Flushing delivers all three held events in the order they were sent.
    handler->flushBuffer();
    EXPECT_THAT(owner->heard,
                ElementsAre("first (no info)", "second (no info)", "third (no info)"));
    // Once the buffer is empty, a new event goes straight to the owner.
    send("fourth");
    EXPECT_EQ(owner->heard.back(), "fourth (no info)");
}

TEST(AppEventZMSGHandlerAloneTest, WithoutItsSlotAnEventGoesNowhere) {
    // The handler is given an empty slot reference.
    auto handler = ZADAppEventZMSGHandler::initWithSlot({});
    EXPECT_TRUE(handler->handleNotificationAdView(
        ZADNotification::initWithNameParameters("appEvent", {{"name", "n"}}), nullptr));
    // With no slot, the event is dropped rather than held.
    EXPECT_THAT(handler->bufferedNotifications(), IsEmpty());
}

} // namespace
