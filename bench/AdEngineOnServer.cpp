/*
 * The constructor stops at the first missing piece, recording why in failure_: first the server,
 * then the display. Only when both exist does it touch the main run loop, set up the engine,
 * launch the application and point the engine at the server's base URL.
 */
#include "AdEngineOnServer.h"

#include "BundledAdServer.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/engine/public/ZADEngine.h"
#include "platform/base/NSRunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"

namespace {
class ActiveApplication : public UIApplicationDelegate {};
} // namespace

AdEngineOnServer::AdEngineOnServer(benchmark::State& state) : server_(bundledAdServer(state)) {
    if (!server_) {
        failure_ = "our ad server does not run";
        return;
    }
    if (!display_.view()) {
        failure_ = "no display for WebKit";
        return;
    }
    NSRunLoop::mainRunLoop();
    ZADEngine::setUp();
    UIApplication::sharedApplication()->launch(std::make_shared<ActiveApplication>());
    ZADAdServer::setBaseURL(server_->baseURL());
}
