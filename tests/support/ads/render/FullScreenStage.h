// A stage for the engine's full-screen screens: an active application with a key window
// whose root screen presents them, a slot whose screen events are written down with the
// process's full-screen notifications, in one list.
#pragma once

#include "ads/core/ZADSlot.h"
#include "ads/core/ZADSlotAdEventDelegate.h"
#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/opener/ZADOpener.h"
#include "ads/render/screens/ZADExpandedAdAppViewController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIInterfaceOrientation.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/RenderedSlot.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <memory>
#include <string>
#include <vector>

class FullScreenStage : public ZADSlotAdEventDelegate {
public:
    FullScreenStage() {
        FakeWebViewEngine::install();
        UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
        window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
        root = UIViewController::init();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        slot = RenderedSlot::make();
        adPage = FakeWebViewEngine::latest();
        auto center = NSNotificationCenter::defaultCenter();
        for (const char* name : {kAdModalViewControllerWillPresentFullScreen,
                                 kAdModalViewControllerDidDismissFullScreen}) {
            tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr,
                [this, name](const NSNotification&) { heard.push_back(name); }));
        }
    }
    ~FullScreenStage() override {
        for (const auto& token : tokens) {
            NSNotificationCenter::defaultCenter()->removeObserver(token);
        }
    }
    // The slot's owner is the test, which holds this stage.
    void listenToSlot(const std::shared_ptr<FullScreenStage>& self) {
        slot->setAdEventDelegate(self);
    }

    // A request carrying a ready ad of `adRecord`'s keys, its page and base filled in: a
    // slot loads it without asking a server.
    static std::shared_ptr<ZADRequest> readyAdRequest(PlistValue::Dictionary adRecord = {}) {
        adRecord.emplace("ad_html", PlistValue("<p>ad</p>"));
        adRecord.emplace("ad_base_url", PlistValue("https://ads.test/"));
        auto extras = ZADExtras::init();
        extras->setAdditionalParameters(
            PlistValue::Dictionary{{"_ad", PlistValue(std::move(adRecord))}});
        auto request = ZADRequest::request();
        request->registerAdNetworkExtras(extras);
        return request;
    }
    // The slot loads a ready interstitial page and takes it as its ad.
    void loadReadyAd(TaskEnvironment& environment) {
        slot->loadRequest(readyAdRequest());
        environment.runUntilIdle();
        adPage->finishLoad();
        environment.runUntilIdle();
    }

    // A banner framed in `place` on the root screen, its page loaded, the root screen its
    // view controller: as an application shows one, ready to expand.
    void showBanner(const std::shared_ptr<ZADAdView>& banner, const std::shared_ptr<UIView>& place,
                    TaskEnvironment& environment) {
        banner->setFrame(CGRectMake(20, 600, 320, 50));
        place->addSubview(banner);
        root->view()->addSubview(place);
        banner->loadHTMLStringBaseURL("<p>ad</p>", NSURL::URLWithString("https://ads.test/"));
        environment.runUntilIdle();
        adPage->finishLoad();
        environment.runUntilIdle();
        banner->setViewController(root);
    }

    // The page asks `opener` to expand; the screen that shows it, once up (null when none
    // came).
    std::shared_ptr<ZADExpandedAdAppViewController> expand(ZADOpener& opener,
                                                           TaskEnvironment& environment) {
        opener.expandToWebAppWithSupportedOrientationsUsingCustomClose(
            UIInterfaceOrientationMaskAll, false);
        auto expanded = std::dynamic_pointer_cast<ZADExpandedAdAppViewController>(
            root->presentedViewController());
        environment.fastForwardBy(1);
        return expanded;
    }

    // The application comes back to the foreground; whether `screen` is still up then.
    bool stillUpAfterComingBack(TaskEnvironment& environment,
                                const std::shared_ptr<UIViewController>& screen) const {
        NSNotificationCenter::defaultCenter()->postNotificationNameObject(
            UIApplicationWillEnterForegroundNotification, nullptr);
        environment.fastForwardBy(1);
        return root->presentedViewController() == screen;
    }

    void slotWillPresentScreen(ZADSlotControl&) override { heard.push_back("will present"); }
    void slotWillDismissScreen(ZADSlotControl&) override { heard.push_back("will dismiss"); }
    void slotDidDismissScreen(ZADSlotControl&) override { heard.push_back("did dismiss"); }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
    std::shared_ptr<ZADSlot> slot;
    FakeWebViewEngine* adPage = nullptr;
    std::vector<std::string> heard;
    std::vector<std::shared_ptr<NSObject>> tokens;
};
