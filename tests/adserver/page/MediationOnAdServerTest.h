// A mediated banner against our own ad server on the real engine: mediation and the built-in
// adapters registered as the engine's set-up registers them (again harmless), the engine
// pointed at the server, and an application window whose root holds the banner.
#pragma once

#include "ads/adapters/ZADAdaptersClasses.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/mediation/ZADMediationClasses.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/formats/RecordingBannerDelegate.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class MediationOnAdServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(server.error(), "");
        registerAdsMediationClasses();
        registerAdsAdaptersClasses();
        ZADAdServer::setBaseURL(server.baseURL());
        UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
        window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
        root = UIViewController::init();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    // A banner of the unit on the root's view, asked for an ad; `delegate` hears it.
    void startBanner(const std::string& unit) {
        banner = ZADBannerView::initWithAdSize(kZADAdSizeBanner);
        banner->setDelegate(delegate);
        banner->setAdUnitID(unit);
        banner->setRootViewController(root);
        root->view()->addSubview(banner);
        banner->loadRequest(ZADRequest::request());
    }

    // Whether the server has had (or soon has) a request of the path with that value.
    bool serverHad(const std::string& path, const std::string& name, const std::string& value) {
        return turnMainContextUntil([&] { return server.hadRequest(path, name, value); });
    }

    TaskEnvironment environment;
    TestHome home;
    RunningAdServer server;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
    std::shared_ptr<ZADBannerView> banner;
    std::shared_ptr<RecordingBannerDelegate> delegate = std::make_shared<RecordingBannerDelegate>();
};
