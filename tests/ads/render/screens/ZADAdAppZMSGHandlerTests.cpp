// A full-screen page's own settings: its custom close and its see-through presentation,
// held until the ad view has its screen, ignored on other screens and once it is up.
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/overlays/ZADModalOverlayPresenter.h"
#include "ads/render/overlays/ZADTransparentOverlayPresenter.h"
#include "ads/render/screens/ZADAdAppViewController.h"
#include "ads/render/screens/ZADAdAppZMSGHandler.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/FullScreenTest.h"
#include "tests/support/ads/render/ScriptedAdView.h"

#include <gmock/gmock.h>

#include <optional>

using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

class AdAppZMSGHandlerTest : public FullScreenTest<ZADAdAppViewController> {
protected:
    // Each test gets a fresh, not-yet-presented screen tied to the stage's slot events, so the
    // rules that only apply before presentation stay open until a test presents it.
    void SetUp() override {
        screen = ZADAdAppViewController::initWithAdView(nullptr);
        screen->setSlot(stage->slot->adViewEvents());
    }
    // Every message must be reported handled, even when it is only buffered or ignored on another
    // screen.
    void send(const char* name, ZADNotification::Parameters parameters,
              const std::shared_ptr<ZADAdView>& adView) {
        EXPECT_TRUE(handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters(name, std::move(parameters)), adView));
    }
    // The transparent type is checked first, so a presenter that matched both casts would be named
    // transparent; any other non-null presenter reads as "another".
    std::string presenterName() const {
        const auto* presenter = screen->presenter().get();
        if (dynamic_cast<const ZADTransparentOverlayPresenter*>(presenter)) {
            return "ZADTransparentOverlayPresenter";
        }
        if (dynamic_cast<const ZADModalOverlayPresenter*>(presenter)) {
            return "ZADModalOverlayPresenter";
        }
        return presenter ? "another" : "none";
    }

    std::shared_ptr<ZADAdAppZMSGHandler> handler = ZADAdAppZMSGHandler::init();
};

TEST_F(AdAppZMSGHandlerTest, CustomCloseIsOnExactlyWhenThePageSaysOne) {
    // Only the exact string "1" turns custom close on; "true", an empty value and a missing key
    // all turn it off.
    const std::pair<std::optional<const char*>, bool> cases[] = {
        {"1", true}, {"0", false}, {"true", false}, {"", false}, {std::nullopt, false},
    };
    for (const auto& [value, expected] : cases) {
        // Each case starts from the opposite setting, so a message that changed nothing would fail
        // the expectation.
        screen->setUseCustomClose(!expected);
        ZADNotification::Parameters parameters;
        if (value) {
            parameters["custom_close"] = *value;
        }
        send("customClose", parameters, screen->adView());
        EXPECT_EQ(screen->useCustomClose(), expected) << value.value_or("(absent)");
    }
}

TEST_F(AdAppZMSGHandlerTest, MessagesWaitUntilTheAdViewHasItsScreen) {
    // The scripted ad view has no view controller yet, so the handler cannot tell which screen the
    // messages are for and keeps both.
    ScriptedAdView page;
    send("customClose", {{"custom_close", "1"}}, page.adView);
    send("setInterstitialProperties", {{"transparentBackground", "1"}}, page.adView);
    EXPECT_THAT(handler->bufferedNotifications(), SizeIs(2));

    page.adView->setViewController(screen);
    // Once the ad view reports this screen, flushing applies both kept messages in order and
    // empties the buffer.
    handler->flushBuffer();
    EXPECT_THAT(handler->bufferedNotifications(), IsEmpty());
    EXPECT_TRUE(screen->useCustomClose());
    EXPECT_EQ(presenterName(), "ZADTransparentOverlayPresenter");
}

TEST_F(AdAppZMSGHandlerTest, OnAnyOtherScreenTheMessagesDoNothing) {
    ScriptedAdView page;
    auto other = UIViewController::init();
    // The view controller is a plain screen rather than an ad app screen, so the messages are
    // dropped rather than kept for later.
    page.adView->setViewController(other);
    send("customClose", {{"custom_close", "1"}}, page.adView);
    send("setInterstitialProperties", {{"transparentBackground", "1"}}, page.adView);
    EXPECT_THAT(handler->bufferedNotifications(), IsEmpty());
    EXPECT_FALSE(screen->useCustomClose());
    EXPECT_EQ(presenterName(), "none");
}

TEST_F(AdAppZMSGHandlerTest, ThePresentationIsChosenOnlyBeforeTheScreenIsUp) {
    struct Case {
        bool presenterBefore;
        std::optional<const char*> transparentBackground;
        const char* presenter;
    };
    // "1" always installs the transparent presenter; "0", "yes" or no key leave whatever was set
    // before, so with nothing set before the result stays "none".
    const Case cases[] = {
        {true, "1", "ZADTransparentOverlayPresenter"},
        {false, "1", "ZADTransparentOverlayPresenter"},
        // Any other value sets no presenter: the one set before stays.
        {true, "0", "ZADModalOverlayPresenter"},
        {true, "yes", "ZADModalOverlayPresenter"},
        {false, "0", "none"},
        {true, std::nullopt, "ZADModalOverlayPresenter"},
    };
    for (const auto& c : cases) {
        screen->setPresenter(c.presenterBefore ? ZADModalOverlayPresenter::init() : nullptr);
        ZADNotification::Parameters parameters;
        if (c.transparentBackground) {
            parameters["transparentBackground"] = *c.transparentBackground;
        }
        send("setInterstitialProperties", parameters, screen->adView());
        EXPECT_EQ(presenterName(), c.presenter) << c.transparentBackground.value_or("(absent)");
    }

    // With no presenter set, presenting the screen leaves a modal presenter in place, and a
    // transparent request sent afterwards no longer replaces it.
    screen->setPresenter(nullptr);
    ASSERT_TRUE(screen->presentFromViewControllerCompletion(stage->root, nullptr));
    environment.fastForwardBy(1);
    send("setInterstitialProperties", {{"transparentBackground", "1"}}, screen->adView());
    EXPECT_EQ(presenterName(), "ZADModalOverlayPresenter");
}

} // namespace
