// A rich-media ad resized in place: the properties' close regions and their masks, the
// rules that accept, shift or refuse a rectangle against the visible area, and the opener
// putting the resized ad over the app, moving it on a second resize and closing it when a
// turn of the interface leaves it no room; the page's own resize floods among its closes and
// expands, and its floods of expands and closes.
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADUnclickableView.h"
#include "ads/render/mraid/ZADMRAIDResizeOverlayPresenter.h"
#include "ads/render/mraid/ZADMRAIDResizeProperties.h"
#include "ads/render/mraid/ZADMRAIDZMSGHandler.h"
#include "ads/render/opener/ZADOpenerZMSGHandler.h"
#include "ads/render/screens/ZADExpandedAdAppViewController.h"
#include "ads/render/screens/ZADViewController.h"
#include "ads/render/zmsg/ZADDefaultZMSGHandler.h"
#include "ads/render/zmsg/ZADNotification.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "tests/support/ads/render/MRAIDOpenerTest.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Properties = ZADMRAIDResizeProperties;

Properties::Parameters resizeParameters(double x, double y, double width, double height,
                                        const char* close = "top-right",
                                        const char* offscreen = "false") {
    const auto text = [](double value) { return std::to_string(value); };
    return {{"width", text(width)}, {"height", text(height)},       {"offsetX", text(x)},
            {"offsetY", text(y)},   {"customClosePosition", close}, {"allowOffscreen", offscreen}};
}

TEST(MRAIDResizePropertiesTest, AllSixKeysAreNeededAndNumbersMustBeFinite) {
    const auto whole = resizeParameters(10, 20, 300, 250, "center", "true");
    auto properties = Properties::MRAIDResizePropertiesWithDictionary(whole);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->frame(), CGRectMake(10, 20, 300, 250));
    EXPECT_EQ(properties->customClosePosition(), Properties::Center);
    EXPECT_TRUE(properties->allowOffscreen());
    for (const auto& [key, value] : whole) {
        auto missing = whole;
        missing.erase(key);
        EXPECT_FALSE(Properties::MRAIDResizePropertiesWithDictionary(missing)) << key;
    }
    // Texts a page may send for numbers that a lenient reading would take as 0 (or as the
    // number they start with): a resize to nothing, or to a size the page never gave.
    const struct {
        const char* key;
        const char* text;
    } nonsense[] = {
        {"width", "1e999"},  {"width", "-1"},    {"width", "NaN"},   {"width", "Infinity"},
        {"width", ""},       {"width", "0"},     {"height", "0"},    {"height", "-0"},
        {"height", "nan"},   {"width", "320px"}, {"offsetX", "NaN"}, {"offsetY", ""},
        {"offsetX", "-inf"}, {"height", " "},    {"width", "0x140"}, {"height", "1,5"},
    };
    for (const auto& bad : nonsense) {
        auto properties = whole;
        properties[bad.key] = bad.text;
        EXPECT_FALSE(Properties::MRAIDResizePropertiesWithDictionary(properties))
            << bad.key << " \"" << bad.text << "\"";
    }
    // Numbers as a page's script writes them, blanks around them aside.
    auto written = whole;
    written["width"] = " 320 ";
    written["height"] = "1e2";
    written["offsetX"] = "-0.5";
    ASSERT_TRUE(Properties::MRAIDResizePropertiesWithDictionary(written));
    EXPECT_EQ(Properties::MRAIDResizePropertiesWithDictionary(written)->frame(),
              CGRectMake(-0.5, 20, 320, 100));
    // A close position not in the table (empty, misspelt, or a number) is top-right.
    for (const char* text : {"", "top-rigth", "TOP-LEFT", "3"}) {
        auto other = whole;
        other["customClosePosition"] = text;
        EXPECT_EQ(Properties::MRAIDResizePropertiesWithDictionary(other)->customClosePosition(),
                  Properties::TopRight)
            << text;
    }
}

TEST(MRAIDResizePropertiesTest, EachClosePositionHasItsRegionAndMask) {
    const CGRect content = CGRectMake(0, 0, 300, 250);
    const struct {
        const char* text;
        long position;
        CGRect region;
        unsigned mask;
    } cases[] = {
        {"top-right", 0, CGRectMake(250, 0, 50, 50), 33},
        {"top-center", 1, CGRectMake(125, 0, 50, 50), 37},
        {"top-left", 2, CGRectMake(0, 0, 50, 50), 36},
        {"center", 3, CGRectMake(125, 100, 50, 50), 45},
        {"bottom-right", 4, CGRectMake(250, 200, 50, 50), 9},
        {"bottom-center", 5, CGRectMake(125, 200, 50, 50), 13},
        {"bottom-left", 6, CGRectMake(0, 200, 50, 50), 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Properties::closePositionForString(c.text), c.position);
        EXPECT_EQ(Properties::closeButtonRectForPositionContentFrame(c.position, content),
                  c.region);
        EXPECT_EQ(Properties::autoresizingMaskForClosePosition(c.position), c.mask);
        // The error a page hears for properties it gave names the position as it gave it.
        EXPECT_THAT(Properties::MRAIDResizePropertiesWithDictionary(
                        resizeParameters(0, 0, 1e9, 50, c.text, "true"))
                        ->description(),
                    testing::EndsWith(std::string("customClosePosition: ") + c.text +
                                      ", allowOffscreen: YES}"));
    }
    // Regions follow the content's origin; an unknown position sits at its top-left.
    EXPECT_EQ(Properties::closeButtonRectForPositionContentFrame(3, CGRectMake(10, 20, 300, 250)),
              CGRectMake(135, 120, 50, 50));
    EXPECT_EQ(Properties::closeButtonRectForPositionContentFrame(7, CGRectMake(10, 20, 300, 250)),
              CGRectMake(10, 20, 50, 50));
    EXPECT_EQ(Properties::autoresizingMaskForClosePosition(-1), 0U);
}

// Against a 320-point-wide screen (application frame 0, 20, 320, 548), relative to a view
// at the window's origin.
TEST(MRAIDResizeValidityTest, ContentFitsIsShiftedInOrIsRefused) {
    TaskEnvironment environment;
    UIScreen::configureMainScreen(CGSizeMake(320, 568), 2);
    auto view = UIView::initWithFrame(CGRectMake(0, 0, 320, 568));
    const struct {
        const char* name;
        Properties::Parameters parameters;
        bool valid;
        CGRect shown; // after the shift, when valid and not offscreen
    } cases[] = {
        {"inside", resizeParameters(10, 100, 300, 250), true, CGRectMake(10, 100, 300, 250)},
        {"left overflow of 20", resizeParameters(-20, 100, 300, 250), true,
         CGRectMake(0, 100, 300, 250)},
        {"right and bottom overflow", resizeParameters(100, 400, 300, 250), true,
         CGRectMake(20, 318, 300, 250)},
        {"under the status bar", resizeParameters(0, 0, 320, 50), true, CGRectMake(0, 20, 320, 50)},
        {"400 wide in 320", resizeParameters(0, 100, 400, 250), false, {}},
        {"taller than the screen", resizeParameters(0, 20, 320, 549), false, {}},
        {"offscreen, close region visible",
         resizeParameters(-100, 100, 300, 250, "top-right", "true"), true,
         CGRectMake(-100, 100, 300, 250)},
        {"offscreen, close region cut",
         resizeParameters(-100, 100, 300, 250, "top-left", "true"),
         false,
         {}},
        {"offscreen, wider than the screen",
         resizeParameters(-200, 100, 600, 250, "center", "true"), true,
         CGRectMake(-200, 100, 600, 250)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto properties = Properties::MRAIDResizePropertiesWithDictionary(c.parameters);
        ASSERT_TRUE(properties);
        EXPECT_EQ(ZADMRAIDResizeOverlayPresenter::resizePropertiesAreValidRelativeToView(
                      *properties, *view),
                  c.valid);
        if (c.valid && !properties->allowOffscreen()) {
            EXPECT_EQ(ZADMRAIDResizeOverlayPresenter::adjustedContentFrameInBounds(
                          properties->frame(), CGRectMake(0, 20, 320, 548)),
                      c.shown);
        }
    }
}

// The left and top edges win when content overflows both ways.
TEST(MRAIDResizeValidityTest, TheShiftKeepsTheSizeAndFavoursTheLeftAndTopEdges) {
    const CGRect bounds = CGRectMake(0, 20, 320, 548);
    EXPECT_EQ(ZADMRAIDResizeOverlayPresenter::adjustedContentFrameInBounds(
                  CGRectMake(-10, 0, 400, 600), bounds),
              CGRectMake(0, 20, 400, 600));
    EXPECT_EQ(ZADMRAIDResizeOverlayPresenter::adjustedContentFrameInBounds(
                  CGRectMake(30, 30, 100, 100), bounds),
              CGRectMake(30, 30, 100, 100));
}

// A banner at (20, 300) in a view filling the 375 x 667 window.
class ResizeTest : public MRAIDOpenerTest {
protected:
    void SetUp() override {
        MRAIDOpenerTest::SetUp();
        banner->setFrame(CGRectMake(20, 300, 320, 50));
        place->addSubview(banner);
        stage->root->view()->addSubview(place);
        banner->setViewController(stage->root);
    }
    void TearDown() override {
        if (auto screen = shown()) {
            screen->relinquishScreenWithCompletion(nullptr);
            environment.fastForwardBy(1);
        }
    }

    // The page asks to resize; the screen showing the resized ad.
    std::shared_ptr<ZADExpandedAdAppViewController>
    resize(const Properties::Parameters& parameters) {
        opener->openWebAppWithResizeProperties(
            Properties::MRAIDResizePropertiesWithDictionary(parameters));
        environment.fastForwardBy(1);
        return shown();
    }
    std::shared_ptr<ZADExpandedAdAppViewController> shown() const {
        return std::dynamic_pointer_cast<ZADExpandedAdAppViewController>(banner->viewController());
    }
    // The state and size events the page was sent, in order.
    std::vector<std::string> events() const {
        std::vector<std::string> sent;
        for (const auto& script : stage->adPage->scripts) {
            for (const char* detail :
                 {"\"resized\"", "\"default\"", "\"expanded\"", "\"width\":300"}) {
                if (script.find(detail) != std::string::npos) {
                    sent.push_back(detail);
                }
            }
        }
        return sent;
    }

    std::shared_ptr<UIView> place = UIView::initWithFrame(stage->window->bounds());
    const std::shared_ptr<ZADAdView>& banner = adView;
};

TEST_F(ResizeTest, TheAdTakesItsRectangleOverTheAppWithItsCloseRegion) {
    auto screen = resize(resizeParameters(20, 100, 300, 250, "bottom-left"));
    ASSERT_TRUE(screen);
    auto presenter = std::dynamic_pointer_cast<ZADMRAIDResizeOverlayPresenter>(screen->presenter());
    ASSERT_TRUE(presenter);
    EXPECT_EQ(presenter->referenceView(), place);
    EXPECT_FALSE(stage->root->presentedViewController()) << "laid over the app, not modal";
    EXPECT_EQ(screen->view()->convertRectToView(screen->view()->bounds(), nullptr),
              CGRectMake(20, 100, 300, 250));
    EXPECT_TRUE(banner->isDescendantOfView(screen->view().get()));
    // Nothing of the banner is left in its place: a picture of it at its old size would
    // show around the resized ad.
    EXPECT_FALSE(screen->renderedBanner());
    EXPECT_THAT(place->subviews(), IsEmpty());
    EXPECT_EQ(screen->customClosePosition(), Properties::BottomLeft);
    EXPECT_EQ(screen->supportedInterfaceOrientations(), UIInterfaceOrientationMaskAll);
    EXPECT_TRUE(screen->useCustomClose());
    EXPECT_THAT(stage->heard, Contains("click"));
    EXPECT_THAT(events(), ElementsAre("\"width\":300", "\"resized\""));
    EXPECT_THAT(recorder->errors, IsEmpty());
    // Touches beside the resized ad reach the app.
    EXPECT_EQ(stage->window->hitTestWithEvent(CGPointMake(10, 500), nullptr), place);

    screen->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);
    EXPECT_EQ(banner->superview(), place);
    EXPECT_EQ(banner->frame(), CGRectMake(20, 300, 320, 50));
    EXPECT_THAT(events(), ElementsAre("\"width\":300", "\"resized\"", "\"default\""));
}

TEST_F(ResizeTest, ASecondResizeMovesTheAdWithoutAnotherClick) {
    auto screen = resize(resizeParameters(20, 100, 300, 250));
    ASSERT_TRUE(screen);
    stage->heard.clear();
    opener->setViewController(screen);
    EXPECT_EQ(resize(resizeParameters(0, 0, 300, 250, "center")), screen);
    EXPECT_EQ(screen->view()->convertRectToView(screen->view()->bounds(), nullptr),
              CGRectMake(0, 20, 300, 250))
        << "shifted below the status bar";
    EXPECT_EQ(screen->customClosePosition(), Properties::Center);
    EXPECT_THAT(stage->heard, IsEmpty());
    EXPECT_THAT(events(),
                ElementsAre("\"width\":300", "\"resized\"", "\"width\":300", "\"resized\""));

    // Properties that do not fit are refused and the ad stays where it was.
    resize(resizeParameters(0, 0, 400, 250));
    EXPECT_THAT(recorder->errors,
                ElementsAre(testing::StartsWith("setResizeProperties: Received invalid resize "
                                                "properties {width: 400,")));
    EXPECT_EQ(screen->view()->convertRectToView(screen->view()->bounds(), nullptr),
              CGRectMake(0, 20, 300, 250));
}

// The page reads its place as soon as it hears its new size: the resized rectangle below
// the status bar, where the properties put it and then where a second resize moves it
// (shifted down out from under the status bar).
TEST_F(ResizeTest, ThePageHearsItsPlaceWithItsSize) {
    const auto lastSizeChange = [this] {
        const auto& scripts = stage->adPage->scripts;
        const auto found = std::find_if(scripts.rbegin(), scripts.rend(), [](const auto& script) {
            return script.find("onSizeChanged") != std::string::npos;
        });
        return found == scripts.rend() ? std::string() : *found;
    };
    auto screen = resize(resizeParameters(20, 100, 300, 250));
    ASSERT_TRUE(screen);
    std::string heard = lastSizeChange();
    for (const char* part : {"\"x\":20", "\"y\":80", "\"width\":300", "\"height\":250"}) {
        EXPECT_NE(heard.find(part), std::string::npos) << part << " in " << heard;
    }
    opener->setViewController(screen);
    resize(resizeParameters(10, 0, 300, 200));
    heard = lastSizeChange();
    for (const char* part : {"\"x\":10", "\"y\":0", "\"width\":300", "\"height\":200"}) {
        EXPECT_NE(heard.find(part), std::string::npos) << part << " in " << heard;
    }
}

TEST_F(ResizeTest, InvalidPropertiesShowNothingAndTellThePage) {
    EXPECT_FALSE(resize(resizeParameters(0, 100, 400, 250)));
    EXPECT_FALSE(resize({{"width", "300"}}));
    EXPECT_EQ(banner->superview(), place);
    EXPECT_THAT(stage->heard, IsEmpty());
    ASSERT_EQ(recorder->errors.size(), 2U);
    EXPECT_THAT(recorder->errors[1],
                testing::StartsWith("setResizeProperties: Received invalid resize properties"));
    EXPECT_THAT(events(), IsEmpty());
}

// A size the page's script gave as NaN, Infinity or nothing, or as zero, is no resize to a
// 0 x 0 ad: the page hears its properties are invalid, and the banner stays.
TEST_F(ResizeTest, NonNumbersAndZeroSizesAreInvalidProperties) {
    for (const char* text : {"NaN", "Infinity", "", "0"}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        recorder->errors.clear();
        auto parameters = resizeParameters(20, 100, 300, 250);
        parameters["width"] = text;
        parameters["height"] = text;
        EXPECT_FALSE(resize(parameters));
        EXPECT_EQ(banner->superview(), place);
        EXPECT_THAT(recorder->errors,
                    ElementsAre("setResizeProperties: Received invalid resize properties (null)"));
    }
    EXPECT_THAT(stage->heard, IsEmpty());
    EXPECT_THAT(events(), IsEmpty());
}

TEST_F(ResizeTest, AnUntouchedAdCannotResizeWhileProtectionIsOn) {
    opener->setAutoClickProtection(
        ZADAutoClickProtection::initWithDictionary({{"enable_protection", PlistValue(true)}}));
    EXPECT_FALSE(resize(resizeParameters(20, 100, 300, 250)));
    EXPECT_THAT(recorder->errors,
                ElementsAre("resize: Resizing an ad is not allowed until the user interacts "
                            "with the ad."));
    banner->setTouched(true);
    EXPECT_TRUE(resize(resizeParameters(20, 100, 300, 250)));
}

TEST_F(ResizeTest, ATurnThatLeavesNoRoomClosesTheResizedAd) {
    // 400 high fits the portrait 647 but not the landscape 355.
    auto screen = resize(resizeParameters(20, 100, 300, 400));
    ASSERT_TRUE(screen);
    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::LandscapeLeft);
    environment.fastForwardBy(1);
    EXPECT_THAT(recorder->errors,
                ElementsAre("resize: Resize properties became invalid after device rotation."));
    EXPECT_NE(banner->viewController(), screen);
    EXPECT_EQ(banner->superview(), place);
    EXPECT_THAT(events(), ElementsAre("\"width\":300", "\"resized\"", "\"default\""));
}

TEST_F(ResizeTest, ATurnWithRoomMovesTheAdIntoTheNewArea) {
    auto screen = resize(resizeParameters(20, 500, 300, 100));
    ASSERT_TRUE(screen);
    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::LandscapeLeft);
    environment.fastForwardBy(1);
    EXPECT_THAT(recorder->errors, IsEmpty());
    EXPECT_EQ(banner->viewController(), screen);
    const CGRect shown = screen->view()->convertRectToView(screen->view()->bounds(), nullptr);
    EXPECT_EQ(shown.size, CGSizeMake(300, 100));
    EXPECT_LE(CGRectGetMaxY(shown), 375);
}

// An expand from the resized state keeps the resize from telling the page "default" when
// it ends: the page is expanded then. A web app opened over the resized ad does the same.
TEST_F(ResizeTest, ExpandingAResizedAdKeepsItsResizeFromReportingDefault) {
    for (const bool webApp : {false, true}) {
        SCOPED_TRACE(webApp ? "web app" : "expand");
        auto screen = resize(resizeParameters(20, 100, 300, 250));
        ASSERT_TRUE(screen);
        opener->setViewController(screen);
        if (webApp) {
            opener->openWebAppWithHTMLSupportedOrientationsUsingCustomClose(
                "<p>more</p>", UIInterfaceOrientationMaskAll, false);
        } else {
            opener->expandToWebAppWithSupportedOrientationsUsingCustomClose(
                UIInterfaceOrientationMaskAll, false);
        }
        environment.fastForwardBy(1);
        auto presenter =
            std::static_pointer_cast<ZADMRAIDResizeOverlayPresenter>(screen->presenter());
        EXPECT_FALSE(presenter->dismissToDefaultState());
        auto over =
            std::dynamic_pointer_cast<ZADViewController>(stage->root->presentedViewController());
        ASSERT_TRUE(over);
        over->relinquishScreenWithCompletion(nullptr);
        environment.fastForwardBy(1);
        stage->adPage->scripts.clear();
        screen->relinquishScreenWithCompletion(nullptr);
        environment.fastForwardBy(1);
        EXPECT_THAT(events(), IsEmpty());
        opener->setViewController(stage->root);
    }
}

// The page's messages reach the opener through its handlers, each with the opener told where
// the ad is as the ad-view delegate tells it when it lets the message's navigation through.
class PageMessagesTest : public ResizeTest {
protected:
    void page(ZADZMSGHandler& handler, const std::string& message,
              const ZADZMSGHandler::Parameters& parameters) {
        opener->setViewController(banner->viewController());
        deliver(handler, message, parameters);
    }
    // A message whose navigation was let through earlier: the delegate parses messages
    // apart, so a burst may be let through before the first of it is handled.
    void deliver(ZADZMSGHandler& handler, const std::string& message,
                 const ZADZMSGHandler::Parameters& parameters) {
        EXPECT_TRUE(handler.handleNotificationAdView(
            ZADNotification::initWithNameParameters(message, parameters), banner));
    }
    static ZADZMSGHandler::Parameters resizeMessage(double x, double y) {
        auto parameters = resizeParameters(x, y, 300, 200);
        parameters.emplace("a", "resize");
        return parameters;
    }
    void resizeTo(double x, double y) { page(*mraid, "mraid", resizeMessage(x, y)); }
    // The state events the page was sent, in order.
    std::vector<std::string> states() const {
        auto sent = events();
        std::erase(sent, "\"width\":300");
        return sent;
    }

    std::shared_ptr<ZADRateLimiter> limiter =
        std::make_shared<ZADRateLimiter>("app openings", 100, 10);
    std::shared_ptr<ZADMRAIDZMSGHandler> mraid =
        ZADMRAIDZMSGHandler::initWithOpenerAppOpeningLimiter(opener, limiter);
    std::shared_ptr<ZADOpenerZMSGHandler> opens =
        ZADOpenerZMSGHandler::initWithOpenerAppOpeningLimiter(opener, limiter);
    std::shared_ptr<ZADDefaultZMSGHandler> general = ZADDefaultZMSGHandler::initWithOpener(opener);
};

// A resize still waiting for its turn when the page closes or expands is dropped, whether
// the resize screen is still coming up or up already: the page ends in the state it asked
// for last, and hears no state its screen does not show.
TEST_F(PageMessagesTest, AWaitingResizeIsDroppedByACloseOrExpand) {
    const struct {
        const char* name;
        bool resizedFirst;
        bool expands;
        std::vector<std::string> states;
    } cases[] = {
        {"close while the screen comes up", false, false, {"\"default\""}},
        {"expand while the screen comes up", false, true, {"\"expanded\""}},
        {"close once resized", true, false, {"\"resized\"", "\"resized\"", "\"default\""}},
        {"expand once resized", true, true, {"\"resized\"", "\"resized\"", "\"expanded\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resizeTo(0, 100);
        if (c.resizedFirst) {
            environment.fastForwardBy(1);
            resizeTo(0, 150);
        }
        environment.fastForwardBy(0.02);
        ASSERT_TRUE(shown());
        resizeTo(0, 200);
        if (c.expands) {
            page(*opens, "open", {{"a", "expand"}});
        } else {
            page(*general, "close", {});
        }
        environment.fastForwardBy(1);
        EXPECT_EQ(states(), c.states);
        if (c.expands) {
            auto over = std::dynamic_pointer_cast<ZADViewController>(
                stage->root->presentedViewController());
            ASSERT_TRUE(over);
            EXPECT_EQ(banner->viewController(), over);
            over->relinquishScreenWithCompletion(nullptr);
            environment.fastForwardBy(1);
        }
        EXPECT_EQ(banner->superview(), place);
        EXPECT_EQ(banner->frame(), CGRectMake(20, 300, 320, 50));
        stage->adPage->scripts.clear();
        environment.fastForwardBy(1);
        EXPECT_THAT(states(), IsEmpty());
        EXPECT_THAT(recorder->errors, IsEmpty());
    }
}

// A burst of resizes faster than the ad follows them, let through before the first put the
// ad on its screen, moves that one resized ad up to the last one asked for, at its offset in
// the banner's own place; none is refused.
TEST_F(PageMessagesTest, AResizeFloodMovesOneResizedAdToTheLastPlaceAskedFor) {
    const size_t overApp = stage->window->subviews().size();
    opener->setViewController(banner->viewController());
    for (int i = 0; i < 30; ++i) {
        deliver(*mraid, "mraid", resizeMessage(0, 100 + (i % 7) * 10));
    }
    deliver(*mraid, "mraid", resizeMessage(10, 150));
    environment.fastForwardBy(1);
    auto screen = shown();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->view()->convertRectToView(screen->view()->bounds(), nullptr),
              CGRectMake(10, 150, 300, 200));
    EXPECT_THAT(recorder->errors, IsEmpty());
    screen->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);
    EXPECT_EQ(banner->superview(), place);
    EXPECT_EQ(stage->window->subviews().size(), overApp) << "a second resize screen stayed up";
}

// Expands and closes alternating faster than a screen comes up, some refused by the cap: the
// page ends in the state its screen shows, and the ad expands again afterwards.
TEST_F(PageMessagesTest, AnExpandAndCloseFloodEndsInTheStateTheScreenShows) {
    for (int i = 0; i < 10; ++i) {
        page(*opens, "open", {{"a", "expand"}});
        environment.fastForwardBy(0.007);
        page(*general, "close", {});
        environment.fastForwardBy(0.007);
    }
    environment.fastForwardBy(2);
    auto heard = states();
    ASSERT_FALSE(heard.empty());
    auto over =
        std::dynamic_pointer_cast<ZADViewController>(stage->root->presentedViewController());
    EXPECT_EQ(heard.back(), over ? "\"expanded\"" : "\"default\"");
    if (over) {
        over->relinquishScreenWithCompletion(nullptr);
        environment.fastForwardBy(1);
    }
    EXPECT_EQ(banner->superview(), place);

    environment.fastForwardBy(ZADOpenerZMSGHandler::kExpandPeriod);
    stage->adPage->scripts.clear();
    page(*opens, "open", {{"a", "expand"}});
    environment.fastForwardBy(1);
    over = std::dynamic_pointer_cast<ZADViewController>(stage->root->presentedViewController());
    ASSERT_TRUE(over);
    EXPECT_EQ(banner->viewController(), over);
    EXPECT_EQ(states(), std::vector<std::string>{"\"expanded\""});
    page(*general, "close", {});
    environment.fastForwardBy(1);
    EXPECT_EQ(banner->superview(), place);
    EXPECT_EQ(states(), (std::vector<std::string>{"\"expanded\"", "\"default\""}));
}

} // namespace
