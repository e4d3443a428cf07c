// MRAID creatives on the real engine, in a slot's own ad view, their "mraid.js" answered
// with the engine's scripts from our ad server: a creative of the inventory hears ready, a
// tap expands it to the full screen (the state goes to "expanded"), and its own close brings
// it back into its banner's place (the state goes to "default"); a creative's ready
// listener reads its real screen, size and places, on its banner (placed before its page
// renders or after) and on the second page of a two-part expand, which hears a rotation as
// an expanded banner does (and an expanded banner hears it at once); a second expand or a
// resize while it is up is refused, and the banner's page closes it. An expand to a page
// that is no web page or cannot load tells the banner's page and leaves it in "default". A
// resized banner that expands leaves no picture of itself, nor its resize screen, behind.
// When the screen turns while an expand is up, the banner's page knows its turned screen
// and its new place by the time it hears "default". After any screen of the ad's own has
// gone, the creative still hears when the app covers its banner and uncovers it, and when the
// banner is hidden where it stands, and reads where it has moved to. A creative's mraid.open
// of a call, text, mail or store link opens what the same link would (the call's
// confirmation, a composer, the store sheet), as supports() promises.
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/ZADMRAIDInterceptor.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/public/ZADAdSize.h"
#include "ads/core/slot/ZADSlotMRAIDBridge.h"
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/screens/ZADExpandedAdAppViewController.h"
#include "ads/render/screens/ZADSupplementalAdAppViewController.h"
#include "adserver/AdServer.h"
#include "platform/graphics/CGImage.h"
#include "platform/messageui/MFMailComposeViewController.h"
#include "platform/messageui/MFMailComposeViewControllerDelegate.h"
#include "platform/messageui/MFMessageComposeViewController.h"
#include "platform/messageui/MFMessageComposeViewControllerDelegate.h"
#include "platform/storekit/SKProductsRequest.h"
#include "platform/storekit/SKStoreProductViewController.h"
#include "platform/storekit/SKStoreProductViewControllerDelegate.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/BannerHost.h"
#include "tests/support/ads/render/FullScreenStage.h"
#include "tests/support/ads/render/RenderedSlot.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// The banner's owner: it stands where the ad view stands.
class BannerPlace : public ZADSlotDelegate {
public:
    std::optional<CGRect> frameInInterface() override {
        auto view = adView.lock();
        return view && view->window() ? view->convertRectToView(view->bounds(), nullptr)
                                      : CGRectZero;
    }
    std::weak_ptr<UIView> adView;
};

// What a creative's ready listener read, as JSON in the page's `window.read`.
constexpr const char* kReadInReadyListener = R"(
<script>
window.read = "";
var sizeChanges = [];
var viewports = [];
mraid.addEventListener("sizeChange", function (w, h) {
  sizeChanges.push(w + "x" + h);
  viewports.push(window.innerWidth + "x" + window.innerHeight);
});
function readAll() {
  read = JSON.stringify({
    state: mraid.getState(), maxSize: mraid.getMaxSize(), screenSize: mraid.getScreenSize(),
    defaultPosition: mraid.getDefaultPosition(), currentPosition: mraid.getCurrentPosition(),
    storePicture: mraid.supports("storePicture"), calendar: mraid.supports("calendar"),
    sizeChanges: sizeChanges.slice()
  });
}
if (mraid.getState() === "loading") { mraid.addEventListener("ready", readAll); } else { readAll(); }
</script>)";

class MRAIDCreativeOnAdServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(server.error(), "");
        ZADAdServer::setBaseURL(server.baseURL());
        ZADMRAIDInterceptor::initialize();
        UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        slot->setAdTypeAndReloadRequest(ZADAdType::bannerAdTypeForSize(kZADAdSizeBanner), false);
        adView->setFrame(CGRectMake(0, 100, 320, 50));
        adView->setViewController(root);
        root->view()->addSubview(adView);
        place->adView = adView;
        slot->setSlotDelegate(place);
    }

    // The slot loads the page as its ad, from `baseURL` on the server.
    void load(const std::string& html, const std::string& baseURL) {
        slot->loadRequest(FullScreenStage::readyAdRequest(
            {{"ad_html", PlistValue(html)}, {"ad_base_url", PlistValue(baseURL)}}));
    }
    static std::string evaluate(ZADAdView& page, const std::string& script) {
        return page.stringByEvaluatingJavaScriptFromString(script);
    }
    // What the page's ready listener read, once it has.
    nlohmann::json readOnReady(ZADAdView& page) {
        std::string read;
        EXPECT_TRUE(turnMainContextUntil([&] {
            environment.fastForwardBy(0.1); // a screen appears once its animation is over
            read = evaluate(page, "window.read || ''");
            return !read.empty();
        }));
        return nlohmann::json::parse(read.empty() ? "{}" : read);
    }
    // A plain rich-media banner from the server, once it is ready in its default state.
    bool loadBanner() {
        load("<!DOCTYPE html><html><head><script src=\"mraid.js\"></script></head>"
             "<body style=\"margin: 0\"><p>banner</p></body></html>",
             server.baseURL() + "/creatives/banner.html");
        return turnMainContextUntil([&] {
            environment.runUntilIdle();
            return slot->state() == ZADSlot::ValidAd &&
                   evaluate(*adView, "typeof mraid") == "object" &&
                   evaluate(*adView, "mraid.getState()") == "default";
        });
    }
    // Turns the main context, the clock a tenth of a second further each turn, until `done`.
    bool waitFor(const std::function<bool()>& done) {
        return turnMainContextUntil([&] {
            environment.fastForwardBy(0.1);
            return done();
        });
    }
    // A banner as loadBanner() has it, seen, whose creative writes down in `heard` each
    // viewableChange it hears.
    bool loadSeenBanner() {
        if (!loadBanner()) {
            return false;
        }
        evaluate(*adView, "window.heard = []; mraid.addEventListener('viewableChange', "
                          "function (v) { heard.push(v); });");
        return waitFor([&] { return evaluate(*adView, "mraid.isViewable()") == "true"; });
    }
    std::string heardViewability() { return evaluate(*adView, "heard.join(' ')"); }
    // Once the ad's own screen has gone: the banner is back in `host`, "default" and seen.
    bool waitUntilBackIn(const std::shared_ptr<UIView>& host) {
        return waitFor([&] {
            return root->presentedViewController() == nullptr && state() == "default" &&
                   adView->superview() == host && evaluate(*adView, "mraid.isViewable()") == "true";
        });
    }
    std::string state() { return evaluate(*adView, "mraid.getState()"); }
    // The banner's creative opens its second page, with the expanded banner's script and
    // `pageBody`, as a web app of HTML, as a creative's script may; the screen it is on.
    std::shared_ptr<ZADSupplementalAdAppViewController>
    openSecondPage(const std::string& pageBody) {
        EXPECT_TRUE(loadBanner());
        const std::string secondPage = std::string("<!DOCTYPE html><html><head><script src=\"") +
                                       server.baseURL() + AdServer::kMRAIDFolder +
                                       "mraid_app_expanded_banner.js\"></script></head><body>" +
                                       pageBody + "</body></html>";
        evaluate(*adView, "var f = document.createElement('iframe'); f.style.display = 'none';"
                          "f.src = 'zmsg://mraid/open?a=webapp&html=' + encodeURIComponent(" +
                              ZADJSONAdditions::zad_JSONStringLiteral(secondPage) +
                              "); document.body.appendChild(f);");
        std::shared_ptr<ZADSupplementalAdAppViewController> webApp;
        EXPECT_TRUE(turnMainContextUntil([&] {
            environment.fastForwardBy(0.1);
            webApp = std::dynamic_pointer_cast<ZADSupplementalAdAppViewController>(
                root->presentedViewController());
            return webApp != nullptr;
        }));
        return webApp;
    }
    static nlohmann::json rect(double x, double y, double width, double height) {
        return {{"x", x}, {"y", y}, {"width", width}, {"height", height}};
    }
    static nlohmann::json size(double width, double height) {
        return {{"width", width}, {"height", height}};
    }

    TaskEnvironment environment;
    RunningAdServer server;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    std::shared_ptr<UIViewController> root = UIViewController::init();
    std::shared_ptr<ZADSlot> slot = RenderedSlot::make();
    std::shared_ptr<ZADAdView> adView = ZADSlotRendering::adView(*slot->adViewEvents());
    std::shared_ptr<BannerPlace> place = std::make_shared<BannerPlace>();
};

TEST_F(MRAIDCreativeOnAdServer, AnExpandableBannerExpandsAndClosesBackToItsPlace) {
    const std::string adPath = "/ads?slotname=mraid-expandable&format=320x50_mb";
    auto answer = server.client().Get(adPath);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    load(answer->body, server.baseURL() + adPath);

    const auto evaluate = [&](const std::string& script) {
        return adView->stringByEvaluatingJavaScriptFromString(script);
    };
    const auto pageLog = [&] { return evaluate("window.log ? log.join(' ') : ''"); };
    // The script's own "mraidLoaded" reaches the slot through the ad view's MRAID handler,
    // and the slot tells the creative it is ready: the state leaves "loading".
    ASSERT_TRUE(turnMainContextUntil([&] {
        environment.runUntilIdle();
        return slot->state() == ZADSlot::ValidAd && evaluate("typeof mraid") == "object" &&
               evaluate("mraid.getState()") == "default";
    })) << evaluate("typeof mraid == 'object' ? mraid.getState() : 'no mraid'");
    EXPECT_EQ(ZADMRAIDInterceptor::canInitWithRequestCount(), 0) << "the load ended";
    EXPECT_TRUE(slot->MRAIDBridge()->isMRAIDEnabled());
    EXPECT_EQ(evaluate("mraid.supports('calendar') + ' ' + mraid.supports('storePicture')"),
              "true true");
    evaluate("window.log = []; mraid.addEventListener('stateChange', function (s) { "
             "log.push('stateChange:' + s); })");

    evaluate("document.getElementById('banner').click()");
    ASSERT_TRUE(turnMainContextUntil([&] {
        environment.fastForwardBy(0.1);
        return pageLog() == "stateChange:expanded";
    })) << pageLog();
    EXPECT_TRUE(
        std::dynamic_pointer_cast<ZADExpandedAdAppViewController>(adView->viewController()));
    EXPECT_EQ(root->presentedViewController(), adView->viewController());
    EXPECT_EQ(evaluate("document.body.className"), "expanded");

    evaluate("document.getElementById('done').click()");
    ASSERT_TRUE(turnMainContextUntil([&] {
        environment.fastForwardBy(0.1);
        return pageLog() == "stateChange:expanded stateChange:default";
    })) << pageLog();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(adView->superview(), root->view());
    EXPECT_EQ(evaluate("mraid.getState()"), "default");
    EXPECT_EQ(evaluate("document.body.className"), "");
}

// The screen is 375 x 667 with a 20-point status bar: a creative's maximum size is the
// 375 x 647 below it, and its banner at (0, 100) in the window stands at (0, 80) there. Its
// ready listener reads them, not zeros, though the page says it is loaded while it renders.
TEST_F(MRAIDCreativeOnAdServer, ABannersReadyListenerReadsItsRealSizesAndPlaces) {
    load(std::string("<!DOCTYPE html><html><head><script src=\"mraid.js\"></script></head>"
                     "<body style=\"margin: 0\">") +
             kReadInReadyListener + "</body></html>",
         server.baseURL() + "/creatives/reader.html");
    const nlohmann::json read = readOnReady(*adView);
    EXPECT_EQ(read.value("state", ""), "default");
    EXPECT_EQ(read["screenSize"], size(375, 667)) << read;
    EXPECT_EQ(read["maxSize"], size(375, 647)) << read;
    EXPECT_EQ(read["defaultPosition"], rect(0, 80, 320, 50)) << read;
    EXPECT_EQ(read["currentPosition"], rect(0, 80, 320, 50)) << read;
}

// An owner that places its banner by laying out, as the banner container does: at the foot of
// its screen.
class FootOfTheScreen : public UIView {
    NS_OBJECT(FootOfTheScreen)
public:
    void layoutSubviews() override {
        UIView::layoutSubviews();
        for (const auto& banner : subviews()) {
            banner->setFrame(CGRectMake(0, bounds().size.height - 50, 320, 50));
        }
    }
};

// A banner's owner puts its ad view in a window only once the page has rendered, and moves it
// into place just after, or has its layout place it: the ready listener reads the place, not
// zeros nor where the view stood before the layout.
TEST_F(MRAIDCreativeOnAdServer, ABannerPlacedAfterItsPageRendersIsReadyInItsPlace) {
    const struct {
        const char* name;
        std::function<void()> place;
        nlohmann::json read;
    } cases[] = {
        {"moved-just-after",
         [&] {
             root->view()->addSubview(adView);
             adView->setFrame(CGRectMake(0, 300, 320, 50));
         },
         rect(0, 280, 320, 50)},
        {"placed-by-its-owners-layout",
         [&] {
             const auto foot = std::make_shared<FootOfTheScreen>();
             foot->setFrame(root->view()->bounds());
             root->view()->addSubview(foot);
             foot->addSubview(adView);
             foot->setNeedsLayout();
         },
         rect(0, 597, 320, 50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        adView->removeFromSuperview();
        load(std::string("<!DOCTYPE html><html><head><script src=\"mraid.js\"></script></head>"
                         "<body style=\"margin: 0\">") +
                 kReadInReadyListener + "</body></html>",
             server.baseURL() + "/creatives/" + c.name + ".html");
        ASSERT_TRUE(turnMainContextUntil([&] {
            environment.runUntilIdle();
            return slot->state() == ZADSlot::ValidAd &&
                   evaluate(*adView, "location.pathname") ==
                       "/creatives/" + std::string(c.name) + ".html" &&
                   evaluate(*adView, "typeof mraid") == "object";
        }));
        c.place();
        const nlohmann::json read = readOnReady(*adView);
        EXPECT_EQ(read.value("state", ""), "default");
        EXPECT_EQ(read["currentPosition"], c.read) << read;
        EXPECT_EQ(read["defaultPosition"], c.read) << read;
    }
}

// The second page of a two-part expand, on a screen of its own with the expanded banner's
// script, reads in its ready listener what an expanded banner knows: the state "expanded",
// what it may do, its screen, its full-screen size and place (and a size change to it) and
// the banner's place.
TEST_F(MRAIDCreativeOnAdServer, ATwoPartExpandsSecondPageIsReadyAsAnExpandedCreative) {
    const auto webApp = openSecondPage(kReadInReadyListener);
    ASSERT_TRUE(webApp);
    const nlohmann::json read = readOnReady(*webApp->adView());
    const CGRect shown = webApp->adView()->convertRectToView(webApp->adView()->bounds(), nullptr);
    EXPECT_EQ(read.value("state", ""), "expanded") << read;
    EXPECT_EQ(read.value("storePicture", false), true) << read;
    EXPECT_EQ(read.value("calendar", false), true) << read;
    EXPECT_EQ(read["screenSize"], size(375, 667)) << read;
    EXPECT_EQ(read["maxSize"], size(375, 647)) << read;
    EXPECT_EQ(read["currentPosition"],
              rect(shown.origin.x, shown.origin.y - 20, shown.size.width, shown.size.height))
        << read;
    EXPECT_EQ(read["defaultPosition"], rect(0, 80, 320, 50)) << read;
    EXPECT_EQ(read["sizeChanges"],
              nlohmann::json::array({std::to_string(static_cast<int>(shown.size.width)) + "x" +
                                     std::to_string(static_cast<int>(shown.size.height))}))
        << read;
    webApp->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);
}

// A rotation while the second page is up: it hears its turned screen and the size change of
// its own screen (its viewport turned by then), as an expanded banner's page does; the
// banner's page hears the screen too.
TEST_F(MRAIDCreativeOnAdServer, ATwoPartExpandsSecondPageHearsARotation) {
    const auto webApp = openSecondPage(kReadInReadyListener);
    ASSERT_TRUE(webApp);
    ZADAdView& page = *webApp->adView();
    readOnReady(page);
    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::LandscapeLeft);
    EXPECT_TRUE(turnMainContextUntil([&] {
        environment.fastForwardBy(0.1);
        return evaluate(page, "sizeChanges.length") == "2";
    })) << evaluate(page, "sizeChanges.join(' ')");
    const CGRect shown = page.convertRectToView(page.bounds(), nullptr);
    const std::string turned = std::to_string(static_cast<int>(shown.size.width)) + "x" +
                               std::to_string(static_cast<int>(shown.size.height));
    EXPECT_EQ(turned, "667x375");
    const nlohmann::json read = nlohmann::json::parse(evaluate(page, "readAll(), read"));
    EXPECT_EQ(read["screenSize"], size(667, 375)) << read;
    EXPECT_EQ(read["sizeChanges"].back(), turned) << read;
    // The page's own viewport has the size the event carries when its listener runs.
    EXPECT_EQ(evaluate(page, "viewports[viewports.length - 1]"), turned);
    EXPECT_EQ(read["currentPosition"].value("width", 0), 667) << read;
    EXPECT_EQ(read["currentPosition"].value("height", 0), shown.size.height) << read;
    EXPECT_EQ(evaluate(*adView, "JSON.stringify(mraid.getScreenSize())"),
              R"({"width":667,"height":375})");
    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::Portrait);
    webApp->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);
}

// A one-part expand turned while it is up: the banner's own page, now on the full screen,
// hears the size change of its turned screen once its viewport has it, and reads its new
// size and place and its new maximum size.
TEST_F(MRAIDCreativeOnAdServer, AnExpandedBannerHearsARotation) {
    load(std::string("<!DOCTYPE html><html><head><script src=\"mraid.js\"></script></head>"
                     "<body style=\"margin: 0\">") +
             kReadInReadyListener + "</body></html>",
         server.baseURL() + "/creatives/reader.html");
    readOnReady(*adView);
    evaluate(*adView, "mraid.expand()");
    ASSERT_TRUE(turnMainContextUntil([&] {
        environment.fastForwardBy(0.1);
        return evaluate(*adView, "mraid.getState()") == "expanded" &&
               evaluate(*adView, "sizeChanges[sizeChanges.length - 1]") == "375x667";
    })) << evaluate(*adView, "sizeChanges.join(' ')");
    const auto heard = evaluate(*adView, "sizeChanges.length");

    // The rotation alone tells it: no time passes for the active view to sample the view.
    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::LandscapeLeft);
    EXPECT_TRUE(turnMainContextUntil([&] {
        environment.runUntilIdle();
        return evaluate(*adView, "sizeChanges.length") != heard;
    })) << evaluate(*adView, "sizeChanges.join(' ')");
    const CGRect shown = adView->convertRectToView(adView->bounds(), nullptr);
    const std::string turned = std::to_string(static_cast<int>(shown.size.width)) + "x" +
                               std::to_string(static_cast<int>(shown.size.height));
    EXPECT_EQ(turned, "667x375");
    const nlohmann::json read = nlohmann::json::parse(evaluate(*adView, "readAll(), read"));
    EXPECT_EQ(read["screenSize"], size(667, 375)) << read;
    EXPECT_EQ(read["maxSize"], size(667, 355)) << read;
    EXPECT_EQ(read["currentPosition"], rect(0, -20, 667, 375)) << read;
    EXPECT_EQ(read["sizeChanges"].size(), std::stoul(heard) + 1) << read;
    EXPECT_EQ(read["sizeChanges"].back(), turned) << read;
    EXPECT_EQ(evaluate(*adView, "viewports[viewports.length - 1]"), turned);
    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::Portrait);
    evaluate(*adView, "mraid.close()");
    EXPECT_TRUE(turnMainContextUntil([&] {
        environment.fastForwardBy(0.1);
        return root->presentedViewController() == nullptr;
    }));
}

// The screen turns while the banner's expand is up, one-part or two-part, and the banner,
// kept at the bottom of its screen, stands elsewhere when the expand closes: the banner's
// state-change listener reads its turned screen and its new place when it hears "default",
// and an expanded banner's page has heard its own size back first.
TEST_F(MRAIDCreativeOnAdServer, ABannersCloseAfterARotationTellsItsTurnedScreenAndPlace) {
    const struct {
        const char* name;
        const char* expand;
    } cases[] = {
        {"one-part", "mraid.expand()"},
        {"two-part", "mraid.expand(location.origin + '/landing/second')"},
    };
    // The active view samples the banner's place seldom, as a server may have it do: the page
    // must not wait for a sample to hear where its banner stands.
    struct SeldomSampling {
        SeldomSampling() { controller->setActiveViewSamplingInterval(60); }
        ~SeldomSampling() { controller->setActiveViewSamplingInterval(interval); }
        std::shared_ptr<ZADSDKCoreController> controller = ZADSDKCoreController::sharedInstance();
        double interval = controller->activeViewSamplingInterval();
    } seldomSampling;
    // The app's banner view, which fills its width and stays at the bottom of its screen.
    const auto bannerView = UIView::initWithFrame(CGRectMake(0, 617, 320, 50));
    bannerView->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
    root->view()->addSubview(bannerView);
    adView->setFrame(bannerView->bounds());
    bannerView->addSubview(adView);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(std::string("<!DOCTYPE html><html><head><script src=\"mraid.js\"></script></head>"
                         "<body style=\"margin: 0\">") +
                 kReadInReadyListener +
                 "<script>window.onDefault = '';"
                 "mraid.addEventListener('stateChange', function (s) {"
                 "  if (s === 'default') { readAll(); onDefault = read; } });</script>"
                 "</body></html>",
             server.baseURL() + "/creatives/" + c.name + ".html");
        ASSERT_TRUE(turnMainContextUntil([&] {
            environment.runUntilIdle();
            return evaluate(*adView, "location.pathname") ==
                   std::string("/creatives/") + c.name + ".html";
        }));
        const nlohmann::json ready = readOnReady(*adView);
        ASSERT_EQ(ready["currentPosition"], rect(0, 597, 320, 50)) << ready;
        evaluate(*adView, c.expand);
        ASSERT_TRUE(turnMainContextUntil([&] {
            environment.fastForwardBy(0.1);
            return root->presentedViewController() != nullptr &&
                   evaluate(*adView, "mraid.getState()") == "expanded";
        }));
        environment.fastForwardBy(1);
        UIApplication::sharedApplication()->rotateToInterfaceOrientation(
            UIInterfaceOrientation::LandscapeLeft);
        environment.fastForwardBy(1);

        evaluate(*adView, "mraid.close()");
        std::string heard;
        EXPECT_TRUE(turnMainContextUntil([&] {
            environment.fastForwardBy(0.1); // the screen goes once its animation is over
            heard = evaluate(*adView, "onDefault");
            return !heard.empty();
        }));
        const nlohmann::json read = nlohmann::json::parse(heard.empty() ? "{}" : heard);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(read["screenSize"], size(667, 375)) << read;
        EXPECT_EQ(read["maxSize"], size(667, 355)) << read;
        EXPECT_EQ(read["currentPosition"], rect(0, 305, 320, 50)) << read;
        EXPECT_EQ(read["defaultPosition"], rect(0, 305, 320, 50)) << read;
        const auto sizeChanges = read.value("sizeChanges", nlohmann::json::array());
        if (!sizeChanges.empty()) {
            EXPECT_EQ(sizeChanges.back(), "320x50") << read;
        }
        UIApplication::sharedApplication()->rotateToInterfaceOrientation(
            UIInterfaceOrientation::Portrait);
        environment.fastForwardBy(1);
    }
}

// A resized banner that then expands: only the expanded ad shows, never a picture of it
// at its resized size, and its close brings the banner back into its place with nothing
// of the resize left over the app. The page paints each state in a colour of its own.
TEST_F(MRAIDCreativeOnAdServer, AResizedBannerThatExpandsLeavesNothingOfItsResizeBehind) {
    ASSERT_TRUE(loadBanner());
    evaluate(*adView, "var colours = {default: '#0000ff', resized: '#ff0000', expanded: '#00ff00'};"
                      "function paint(s) { document.body.style.background = colours[s]; }"
                      "paint(mraid.getState()); mraid.addEventListener('stateChange', paint);"
                      "window.errs = []; mraid.addEventListener('error', function (m, a) { "
                      "errs.push(a + ':' + m); });");
    const auto pixel = [&](double x, double y) {
        return ViewRenderer::snapshotWindow(*window, 1)
            ->cgImage()
            ->pixelAt(static_cast<size_t>(x), static_cast<size_t>(y));
    };
    constexpr uint32_t kBlue = 0xff0000ffu, kRed = 0xffff0000u, kGreen = 0xff00ff00u;
    // Inside the resized rectangle (0, 100, 300, 250), below the banner's 50 points.
    constexpr double kX = 150, kY = 250;
    ASSERT_TRUE(turnMainContextUntil([&] {
        environment.runUntilIdle();
        return pixel(10, 120) == kBlue;
    }));
    const uint32_t app = pixel(kX, kY);

    evaluate(*adView, "mraid.setResizeProperties({width: 300, height: 250, offsetX: 0, "
                      "offsetY: 100}); mraid.resize();");
    ASSERT_TRUE(turnMainContextUntil([&] {
        environment.fastForwardBy(0.1);
        return pixel(kX, kY) == kRed;
    })) << evaluate(*adView, "mraid.getState() + ' ' + errs.join(' ')");
    const auto resized =
        std::dynamic_pointer_cast<ZADExpandedAdAppViewController>(adView->viewController());
    ASSERT_TRUE(resized);
    evaluate(*adView, "mraid.expand()");
    ASSERT_TRUE(turnMainContextUntil([&] {
        environment.fastForwardBy(0.1);
        return pixel(360, 600) == kGreen;
    })) << evaluate(*adView, "mraid.getState()");
    environment.fastForwardBy(1);
    const auto expanded =
        std::dynamic_pointer_cast<ZADExpandedAdAppViewController>(adView->viewController());
    ASSERT_TRUE(expanded);
    EXPECT_FALSE(expanded->renderedBanner());
    for (const auto& left : resized->view()->subviews()) {
        EXPECT_FALSE(std::dynamic_pointer_cast<UIImageView>(left))
            << "a picture in the resize screen";
    }
    EXPECT_EQ(pixel(kX, kY), kGreen) << "a picture of the resized ad shows over the expanded one";

    evaluate(*adView, "mraid.close()");
    ASSERT_TRUE(turnMainContextUntil([&] {
        environment.fastForwardBy(0.1);
        return evaluate(*adView, "mraid.getState()") == "default" && pixel(10, 120) == kBlue;
    })) << evaluate(*adView, "mraid.getState()");
    environment.fastForwardBy(1);
    EXPECT_EQ(adView->superview(), root->view());
    EXPECT_FALSE(resized->isViewLoaded() && resized->view()->window()) << "the resize screen";
    EXPECT_EQ(pixel(kX, kY), app) << "something of the resize is left over the app";
    EXPECT_EQ(pixel(360, 600), app);
}

// A careless creative expands to its second page twice and resizes before the first screen is
// up: one screen goes up, the page hears both refusals and stays "expanded", and one close
// brings it back to "default" with nothing left over the app.
TEST_F(MRAIDCreativeOnAdServer, ATwoPartExpandRefusesASecondExpandAndAResize) {
    ASSERT_TRUE(loadBanner());
    evaluate(*adView,
             "window.log = [];"
             "mraid.addEventListener('stateChange', function (s) { log.push(s); });"
             "mraid.addEventListener('error', function (m, a) { log.push('error:' + a); });"
             "var second = location.origin + '/landing/second';"
             "mraid.expand(second); mraid.expand(second);"
             "mraid.setResizeProperties({width: 320, height: 250, offsetX: 0, offsetY: 0});"
             "mraid.resize();");
    const auto pageLog = [&] { return evaluate(*adView, "log.join(' ')"); };
    ASSERT_TRUE(turnMainContextUntil([&] {
        environment.fastForwardBy(0.1);
        return pageLog() == "error:expand error:resize expanded";
    })) << pageLog();
    environment.fastForwardBy(1);
    const auto webApp = std::dynamic_pointer_cast<ZADSupplementalAdAppViewController>(
        root->presentedViewController());
    ASSERT_TRUE(webApp);
    EXPECT_EQ(webApp->presentedViewController(), nullptr);
    EXPECT_EQ(evaluate(*adView, "mraid.getState()"), "expanded");

    webApp->relinquishScreenWithCompletion(nullptr);
    ASSERT_TRUE(turnMainContextUntil([&] {
        environment.fastForwardBy(0.1);
        return pageLog() == "error:expand error:resize expanded default";
    })) << pageLog();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// The banner's page of a two-part expand closes the ad while its second page is up, as the
// second page's own close does: the second screen goes and the banner is back to "default".
TEST_F(MRAIDCreativeOnAdServer, ATwoPartExpandsBannerPageClosesItsSecondPage) {
    const auto webApp = openSecondPage("<p>second</p>");
    ASSERT_TRUE(webApp);
    ASSERT_TRUE(turnMainContextUntil([&] {
        environment.fastForwardBy(0.1);
        return evaluate(*adView, "mraid.getState()") == "expanded";
    }));
    evaluate(*adView, "mraid.close()");
    EXPECT_TRUE(turnMainContextUntil([&] {
        environment.fastForwardBy(0.1);
        return evaluate(*adView, "mraid.getState()") == "default";
    })) << evaluate(*adView, "mraid.getState()");
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(webApp->ownsItself());
}

// An expand to a second page that is no web page or no URL at all is refused, and one whose
// page cannot be reached or is answered with an HTTP error goes again: either way the banner's page
// hears an "expand" error and ends in "default" with nothing over the app, never on a blank screen.
TEST_F(MRAIDCreativeOnAdServer, AnExpandToAPageThatCannotShowTellsThePage) {
    ASSERT_TRUE(loadBanner());
    evaluate(*adView,
             "window.log = [];"
             "mraid.addEventListener('error', function (m, a) { log.push('error:' + a); });");
    const auto pageLog = [&] { return evaluate(*adView, "log.join(' ')"); };
    const struct {
        std::string URL;
        bool refused; // no screen ever goes up
    } cases[] = {
        {"file:///etc/hosts", true},
        {"javascript:void(0)", true},
        {"zmsg://mraid/close", true},
        {"data:text/html,<b>x</b>", true},
        {"http://exa mple.com/x", true},
        // A port the web engine blocks itself: no connection is tried, and the page asked
        // for never commits.
        {"http://127.0.0.1:1/second", false},
        // Nothing listens on the port: the load fails at once.
        {"http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/second", false},
        // The server has no such page: its answer is an error page.
        {server.baseURL() + "/creatives/no-such-page.html", false},
    };
    // Far below ZADSupplementalAdAppViewController::kPageLoadDeadline.
    constexpr double kAnimationsTime = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.URL);
        evaluate(*adView,
                 "log = []; mraid.expand(" + ZADJSONAdditions::zad_JSONStringLiteral(c.URL) + ");");
        bool screenWentUp = false;
        // The mock clock moves for the screen's animations (in, and out once the page heard
        // the error), never up to the second page's deadline while its load is under way:
        // the load's own outcome must take the screen down.
        double moved = 0;
        EXPECT_TRUE(turnMainContextUntil([&] {
            if (moved < kAnimationsTime || !pageLog().empty()) {
                environment.fastForwardBy(0.1);
                moved += 0.1;
            } else {
                environment.runUntilIdle();
            }
            screenWentUp = screenWentUp || root->presentedViewController() != nullptr;
            return pageLog() == "error:expand" && root->presentedViewController() == nullptr &&
                   evaluate(*adView, "mraid.getState()") == "default";
        })) << pageLog()
            << " " << evaluate(*adView, "mraid.getState()");
        if (c.refused) {
            EXPECT_FALSE(screenWentUp);
        }
    }
}

// A banner resizes, closes back to its place and resizes again: each time its state-change
// listener reads the new size, which it hears before the state.
TEST_F(MRAIDCreativeOnAdServer, AResizedBannersStateChangeListenerReadsItsNewSize) {
    ASSERT_TRUE(loadBanner());
    evaluate(*adView,
             "window.log = [];"
             "mraid.addEventListener('stateChange', function (s) {"
             "  var p = mraid.getCurrentPosition();"
             "  if (s === 'resized') { log.push(p.width + 'x' + p.height); } });"
             "mraid.addEventListener('error', function (m, a) { log.push('error:' + a); });");
    const auto pageLog = [&] { return evaluate(*adView, "log.join(' ')"); };
    const auto resize = [&](int width, int height) {
        evaluate(*adView, "mraid.setResizeProperties({width: " + std::to_string(width) +
                              ", height: " + std::to_string(height) +
                              ", offsetX: 0, offsetY: 100}); mraid.resize();");
    };
    const auto waitForLog = [&](const std::string& expected) {
        return turnMainContextUntil([&] {
            environment.fastForwardBy(0.1);
            return pageLog() == expected;
        });
    };
    resize(320, 250);
    ASSERT_TRUE(waitForLog("320x250")) << pageLog();
    evaluate(*adView, "mraid.close()");
    ASSERT_TRUE(turnMainContextUntil([&] {
        environment.fastForwardBy(0.1);
        return evaluate(*adView, "mraid.getState()") == "default";
    }));
    resize(300, 200);
    EXPECT_TRUE(waitForLog("320x250 300x200")) << pageLog();
    evaluate(*adView, "mraid.close()");
    environment.fastForwardBy(1);
}

// The app moves the banner where it stands (a scroll, a layout): its creative hears of it as a
// size change, the one event MRAID has for its place, and reads the new place.
TEST_F(MRAIDCreativeOnAdServer, ABannerMovedInItsWindowTellsItsCreative) {
    ASSERT_TRUE(loadBanner());
    evaluate(*adView, "window.heard = []; mraid.addEventListener('sizeChange', function (w, h) {"
                      "  var p = mraid.getCurrentPosition(); heard.push(p.y + ':' + w + 'x' + h);"
                      "});");
    adView->setFrame(CGRectMake(0, 300, 320, 50));
    EXPECT_TRUE(turnMainContextUntil([&] {
        environment.fastForwardBy(0.1);
        return evaluate(*adView, "heard.join(' ')") == "280:320x50";
    })) << evaluate(*adView, "heard.join(' ')");
}

// An app's screen over the banner hides it from its creative, and the screen's going shows
// it again, whichever screen of the ad's own came and went before: the creative reads it with
// isViewable() and hears each change. The engine's active view finds the banner covered.
TEST_F(MRAIDCreativeOnAdServer, TheAppCoveringTheBannerHidesItAfterTheAdsOwnScreensHaveGone) {
    const struct {
        const char* name;
        const char* open; // the creative's script that puts its screen up
        bool composer;    // the screen is a mail composer, which the user cancels
    } cases[] = {
        {"no screen of its own", nullptr, false},
        {"an expand", "mraid.expand()", false},
        {"a resize",
         "mraid.setResizeProperties({width: 320, height: 250, offsetX: 0, offsetY: 0});"
         "mraid.resize()",
         false},
        {"a mail composer", "location.href = 'mailto:someone@example.test'", true},
    };
    const auto host = std::make_shared<BannerHost>(slot);
    host->setFrame(adView->frame());
    adView->setFrame(host->bounds());
    root->view()->addSubview(host);
    host->addSubview(adView);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadSeenBanner());
        if (c.open) {
            // The user taps the ad: what it opens may follow (a composer needs the tap).
            adView->setTouched(true);
            evaluate(*adView, c.open);
            std::shared_ptr<MFMailComposeViewController> composer;
            ASSERT_TRUE(waitFor([&] {
                composer = std::dynamic_pointer_cast<MFMailComposeViewController>(
                    root->presentedViewController());
                return c.composer ? composer != nullptr : state() != "default";
            })) << state();
            environment.fastForwardBy(1);
            if (composer) {
                // The user takes the time the active view needs to find the banner covered.
                ASSERT_TRUE(waitFor([&] { return !slot->adViewEvents()->monitoredViewVisible(); }));
                ASSERT_TRUE(composer->mailComposeDelegate());
                composer->mailComposeDelegate()->mailComposeControllerDidFinishWithResultError(
                    *composer, MFMailComposeResult::Cancelled, nullptr);
            } else {
                evaluate(*adView, "mraid.close()");
            }
            ASSERT_TRUE(waitUntilBackIn(host)) << state();
        }
        evaluate(*adView, "heard = []");

        root->presentViewControllerAnimatedCompletion(UIViewController::init(), false, nullptr);
        EXPECT_TRUE(waitFor([&] { return heardViewability() == "false"; })) << heardViewability();
        EXPECT_EQ(evaluate(*adView, "mraid.isViewable()"), "false");
        root->dismissViewControllerAnimatedCompletion(false, nullptr);
        EXPECT_TRUE(waitFor([&] { return heardViewability() == "false true"; }))
            << heardViewability();
        EXPECT_EQ(evaluate(*adView, "mraid.isViewable()"), "true");
    }
}

// The banner stays in its window as the app hides it where it stands, once its own expand, its
// resize or its expand from its resized state has come and gone: the active view measures it
// again, and the creative hears within a second that it is no longer seen, and reads where a
// scroll has moved it.
TEST_F(MRAIDCreativeOnAdServer, ABannerHiddenInPlaceAfterItsOwnScreenHasGoneIsToldSo) {
    const char* const kResize =
        "mraid.setResizeProperties({width: 320, height: 250, offsetX: 0, offsetY: 0});"
        "mraid.resize()";
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> steps; // script, state it reaches
    } screens[] = {
        {"an expand", {{"mraid.expand()", "expanded"}}},
        {"a resize", {{kResize, "resized"}}},
        {"an expand from its resized state",
         {{kResize, "resized"}, {"mraid.expand()", "expanded"}}},
    };
    // The app's scrolling screen holds the banner's view at its top.
    const auto scroller = UIScrollView::initWithFrame(CGRectMake(0, 100, 375, 200));
    scroller->setClipsToBounds(true);
    scroller->setContentSize(CGSizeMake(375, 1000));
    root->view()->addSubview(scroller);
    const auto host = std::make_shared<BannerHost>(slot);
    host->setFrame(CGRectMake(0, 0, 320, 50));
    scroller->addSubview(host);
    adView->setFrame(host->bounds());
    host->addSubview(adView);
    std::shared_ptr<UIView> cover;
    const struct {
        const char* name;
        std::function<void()> hide;
        std::function<void()> undo;
        int y; // where the creative reads it, below the status bar
    } hidings[] = {
        {"its parent hidden", [&] { host->setHidden(true); }, [&] { host->setHidden(false); }, 80},
        {"scrolled away", [&] { scroller->setContentOffset(CGPointMake(0, 400)); },
         [&] { scroller->setContentOffset(CGPointZero); }, -320},
        {"covered by a view of the app",
         [&] {
             cover = UIView::initWithFrame(CGRectMake(0, 50, 375, 300));
             cover->setBackgroundColor(UIColor::whiteColor());
             root->view()->addSubview(cover);
         },
         [&] { cover->removeFromSuperview(); }, 80},
    };
    for (const auto& screen : screens) {
        for (const auto& hiding : hidings) {
            SCOPED_TRACE(std::string(screen.name) + ", then " + hiding.name);
            ASSERT_TRUE(loadSeenBanner());
            evaluate(*adView, "heard = []");
            for (const auto& [script, reached] : screen.steps) {
                evaluate(*adView, script);
                ASSERT_TRUE(waitFor([&, &reached = reached] { return state() == reached; }))
                    << state();
                environment.fastForwardBy(1);
            }
            // Seen all the while it is up.
            EXPECT_EQ(evaluate(*adView, "mraid.isViewable()"), "true") << heardViewability();
            evaluate(*adView, "mraid.close()");
            ASSERT_TRUE(waitUntilBackIn(host)) << state();
            environment.fastForwardBy(1);
            // Seen as it comes back into its place too: no "hidden" then "seen" at the close.
            EXPECT_EQ(heardViewability(), "");
            evaluate(*adView, "heard = []");

            hiding.hide();
            // A second of the clock for the active view's samples, then the engine's own time
            // for its pages to pass the verdict on.
            double moved = 0;
            EXPECT_TRUE(turnMainContextUntil([&] {
                if (moved < 1) {
                    environment.fastForwardBy(0.1);
                    moved += 0.1;
                } else {
                    environment.runUntilIdle();
                }
                return heardViewability() == "false";
            })) << heardViewability();
            EXPECT_EQ(evaluate(*adView, "mraid.isViewable()"), "false");
            EXPECT_EQ(evaluate(*adView, "mraid.getCurrentPosition().y"), std::to_string(hiding.y));
            hiding.undo();
            EXPECT_TRUE(waitFor([&] { return heardViewability() == "false true"; }))
                << heardViewability();
        }
    }
}

// A creative opens a link that is no web page through the public interface: the call asks
// the user first, the text and mail links fill their composers, and the store link shows its
// product's sheet, each as the same link in the page would; the user then takes each down.
TEST_F(MRAIDCreativeOnAdServer, OpenTakesCallTextMailAndStoreLinksWhereTheirKindGoes) {
    LoopbackServer store;
    store.server().Get("/lookup", [](const httplib::Request& request, httplib::Response& response) {
        const std::string id = request.get_param_value("id");
        response.set_content(R"({"results":[{"trackId":")" + id + R"(","trackName":"App )" + id +
                                 R"("}]})",
                             "application/json");
    });
    ASSERT_TRUE(store.start());
    SKProductsRequest::setStoreURL(store.url(""));
    ASSERT_TRUE(loadBanner());
    // What the creative may offer, it can open.
    EXPECT_EQ(evaluate(*adView, "mraid.supports('tel') + ' ' + mraid.supports('sms')"),
              "true true");

    const auto alert = [&]() -> std::shared_ptr<UIAlertView> {
        for (const auto& view : window->subviews()) {
            if (auto shown = std::dynamic_pointer_cast<UIAlertView>(view)) {
                return shown;
            }
        }
        return nullptr;
    };
    const auto presented = [&] { return root->presentedViewController(); };
    const size_t openedBefore = UIApplication::sharedApplication()->openedURLs().size();
    const struct {
        const char* link;
        const char* expected;
        // What shows, in words, or "" while nothing has; and how the user takes it down.
        std::function<std::string()> shown;
        std::function<void()> takeDown;
    } cases[] = {
        {"tel:5551234", "alert 5551234 Call",
         [&] {
             auto shown = alert();
             return shown ? "alert " + shown->message() + " " + shown->buttonTitleAtIndex(1)
                          : std::string();
         },
         [&] { ASSERT_TRUE(alert()->tapButtonWithTitle("Cancel")); }},
        {"sms:5551234,5556789?body=Hi", "text to 5551234 and 5556789",
         [&] {
             auto composer = std::dynamic_pointer_cast<MFMessageComposeViewController>(presented());
             return composer ? "text to " + composer->recipients().at(0) + " and " +
                                   composer->recipients().at(1)
                             : std::string();
         },
         [&] {
             auto composer = std::dynamic_pointer_cast<MFMessageComposeViewController>(presented());
             composer->messageComposeDelegate()->messageComposeViewControllerDidFinishWithResult(
                 *composer, MessageComposeResult::Cancelled);
         }},
        {"mailto:someone@example.test?subject=Hello", "mail to someone@example.test: Hello",
         [&] {
             auto composer = std::dynamic_pointer_cast<MFMailComposeViewController>(presented());
             return composer
                        ? "mail to " + composer->toRecipients().at(0) + ": " + composer->subject()
                        : std::string();
         },
         [&] {
             auto composer = std::dynamic_pointer_cast<MFMailComposeViewController>(presented());
             composer->mailComposeDelegate()->mailComposeControllerDidFinishWithResultError(
                 *composer, MFMailComposeResult::Cancelled, nullptr);
         }},
        {"itms-apps://apps.store.example/app/id42", "store sheet of App 42",
         [&] {
             auto sheet = std::dynamic_pointer_cast<SKStoreProductViewController>(presented());
             return sheet && sheet->product() ? "store sheet of " + sheet->product()->name
                                              : std::string();
         },
         [&] {
             auto sheet = std::dynamic_pointer_cast<SKStoreProductViewController>(presented());
             sheet->delegate()->productViewControllerDidFinish(*sheet);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // Each from the user's tap on the ad: a page asks nothing of them without one.
        adView->setTouched(true);
        evaluate(*adView, std::string("mraid.open('") + c.link + "')");
        std::string shown;
        EXPECT_TRUE(turnMainContextUntil([&] {
            environment.fastForwardBy(0.1);
            shown = c.shown();
            return !shown.empty();
        }));
        EXPECT_EQ(shown, c.expected);
        if (shown.empty()) {
            continue;
        }
        c.takeDown();
        EXPECT_TRUE(turnMainContextUntil([&] {
            environment.fastForwardBy(0.1);
            return !presented() && !alert();
        }));
    }
    // Nothing left the app: the call was not confirmed, the sheet loaded.
    EXPECT_EQ(UIApplication::sharedApplication()->openedURLs().size(), openedBefore);
}

// A creative written from the public interface: mraid.open with no tap asks the user nothing
// and the creative hears an error; a link no application opens is an error too; a deeplink+
// link opens the app it names (here its fallback page), as the same link tapped would.
TEST_F(MRAIDCreativeOnAdServer, OpenWithoutATapOrToNoApplicationIsAnErrorAndDeeplinksGoThrough) {
    ASSERT_TRUE(loadBanner());
    evaluate(*adView, "window.errors = []; mraid.addEventListener('error', "
                      "function (message, action) { errors.push(action); });");
    const auto errors = [&] { return evaluate(*adView, "errors.join(' ')"); };
    const auto opened = [] { return UIApplication::sharedApplication()->openedURLs(); };
    const size_t openedBefore = opened().size();

    evaluate(*adView, "mraid.open('mailto:someone@example.test')");
    EXPECT_TRUE(waitFor([&] { return errors() == "open"; })) << errors();
    environment.fastForwardBy(1);
    EXPECT_FALSE(root->presentedViewController());

    for (const char* link : {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,hi"}) {
        SCOPED_TRACE(link);
        adView->setTouched(true);
        evaluate(*adView, "errors = []; mraid.open('" + std::string(link) + "')");
        EXPECT_TRUE(waitFor([&] { return errors() == "open"; })) << errors();
    }

    adView->setTouched(true);
    evaluate(*adView, "mraid.open('deeplink+://navigate?primaryUrl=shop%3A%2F%2Fitem"
                      "&fallbackUrl=https%3A%2F%2Fshop.example.test%2Fitem')");
    EXPECT_TRUE(waitFor([&] { return opened().size() > openedBefore; }));
    EXPECT_EQ(opened().back(), "https://shop.example.test/item");
}

} // namespace
