// Native ad views and their policy: the badge in the top-right corner and the overlay over
// everything, taps turned into clicks on the asset under the finger (badge icon and text,
// registered views that are not hidden, else the background) as the ad's page receives
// them, the environment sent with a click, the impression recorded once (at once on
// screen, else when the active-view monitor first finds the view visible), the delegate's
// news and the debug gesture's setting.
#include "ads/formats/native/ZADNativeAdViewPolicy.h"

#include "ads/core/ZADSlot.h"
#include "ads/formats/native/ZADNativeAdAttribution.h"
#include "ads/formats/native/ZADNativeAdAttributionView.h"
#include "ads/formats/native/ZADNativeAdViewPolicyDelegate.h"
#include "ads/formats/public/ZADNativeAppInstallAd.h"
#include "ads/formats/public/ZADNativeAppInstallAdView.h"
#include "ads/formats/public/ZADNativeContentAd.h"
#include "ads/formats/public/ZADNativeContentAdView.h"
#include "ads/render/ZADPushTransitionView.h"
#include "ads/render/debug/ZADDebugOptionsMenuSheet.h"
#include "ads/render/debug/ZADWiggleGestureRecognizer.h"
#include "ads/render/overlays/ZADOverlayView.h"
#include "ads/signals/ZADActiveViewMonitor.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/formats/NativeAdIconServer.h"
#include "tests/support/ads/render/OneFinger.h"
#include "tests/support/ads/render/RenderedSlot.h"
#include "tests/support/ads/signals/PlacedView.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// An asset view as an application registers it: its touches left to the ad view.
std::shared_ptr<UIView> assetView(const CGRect& frame) {
    // Interaction is turned off so touches fall through to the ad view, whose policy maps them to
    // an asset. RegisteringAssetViews shows that a view left interactive draws a log warning.
    auto view = UIView::initWithFrame(frame);
    view->setUserInteractionEnabled(false);
    return view;
}

// Records both callbacks in call order, keeping the ad and view pointers for comparison.
class RecordingPolicyDelegate : public ZADNativeAdViewPolicyDelegate {
public:
    void nativeAdViewPolicyDidBeginTrackingView(ZADNativeAdViewPolicy&,
                                                const std::shared_ptr<UIView>& view) override {
        tracked.push_back(view);
    }
    void nativeAdViewPolicyDidUnloadNativeAdFromView(ZADNativeAdViewPolicy&,
                                                     const std::shared_ptr<ZADNativeAd>& ad,
                                                     const std::shared_ptr<UIView>& view) override {
        unloaded.emplace_back(ad, view);
    }
    std::vector<std::shared_ptr<UIView>> tracked;
    std::vector<std::pair<std::shared_ptr<ZADNativeAd>, std::shared_ptr<UIView>>> unloaded;
};

class NativeAdViewPolicyTest : public ::testing::Test {
public:
    void SetUp() override {
        // The fake engine goes in before any ad is built, so FakeWebViewEngine::latest() is that
        // ad's page; placed.setUp builds the window and container used by show().
        FakeWebViewEngine::install();
        placed.setUp();
    }

    // A content ad whose page is a fake one, with `attribution` as its badge.
    std::shared_ptr<ZADNativeContentAd>
    contentAd(std::shared_ptr<ZADNativeAdAttribution> attribution) {
        // Each call builds a new ad with its own ad view, slot and page. The fixture keeps the
        // slots alive, and pages[i] belongs to the i-th ad, so tapAt reads clicks from every ad.
        auto ad = ZADNativeContentAd::initWithDictionaryOptions(
            {{"type", "native"}, {"template_id", 1}, {"headline", "H"}, {"body", "B"}}, {});
        EXPECT_TRUE(ad);
        ad->setAttribution(std::move(attribution));
        auto adView = ZADAdView::initWithFrame(CGRectZero);
        slots.push_back(RenderedSlot::onAdView(adView));
        ad->setSlotAdView(slots.back(), adView);
        pages.push_back(FakeWebViewEngine::latest());
        return ad;
    }

    // A 300 x 200 content ad view filling the placed container (window (10, 100)) with a
    // headline across the top, an image below and a call to action at the bottom right.
    std::shared_ptr<ZADNativeContentAdView> contentAdView() {
        // Headline spans y 0-30, image 40-160, and the call to action x 200-290, y 170-194. A
        // point such as (50, 180) lies on no asset and counts as the background.
        auto view = ZADNativeContentAdView::initWithFrame(CGRectMake(0, 0, 300, 200));
        auto headline = assetView(CGRectMake(10, 0, 280, 30));
        auto image = assetView(CGRectMake(10, 40, 280, 120));
        auto callToAction = assetView(CGRectMake(200, 170, 90, 24));
        for (const auto& subview : {headline, image, callToAction}) {
            view->addSubview(subview);
        }
        view->setHeadlineView(headline);
        view->setImageView(image);
        view->setCallToActionView(callToAction);
        return view;
    }

    void show(const std::shared_ptr<UIView>& adView) {
        // Adding to the on-screen container, laying out and draining the queue lets the policy
        // place the badge and record the impression before show returns.
        placed.container->addSubview(adView);
        placed.window->layoutIfNeeded();
        environment.runUntilIdle();
    }

    // Taps at a point of the window and returns the asset codes of the clicks the ad's
    // page received.
    std::vector<std::string> tapAt(const CGPoint& point) {
        // A full down and up on the window, then a drained queue, so the click script has reached
        // the fake page.
        OneFinger finger(environment, placed.window);
        finger.down(point);
        finger.up();
        environment.runUntilIdle();
        std::vector<std::string> assets;
        for (auto* page : pages) {
            // Taking every page's scripts empties them, so each tap reports only its own clicks;
            // impression and other scripts are dropped.
            for (const auto& script : std::exchange(page->scripts, {})) {
                const auto at = script.find("\"asset\":\"");
                if (script.find("handleClickZmsg") != std::string::npos &&
                    at != std::string::npos) {
                    // 9 is the length of the prefix "asset":" that was searched for, so start is
                    // the first character of the code.
                    const auto start = at + 9;
                    assets.push_back(script.substr(start, script.find('"', start) - start));
                }
            }
        }
        return assets;
    }

    // The window point at the middle of a view.
    CGPoint middleOf(const UIView& view) {
        // A null target view converts to window coordinates, the space OneFinger taps in.
        return view.convertPointToView(
            CGPointMake(CGRectGetMidX(view.bounds()), CGRectGetMidY(view.bounds())), nullptr);
    }

    NativeAdIconServer icons;
    TaskEnvironment environment;
    PlacedView placed;
    std::vector<std::shared_ptr<ZADSlot>> slots;
    std::vector<FakeWebViewEngine*> pages;
};

TEST_F(NativeAdViewPolicyTest, TapsAreClicksOnTheAssetUnderTheFinger) {
    auto view = contentAdView();
    view->setNativeContentAd(contentAd(icons.attribution(environment, "Ad", {"16x12"})));
    show(view);
    const auto badge = view->policy()->attributionView();
    ASSERT_FALSE(badge->isHidden());

    // For a content ad the badge icon is 1007, the badge text 1008, the call to action 1003, the
    // headline 1001, the image 1005 and the background 1099.
    EXPECT_EQ(tapAt(middleOf(*badge->iconView())), std::vector<std::string>{"1007"});
    EXPECT_EQ(tapAt(middleOf(*badge->textView())), std::vector<std::string>{"1008"});
    EXPECT_EQ(tapAt(middleOf(*view->callToActionView())), std::vector<std::string>{"1003"});
    // Left of the badge, on the headline.
    EXPECT_EQ(tapAt(placed.container->convertPointToView(CGPointMake(20, 10), nullptr)),
              std::vector<std::string>{"1001"});
    EXPECT_EQ(tapAt(middleOf(*view->imageView())), std::vector<std::string>{"1005"});
    // Between the image and the call to action.
    EXPECT_EQ(tapAt(placed.container->convertPointToView(CGPointMake(50, 180), nullptr)),
              std::vector<std::string>{"1099"});
    // A hidden asset is not there to be tapped.
    view->imageView()->setHidden(true);
    // A hidden asset view is skipped, so the same point now falls through to the background code.
    EXPECT_EQ(tapAt(middleOf(*view->imageView())), std::vector<std::string>{"1099"});
}

// The page lies hidden under the application's views: a tap there is the user's tap on it,
// and the click-through the page opens for it is let through; before any tap it is refused.
TEST_F(NativeAdViewPolicyTest, ATapOnTheApplicationsViewsIsATapOnTheAdsPage) {
    auto view = contentAdView();
    view->setNativeContentAd(contentAd(icons.attribution(environment, "Ad", {})));
    show(view);
    auto* page = pages.back();
    // Whether the page's click-through, a store link it follows, leaves the app.
    const auto openClickThrough = [&] {
        // Counts URLs the application opened before and after a link navigation, so only a new
        // open counts.
        const size_t before = UIApplication::sharedApplication()->openedURLs().size();
        // A LinkClicked navigation imitates the page following its own click-through link.
        page->navigate("itms-apps://app?id=1187402671", UIWebViewNavigationType::LinkClicked);
        environment.runUntilIdle();
        return UIApplication::sharedApplication()->openedURLs().size() > before;
    };
    // Before any tap the page's navigation is refused; the tap turns the next one into an allowed
    // click-through.
    EXPECT_FALSE(openClickThrough());
    EXPECT_EQ(tapAt(middleOf(*view->callToActionView())), std::vector<std::string>{"1003"});
    EXPECT_TRUE(openClickThrough());
}

TEST_F(NativeAdViewPolicyTest, AppInstallViewsUseTheirOwnCodes) {
    // Only an icon view and a star rating view are registered; everything else in the 300 x 200
    // view is the background.
    auto view = ZADNativeAppInstallAdView::initWithFrame(CGRectMake(0, 0, 300, 200));
    auto icon = assetView(CGRectMake(10, 10, 40, 40));
    auto stars = assetView(CGRectMake(60, 10, 80, 16));
    view->addSubview(icon);
    view->addSubview(stars);
    view->setIconView(icon);
    view->setStarRatingView(stars);
    auto ad = ZADNativeAppInstallAd::initWithDictionaryOptions(
        {{"type", "native"},
         {"template_id", 2},
         {"headline", "H"},
         {"body", "B"},
         {"call_to_action", "Install"},
         {"app_icon", PlistValue::Dictionary{{"url", "http://a/i.png"}}}},
        {});
    ASSERT_TRUE(ad);
    ad->setAttribution(icons.attribution(environment, "Ad", {"10x10"}));
    auto adView = ZADAdView::initWithFrame(CGRectZero);
    slots.push_back(RenderedSlot::onAdView(adView));
    ad->setSlotAdView(slots.back(), adView);
    pages.push_back(FakeWebViewEngine::latest());
    view->setNativeAppInstallAd(ad);
    show(view);
    const auto badge = view->policy()->attributionView();
    // App install ads use codes 2009 and 2010 for the badge, 2003 for the icon, 2008 for the stars
    // and 2099 for the background.
    EXPECT_EQ(tapAt(middleOf(*badge->iconView())), std::vector<std::string>{"2009"});
    EXPECT_EQ(tapAt(middleOf(*badge->textView())), std::vector<std::string>{"2010"});
    EXPECT_EQ(tapAt(middleOf(*icon)), std::vector<std::string>{"2003"});
    EXPECT_EQ(tapAt(middleOf(*stars)), std::vector<std::string>{"2008"});
    EXPECT_EQ(tapAt(placed.container->convertPointToView(CGPointMake(150, 150), nullptr)),
              std::vector<std::string>{"2099"});
}

TEST_F(NativeAdViewPolicyTest, TheBadgeSitsTopRightAndShowsOnlyWithTextOrIcons) {
    auto view = contentAdView();
    // Empty text and no icons leave the badge with nothing to show, so it stays hidden.
    view->setNativeContentAd(contentAd(icons.attribution(environment, "", {})));
    show(view);
    const auto badge = view->policy()->attributionView();
    EXPECT_TRUE(badge->isHidden());
    // Its corner is the headline's: a tap there is on the headline.
    EXPECT_EQ(tapAt(placed.container->convertPointToView(CGPointMake(285, 5), nullptr)),
              std::vector<std::string>{"1001"});

    // Text alone shows it, at its natural size in the top-right corner.
    view->setNativeContentAd(contentAd(icons.attribution(environment, "Ad", {})));
    placed.window->layoutIfNeeded();
    EXPECT_FALSE(badge->isHidden());
    const CGSize size = badge->sizeThatFits(CGSizeZero);
    EXPECT_GT(size.width, 0);
    // The badge keeps its natural size and sits flush with the top-right corner: x is 300 minus
    // its width, y is 0.
    EXPECT_EQ(badge->frame(), CGRectMake(300 - size.width, 0, size.width, size.height));
    EXPECT_EQ(tapAt(placed.container->convertPointToView(CGPointMake(299, 1), nullptr)),
              std::vector<std::string>{"1008"});

    // A wider ad view keeps it in the corner.
    view->setFrame(CGRectMake(0, 0, 280, 200));
    placed.window->layoutIfNeeded();
    EXPECT_EQ(CGRectGetMaxX(badge->frame()), 280);
}

TEST_F(NativeAdViewPolicyTest, BadgeAndOverlayStayInFrontOfTheApplicationsViews) {
    auto view = contentAdView();
    auto ad = contentAd(icons.attribution(environment, "Ad", {}));
    view->setNativeContentAd(ad);
    show(view);
    // The overlay is added to the native ad view itself, not to the slot's ad view.
    ASSERT_TRUE(ad->overlayView());
    EXPECT_EQ(ad->overlayView()->superview(), view);
    // This view is added on top of the badge and overlay; the layout pass below must put them back
    // in front.
    view->addSubview(assetView(CGRectMake(0, 0, 300, 200))); // added after the ad
    view->setNeedsLayout();
    placed.window->layoutIfNeeded();
    const auto subviews = view->subviews();
    ASSERT_GE(subviews.size(), 2u);
    EXPECT_EQ(subviews[subviews.size() - 2], view->policy()->attributionView());
    // The overlay is topmost and the badge directly under it, and the overlay covers the view's
    // whole bounds.
    EXPECT_EQ(subviews.back(), ad->overlayView());
    EXPECT_EQ(ad->overlayView()->frame(), view->bounds());

    // Another ad takes the old overlay out.
    auto next = contentAd(icons.attribution(environment, "Ad", {}));
    // Setting another ad removes the old ad's overlay and adds the new one to this view.
    view->setNativeContentAd(next);
    EXPECT_FALSE(ad->overlayView()->superview());
    EXPECT_EQ(next->overlayView()->superview(), view);
}

TEST_F(NativeAdViewPolicyTest, TheClickEnvironmentSaysWhereEveryAssetLies) {
    auto view = contentAdView();
    // A y offset of 10, so the window rectangle below counts the view's own origin.
    view->setFrame(CGRectMake(0, 10, 300, 200));
    view->setNativeContentAd(contentAd(icons.attribution(environment, "Ad", {"16x12"})));
    show(view);
    // The tap location is passed through unchanged as click_point; the method builds the rest from
    // the current layout.
    const auto environmentFor =
        view->policy()->tapHandlingEnvironmentWithTapLocation(CGPointMake(12.5, 40));
    const auto rect = [](double x, double y, double width, double height) {
        return PlistValue(
            PlistValue::Dictionary{{"x", x}, {"y", y}, {"width", width}, {"height", height}});
    };
    EXPECT_EQ(environmentFor.at("click_point"),
              PlistValue(PlistValue::Dictionary{{"x", 12.5}, {"y", 40.0}}));
    // The ad view where the window shows it: its own position counted once.
    EXPECT_EQ(environmentFor.at("native_view_rectangle"), rect(10, 110, 300, 200));
    const auto& rectangles = *environmentFor.at("view_rectangles").dictionary();
    // Asset rectangles use the ad view's own coordinates, keyed by their codes.
    EXPECT_EQ(rectangles.at("1001"), rect(10, 0, 280, 30));
    EXPECT_EQ(rectangles.at("1005"), rect(10, 40, 280, 120));
    EXPECT_EQ(rectangles.at("1003"), rect(200, 170, 90, 24));
    const auto badge = view->policy()->attributionView();
    // The badge icon's frame is in badge coordinates, so it is converted to the ad view before
    // comparing.
    const CGRect icon = view->convertRectFromView(badge->iconView()->frame(), badge.get());
    EXPECT_EQ(rectangles.at("1007"),
              rect(icon.origin.x, icon.origin.y, icon.size.width, icon.size.height));
    EXPECT_EQ(CGRectGetMaxX(icon), 300);
    EXPECT_TRUE(rectangles.count("1008"));
    // Three registered assets plus the two badge codes make five.
    EXPECT_EQ(rectangles.size(), 5u);

    // Without a badge its codes are left out.
    view->setNativeContentAd(contentAd(icons.attribution(environment, "", {})));
    const auto withoutBadge = view->policy()->tapHandlingEnvironmentWithTapLocation(CGPointZero);
    EXPECT_EQ(withoutBadge.at("view_rectangles").dictionary()->size(), 3u);
}

TEST_F(NativeAdViewPolicyTest, AViewLaidOutOnScreenRecordsTheImpressionAtOnce) {
    auto view = contentAdView();
    auto ad = contentAd(icons.attribution(environment, "Ad", {}));
    view->setNativeContentAd(ad);
    show(view);
    // Laid out on screen, the impression is recorded at once and no monitor is created.
    EXPECT_TRUE(ad->hasRecordedImpression());
    EXPECT_FALSE(view->policy()->impressionMonitor());
}

TEST_F(NativeAdViewPolicyTest, AnOffScreenLayoutWaitsForTheMonitorAndRecordsOnce) {
    auto view = contentAdView();
    auto ad = contentAd(icons.attribution(environment, "Ad", {}));
    view->setNativeContentAd(ad);
    // Laid out in no window: nothing to see yet.
    view->layoutIfNeeded();
    environment.runUntilIdle();
    EXPECT_FALSE(ad->hasRecordedImpression());
    const auto monitor = view->policy()->impressionMonitor();
    ASSERT_TRUE(monitor);
    EXPECT_TRUE(monitor->isMonitoring());
    view->setNeedsLayout();
    view->layoutIfNeeded();
    // A second layout pass reuses the running monitor rather than starting another.
    EXPECT_EQ(view->policy()->impressionMonitor(), monitor) << "one monitor at a time";

    // Counts impression scripts on the first ad's page. Nothing drains them here, so the count is
    // a running total.
    const auto impressions = [&] {
        return std::count_if(pages[0]->scripts.begin(), pages[0]->scripts.end(),
                             [](const std::string& script) {
                                 return script.find("handleImpressionPing") != std::string::npos;
                             });
    };
    environment.fastForwardBy(5);
    EXPECT_EQ(impressions(), 0);
    // In the window under a hidden container, laid out there: still nothing to see.
    placed.container->setHidden(true);
    placed.container->addSubview(view);
    placed.window->layoutIfNeeded();
    environment.fastForwardBy(5);
    EXPECT_EQ(impressions(), 0);
    EXPECT_EQ(view->policy()->impressionMonitor(), monitor);
    // On screen without a layout pass (showing a container lays nothing out): only the
    // monitor's next sample can find it.
    placed.container->setHidden(false);
    environment.fastForwardBy(5);
    EXPECT_TRUE(ad->hasRecordedImpression());
    EXPECT_EQ(impressions(), 1);
    // Once the impression is recorded, the policy drops the monitor and the monitor stops.
    EXPECT_FALSE(view->policy()->impressionMonitor());
    EXPECT_FALSE(monitor->isMonitoring());

    // Later passes and a second view of the same ad record nothing more.
    view->setNeedsLayout();
    placed.window->layoutIfNeeded();
    auto second = contentAdView();
    // The same ad in a second view starts no monitor and sends no second impression, because the
    // ad has already recorded one.
    second->setNativeContentAd(ad);
    show(second);
    environment.fastForwardBy(5);
    EXPECT_EQ(impressions(), 1);
    EXPECT_FALSE(second->policy()->impressionMonitor());
}

TEST_F(NativeAdViewPolicyTest, TheDelegateHearsOfTrackingAndOfTheAdReplaced) {
    auto view = contentAdView();
    auto first = contentAd(icons.attribution(environment, "Ad", {}));
    view->setNativeContentAd(first);
    auto delegate = std::make_shared<RecordingPolicyDelegate>();
    // The delegate is set before show, yet the tracking callback still reaches it.
    view->policy()->setDelegate(delegate);
    show(view);
    ASSERT_FALSE(delegate->tracked.empty());
    EXPECT_EQ(delegate->tracked.back(), view);
    EXPECT_TRUE(delegate->unloaded.empty());
    // Replacing the ad through the policy reports the old ad and the view it left.
    view->policy()->setNativeAd(contentAd(icons.attribution(environment, "Ad", {})));
    ASSERT_EQ(delegate->unloaded.size(), 1u);
    EXPECT_EQ(delegate->unloaded[0].first, first);
    EXPECT_EQ(delegate->unloaded[0].second, view);
}

TEST_F(NativeAdViewPolicyTest, RegisteringAssetViews) {
    auto view = ZADNativeContentAdView::initWithFrame(CGRectMake(0, 0, 300, 200));
    // Added to the view but not yet registered; the ad is set and shown before the registration
    // below.
    auto headline = assetView(CGRectMake(0, 0, 300, 100));
    view->addSubview(headline);
    view->setNativeContentAd(contentAd(icons.attribution(environment, "", {})));
    show(view);
    {
        CapturedLog log;
        view->setHeadlineView(headline);
        // Registering the same non-interactive view again logs nothing.
        view->setHeadlineView(headline);
        environment.runUntilIdle();
        EXPECT_TRUE(log.lines().empty());
    }
    EXPECT_EQ(tapAt(middleOf(*headline)), std::vector<std::string>{"1001"});

    // Another view for the property: the old one is no asset any more.
    auto body = UIView::initWithFrame(CGRectMake(0, 100, 300, 100));
    view->addSubview(body);
    {
        CapturedLog log;
        view->setHeadlineView(body);
        environment.runUntilIdle();
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(
                      "Assigned view prevents Zivido Mobiles Ads SDK user interaction.\nSet "
                      "view.userInteractionEnabled = NO to enable Zivido Mobile Ads SDK click "
                      "handling.\nView: <UIView"),
                  std::string::npos)
            << log.lines()[0];
    }
    EXPECT_EQ(view->headlineView(), body);
    // Once replaced, the old headline view is no asset, so its middle reports the background code.
    EXPECT_EQ(tapAt(middleOf(*headline)), std::vector<std::string>{"1099"});
}

TEST_F(NativeAdViewPolicyTest, SettingsDecideTheDebugGestureAndSimultaneousRecognition) {
    const auto wiggles = [](const UIView& view) {
        const auto recognizers = view.gestureRecognizers();
        return std::count_if(recognizers.begin(), recognizers.end(), [](const auto& recognizer) {
            return std::dynamic_pointer_cast<ZADWiggleGestureRecognizer>(recognizer) != nullptr;
        });
    };
    auto defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(wiggles(*ZADNativeContentAdView::initWithFrame(CGRectZero)), 0);
    // The setting is read when a view is created: set before creating the view, it adds one wiggle
    // recognizer, making three recognizers in all.
    defaults->setBoolForKey(true, ZADNativeAdViewPolicy::kDebugGestureSettingKey);
    const auto debuggable = ZADNativeContentAdView::initWithFrame(CGRectZero);
    EXPECT_EQ(wiggles(*debuggable), 1);
    EXPECT_EQ(debuggable->gestureRecognizers().size(), 3u);
    // Removing the key afterwards leaves the existing view's recognizer in place.
    defaults->removeObjectForKey(ZADNativeAdViewPolicy::kDebugGestureSettingKey);
    // A wiggle across it opens the debug menu.
    debuggable->setFrame(CGRectMake(0, 0, 300, 200));
    placed.window->makeKeyAndVisible();
    show(debuggable);
    OneFinger finger(environment, placed.window);
    finger.down(CGPointMake(100, 150));
    // A left-right wiggle along y 150, finishing before the finger lifts.
    for (const double x : {120.0, 100.0, 120.0, 110.0}) {
        finger.moveTo(CGPointMake(x, 150));
    }
    finger.up();
    environment.runUntilIdle();
    const auto menu = debuggable->policy()->debugMenu();
    ASSERT_TRUE(menu);
    const auto alert = menu->creativeInformationAlertView();
    ASSERT_TRUE(alert && alert->isVisible());
    EXPECT_EQ(alert->title(), "Debug Creative Information");
    // Taps OK to close the alert, so it does not stay visible for the rest of the test.
    EXPECT_TRUE(alert->tapButtonWithTitle("OK"));

    // Created with the setting removed, the view has the two recognizers of a plain view.
    auto view = ZADNativeContentAdView::initWithFrame(CGRectZero);
    auto outside = UITapGestureRecognizer::initWithTargetAction({}, nullptr);
    placed.view->addGestureRecognizer(outside);
    const auto own = view->gestureRecognizers();
    ASSERT_EQ(own.size(), 2u);
    auto& policy = *view->policy();
    // The view's own two recognizers may always recognize together; a recognizer on another view
    // may not, unless the setting below is on.
    EXPECT_TRUE(policy.gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        *own[0], *own[1]));
    EXPECT_FALSE(policy.gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        *own[0], *outside));
    // The setting is stored as the string "true", not a boolean, and still turns simultaneous
    // recognition on.
    defaults->setObjectForKey(std::string("true"),
                              ZADNativeAdViewPolicy::kIndiscriminateRecognitionSettingKey);
    EXPECT_TRUE(policy.gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        *own[0], *outside));
    defaults->removeObjectForKey(ZADNativeAdViewPolicy::kIndiscriminateRecognitionSettingKey);
}

TEST(NativeAdViewPolicyCreationTest, NeedsAnAdViewAndEveryCode) {
    TaskEnvironment environment;
    const auto adView = UIView::initWithFrame(CGRectZero);
    // A null ad view or an empty asset name makes creation fail.
    EXPECT_FALSE(
        ZADNativeAdViewPolicy::
            initWithAdViewAttributionIconAssetNameAttributionTextAssetNameBackgroundAssetName(
                nullptr, "1", "2", "3"));
    EXPECT_FALSE(
        ZADNativeAdViewPolicy::
            initWithAdViewAttributionIconAssetNameAttributionTextAssetNameBackgroundAssetName(
                adView, "1", "", "3"));
    const auto policy = ZADNativeAdViewPolicy::
        initWithAdViewAttributionIconAssetNameAttributionTextAssetNameBackgroundAssetName(
            adView, "1", "2", "3");
    ASSERT_TRUE(policy);
    // A new policy adds its badge to the ad view hidden and leaves the ad view accepting touches.
    EXPECT_EQ(policy->attributionView()->superview(), adView);
    EXPECT_TRUE(policy->attributionView()->isHidden());
    EXPECT_TRUE(adView->isUserInteractionEnabled());
}

} // namespace
