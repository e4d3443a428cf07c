// An MRAID creative of our ad server's inventory on the real engine, in a slot's own ad
// view: its "mraid.js" is answered with the engine's banner script, the creative hears
// ready, a tap expands it to the full screen (the state goes to "expanded"), and its own
// close brings it back into its banner's place (the state goes to "default").
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/ZADMRAIDInterceptor.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADAdSize.h"
#include "ads/core/slot/ZADSlotMRAIDBridge.h"
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/screens/ZADExpandedAdAppViewController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/FullScreenStage.h"
#include "tests/support/ads/render/RenderedSlot.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gtest/gtest.h>

namespace {

TEST(MRAIDCreativeOnAdServer, AnExpandableBannerExpandsAndClosesBackToItsPlace) {
    TaskEnvironment environment;
    RunningAdServer server;
    ASSERT_EQ(server.error(), "");
    ZADAdServer::setBaseURL(server.baseURL());
    ZADMRAIDInterceptor::initialize();
    UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
    auto window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    auto root = UIViewController::init();
    window->setRootViewController(root);
    window->makeKeyAndVisible();

    auto slot = RenderedSlot::make();
    slot->setAdTypeAndReloadRequest(ZADAdType::bannerAdTypeForSize(kZADAdSizeBanner), false);
    auto adView = ZADSlotRendering::adView(*slot->adViewEvents());
    adView->setFrame(CGRectMake(0, 100, 320, 50));
    adView->setViewController(root);
    root->view()->addSubview(adView);

    const std::string adPath = "/ads?slotname=mraid-expandable&format=320x50_mb";
    auto answer = server.client().Get(adPath);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    slot->loadRequest(FullScreenStage::readyAdRequest(
        {{"ad_html", PlistValue(answer->body)},
         {"ad_base_url", PlistValue(server.baseURL() + adPath)}}));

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
    EXPECT_TRUE(std::dynamic_pointer_cast<ZADExpandedAdAppViewController>(adView->viewController()));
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

} // namespace
