// The scenario's native ad screen: the ads centred across screens of any width, and the
// app-install ad's star rating shown (and registered with its view) only when it has one.
#include "harness/ads/ScenarioNativeAdScreen.h"

#include "ads/formats/public/ZADNativeAppInstallAd.h"
#include "ads/formats/public/ZADNativeAppInstallAdView.h"
#include "ads/formats/public/ZADNativeContentAd.h"
#include "ads/formats/public/ZADNativeContentAdView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gtest/gtest.h>

namespace {

// Nothing listens there: the pictures never come, which the layout does not need.
constexpr const char* kUnreachable = "http://127.0.0.1:1/picture.png";

// Builds a template 2 app-install ad whose icon lies at the unreachable address. The rating key is
// set only when the value given is not null, so a default PlistValue gives an ad without a rating.
PlistValue::Dictionary appInstallAd(PlistValue rating) {
    PlistValue::Dictionary ad{{"type", "native"},
                              {"template_id", 2},
                              {"headline", "Tidepool Sketch"},
                              {"call_to_action", "Get"},
                              {"price", "Free"},
                              {"app_icon", PlistValue::Dictionary{{"url", kUnreachable}}}};
    if (!rating.isNull()) {
        ad["rating"] = rating;
    }
    return ad;
}

class ScenarioNativeAdScreenTest : public ::testing::Test {
protected:
    void SetUp() override { FakeWebViewEngine::install(); }
    // Each call makes a new window of the given width and 667 tall, replacing the fixture's
    // window. Running until idle lets the screen lay out its views before any ad is shown.
    std::shared_ptr<ScenarioNativeAdScreen> screenOfWidth(double width) {
        window = UIWindow::initWithFrame(CGRectMake(0, 0, width, 667));
        auto screen = ScenarioNativeAdScreen::init();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        environment.runUntilIdle();
        return screen;
    }

    TaskEnvironment environment;
    TestHome home;
    std::shared_ptr<UIWindow> window;
};

TEST_F(ScenarioNativeAdScreenTest, TheAdsStandCentredAcrossTheScreen) {
    // For each width, both ad views must be kAdSize with their middle at half the width, e.g.
    // 187.5 for 375.
    for (double width : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE(width);
        auto screen = screenOfWidth(width);
        // The braces pass a default PlistValue, so this ad carries no rating.
        auto appInstall = ZADNativeAppInstallAd::initWithDictionaryOptions(appInstallAd({}), {});
        auto content = ZADNativeContentAd::initWithDictionaryOptions(
            {{"type", "native"},
             {"template_id", 1},
             {"headline", "Quillfern Journal"},
             {"body", "One photo and three lines a day."}},
            {});
        ASSERT_TRUE(appInstall);
        ASSERT_TRUE(content);
        screen->showAppInstallAd(appInstall);
        screen->showContentAd(content);
        for (const CGRect frame :
             {screen->appInstallView()->frame(), screen->contentView()->frame()}) {
            EXPECT_DOUBLE_EQ(CGRectGetMidX(frame), width / 2);
            EXPECT_EQ(frame.size, ScenarioNativeAdScreen::kAdSize);
        }
    }
}

TEST_F(ScenarioNativeAdScreenTest, TheAppInstallAdShowsTheRatingItCarries) {
    // Filled stars are the rating's whole part: 4.5 gives four and 1.2 gives one. A rating above 5
    // is shown as five stars and "5.0", and the number always has one decimal. A rating of 0, or
    // none at all, gives no rating view.
    const struct {
        PlistValue rating;
        std::string shown; // empty: no rating view
    } cases[] = {
        {4.5, "\u2605\u2605\u2605\u2605\u2606 4.5"},
        {5, "\u2605\u2605\u2605\u2605\u2605 5.0"},
        {1.2, "\u2605\u2606\u2606\u2606\u2606 1.2"},
        {9, "\u2605\u2605\u2605\u2605\u2605 5.0"},
        {0, ""},
        {PlistValue(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rating.description());
        auto screen = screenOfWidth(375);
        auto ad = ZADNativeAppInstallAd::initWithDictionaryOptions(appInstallAd(c.rating), {});
        ASSERT_TRUE(ad);
        screen->showAppInstallAd(ad);
        // A null cast also covers a rating view that is not a label.
        auto rating =
            std::dynamic_pointer_cast<UILabel>(screen->appInstallView()->starRatingView());
        if (c.shown.empty()) {
            EXPECT_FALSE(rating);
            continue;
        }
        ASSERT_TRUE(rating);
        EXPECT_EQ(rating->text(), c.shown);
        // Being a subview of the ad view is how the rating is tied to that view.
        EXPECT_EQ(rating->superview(), screen->appInstallView());
        // The rating fits its line: nothing of it is cut.
        EXPECT_LE(rating->sizeThatFits(CGSizeZero).width, rating->frame().size.width);
    }
}

} // namespace
