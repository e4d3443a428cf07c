// The core controller's page for tests of slots: an active application whose web views
// are played by the scripted engine, and the controller's page, which never loads unless a
// test says so. Ending it lets the controller and its web view go, so a test ends with it.
#pragma once

#include "ads/core/ZADSDKCoreController.h"
#include "ads/render/corepage/ZADSDKCoreWebView.h"
#include "platform/foundation/NSURLError.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <memory>

class ScriptedCorePage {
public:
    // Null when the controller made no web view.
    static FakeWebViewEngine* open() {
        FakeWebViewEngine::install();
        UIApplication::sharedApplication()->launch(std::make_shared<ActiveApplication>());
        ZADSDKCoreController::sharedInstance();
        return FakeWebViewEngine::latest();
    }

    static void end(FakeWebViewEngine& page, TaskEnvironment& environment) {
        environment.runUntilIdle();
        page.failLoad(NSURLErrorWithCode(NSURLErrorCannotConnectToHost,
                                         ZADSDKCoreWebView::SDKCoreURLString()));
        environment.runUntilIdle();
    }

private:
    class ActiveApplication : public UIApplicationDelegate {};
};
