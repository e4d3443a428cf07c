// The badge: spacer, text, spacer and icon area on one line, the icon area as large as the
// largest icon, the icons taking turns, and a badge reused for another ad taking that
// ad's icon size. Icons are real downloads from a loopback server.
#include "ads/formats/native/ZADNativeAdAttributionView.h"

#include "ads/formats/native/ZADNativeAdAttribution.h"
#include "ads/formats/public/ZADNativeAdImage.h"
#include "ads/render/ZADPushTransitionView.h"
#include "platform/foundation/EventLog.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/formats/NativeAdIconServer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class NativeAdAttributionViewTest : public ::testing::Test {
public:
    std::shared_ptr<ZADNativeAdAttribution> attribution(const std::string& text,
                                                        const std::vector<std::string>& icons,
                                                        PlistValue::Dictionary extra = {}) {
        return icons_.attribution(environment, text, icons, std::move(extra));
    }

    // Sizes the badge to fit, as its place in an ad view does, and lays it out.
    void fit() {
        badge->setFrame(CGRectMake(0, 0, 0, 0));
        const CGSize size = badge->sizeThatFits(CGSizeZero);
        badge->setFrame(CGRectMake(0, 0, size.width, size.height));
        badge->layoutIfNeeded();
    }

    NativeAdIconServer icons_;
    TaskEnvironment environment;
    std::shared_ptr<ZADNativeAdAttributionView> badge =
        ZADNativeAdAttributionView::initWithFrame(CGRectZero);
};

TEST_F(NativeAdAttributionViewTest, TheIconAreaTakesTheLargestWidthAndHeight) {
    badge->setAttribution(attribution("", {"10x10", "16x12"}));
    fit();
    EXPECT_EQ(badge->iconView()->frame().size, CGSizeMake(16, 12));
    EXPECT_EQ(badge->frame().size, CGSizeMake(16, 12));
    EXPECT_EQ(badge->iconView()->views().size(), 2u);
    // The first icon shows at once, centred in the area.
    ASSERT_TRUE(badge->iconView()->currentView());
    EXPECT_EQ(badge->iconView()->currentView()->superview()->frame().size, CGSizeMake(16, 12));
}

TEST_F(NativeAdAttributionViewTest, TextAndIconLieInOneCentredRowWithSpacers) {
    badge->setAttribution(attribution("Ad", {"10x10"}));
    fit();
    const CGRect text = badge->textView()->frame();
    const double padding = 0.37 * text.size.height;
    ASSERT_GT(text.size.width, 0);
    EXPECT_NEAR(text.origin.x, padding, 1e-9);
    const CGRect icon = badge->iconView()->frame();
    EXPECT_NEAR(icon.origin.x, padding + text.size.width + padding, 1e-9);
    EXPECT_EQ(icon.size, CGSizeMake(10, 10));
    EXPECT_NEAR(CGRectGetMaxX(icon), badge->bounds().size.width, 1e-9);
    EXPECT_EQ(badge->bounds().size.height, std::max(text.size.height, 10.0));
    EXPECT_NEAR(CGRectGetMidY(text), CGRectGetMidY(badge->bounds()), 1e-9);
    EXPECT_NEAR(CGRectGetMidY(icon), CGRectGetMidY(badge->bounds()), 1e-9);
    EXPECT_TRUE(badge->layer()->masksToBounds());
    EXPECT_EQ(badge->layer()->cornerRadius(), 3);
    EXPECT_EQ(badge->textView()->text(), "Ad");
}

TEST_F(NativeAdAttributionViewTest, AReusedBadgeTakesTheNewAdsIconSize) {
    badge->setAttribution(attribution("Ad", {"10x10", "16x12"}));
    fit();
    const double textWidth = badge->textView()->frame().size.width;
    badge->setAttribution(attribution("Ad", {"8x6"}));
    fit();
    EXPECT_EQ(badge->iconView()->frame().size, CGSizeMake(8, 6));
    EXPECT_NEAR(badge->bounds().size.width,
                textWidth + 2 * 0.37 * badge->textView()->frame().size.height + 8, 1e-9);
    // Text alone: no icon area at all.
    badge->setAttribution(attribution("Ad", {}));
    fit();
    EXPECT_EQ(badge->iconView()->frame().size, CGSizeZero);
    EXPECT_TRUE(badge->iconView()->views().empty());
}

TEST_F(NativeAdAttributionViewTest, ColoursAndDurationsReachTheViews) {
    badge->setAttribution(
        attribution("Ad", {"10x10", "10x10"},
                    {{"text_color", PlistValue::Dictionary{{"r", 255}, {"g", 0}, {"b", 0}}},
                     {"bg_color", PlistValue::Dictionary{{"r", 0}, {"g", 0}, {"b", 255}}},
                     {"animation_ms", 500},
                     {"presentation_ms", 2500}}));
    EXPECT_TRUE(
        badge->textView()->textColor()->isEqual(*UIColor::colorWithRedGreenBlueAlpha(1, 0, 0, 1)));
    EXPECT_TRUE(
        badge->backgroundColor()->isEqual(*UIColor::colorWithRedGreenBlueAlpha(0, 0, 1, 1)));
    EXPECT_EQ(badge->iconView()->animationDuration(), 0.5);
    EXPECT_EQ(badge->iconView()->presentationDuration(), 2.5);
    // The second icon is pushed in after one animation and one presentation.
    EXPECT_EQ(badge->iconView()->currentViewIndex(), 0u);
    environment.fastForwardBy(3.0);
    EXPECT_EQ(badge->iconView()->currentViewIndex(), 1u);
}

// Each icon step of a badge on screen is an event line, for its first few steps only; a
// badge off screen steps without a word.
TEST_F(NativeAdAttributionViewTest, ItsFirstIconStepsOnScreenAreEventLines) {
    badge->setAttribution(
        attribution("Ad", {"10x10", "10x10"}, {{"animation_ms", 500}, {"presentation_ms", 500}}));
    EventLog::clear();
    environment.fastForwardBy(1.0);
    EXPECT_EQ(badge->iconView()->currentViewIndex(), 1u);
    EXPECT_TRUE(EventLog::entries().empty()) << "a step off screen was logged";

    const auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    window->addSubview(badge);
    environment.fastForwardBy(1.0);
    EXPECT_EQ(EventLog::entries(), (std::vector<std::string>{"ad: badge icon 1 of 2 pushed in"}));
    environment.fastForwardBy(10.0);
    EXPECT_EQ(EventLog::entries(), (std::vector<std::string>{"ad: badge icon 1 of 2 pushed in",
                                                             "ad: badge icon 2 of 2 pushed in",
                                                             "ad: badge icon 1 of 2 pushed in"}));
    EXPECT_EQ(badge->iconView()->currentViewIndex(), 0u) << "the icons go on taking turns";
}

} // namespace
