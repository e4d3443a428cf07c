/*
 * Sets up the engine and runs its early activities. setUp registers each layer's classes, installs
 * the core page maker, and hands runEarlyActivities to ZADApplication, which calls it later with
 * the application. runEarlyActivities starts shared pieces one after another, records an "ad
 * start" event before each, and skips the optional ones when their checks say no.
 */
#include "ads/engine/public/ZADEngine.h"

#include "ads/adapters/ZADAdaptersClasses.h"
#include "ads/core/ZADCoreClasses.h"
#include "ads/core/ZADMRAIDInterceptor.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/ZADTokenDispenser.h"
#include "ads/formats/ZADFormatsClasses.h"
#include "ads/formats/pool/ZADInterstitialCache.h"
#include "ads/mediation/ZADMediationClasses.h"
#include "ads/render/ZADRenderClasses.h"
#include "ads/render/corepage/ZADSDKCoreWebView.h"
#include "ads/render/purchases/ZADInAppPurchaseTransactionReporter.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADCrashReporter.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADPinger.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSUserDefaults.h"

void ZADEngine::setUp() {
    registerAdsCoreClasses();
    registerAdsRenderClasses();
    ZADSDKCoreController::installCorePageMaker(&ZADSDKCoreWebView::init);
    registerAdsMediationClasses();
    registerAdsFormatsClasses();
    registerAdsAdaptersClasses();
    // Only installs the function here; ZADApplication decides when it runs.
    ZADApplication::setEarlyActivities(&ZADEngine::runEarlyActivities);
}

void ZADEngine::runEarlyActivities(ZADApplication& application) {
    // The event is recorded before its step runs, so the last "ad start" line in the log names the
    // step in progress.
    const auto start = [](const char* activity) { EventLog::record("ad start", activity); };
    start("device facts");
    ZADDevice::sharedInstance()->cacheStaticParameters();
    start("rich-media interceptor");
    ZADMRAIDInterceptor::initialize();
    // The interceptor is initialized before it is allowed.
    ZADMRAIDInterceptor::allow();
    start("signed-in tokens");
    // Only the shared instance is obtained; making it is what starts the dispenser.
    ZADTokenDispenser::sharedInstance();
    start("ping retries");
    ZADPinger::sharedInstance()->start();
    if (auto reporter = ZADInAppPurchaseTransactionReporter::sharedInstance();
        reporter->shouldBeEnabled()) {
        start("purchase reporting");
        reporter->enableReporting();
    }
    // The application may have turned crash reporting off before this start.
    if (auto reporter = ZADCrashReporter::sharedInstance(); !reporter->wasDisabled()) {
        start("crash reporting");
        reporter->setReportingEnabled(true);
    }
    if (NSUserDefaults::standardUserDefaults()->boolForKey("/zivido/ads/content_url_enabled")) {
        start("content hashing");
        application.startContentHashing();
    }
    if (ZADInterstitialCache::enabled()) {
        start("interstitial pool");
        // Rebuilding the saved requests' pools reads the settings: off the main thread.
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                       [] { ZADInterstitialCache::sharedInstance(); });
    }
    start("foreground ping");
    application.willEnterForeground();
}
