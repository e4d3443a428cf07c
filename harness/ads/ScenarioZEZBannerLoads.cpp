/*
 * Starts ZEZ banner loads and acts as the delegate of every banner it starts. It tracks each load
 * as running until a received ad, a failure or a custom-rendered ad ends it. One shared instance
 * is made on first use and held in a function-local static; a process reset drops it, and with it
 * the banners it kept. banners_ holds every banner for the run, while running_ lists raw pointers
 * to those not yet ended, which checkEveryLoadEnded reports. App events are counted per banner in
 * appEventLines_ to cap what reaches the event log.
 */
#include "harness/ads/ScenarioZEZBannerLoads.h"

#include "ads/core/public/ZEZRequest.h"
#include "ads/formats/public/ZEZBannerView.h"
#include "ads/formats/public/ZEZCustomRenderedAd.h"
#include "harness/ads/HarnessAdsResetStage.h"
#include "harness/ads/ScenarioAdLoads.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>

namespace {
std::shared_ptr<ScenarioZEZBannerLoads>& installedZEZLoads() {
    static std::shared_ptr<ScenarioZEZBannerLoads> loads;
    return loads;
}

// An app event's name and info are the ad page's: the account takes each on one line and
// cut short, and only so many of one banner's events.
constexpr size_t kAppEventTextLimit = 200;
// A banner's counter can reach one past this limit: that one extra event writes the dropped-events
// line, and later ones write nothing.
constexpr int kAppEventLinesPerBanner = 20;

const ProcessResets::Registration
    kScenarioZEZBannerLoadsReset(kHarnessAdsResetStage, &ScenarioZEZBannerLoads::resetForTesting);
} // namespace

std::shared_ptr<ScenarioZEZBannerLoads> ScenarioZEZBannerLoads::sharedInstance() {
    auto& loads = installedZEZLoads();
    if (!loads) {
        loads = make<ScenarioZEZBannerLoads>();
    }
    return loads;
}

void ScenarioZEZBannerLoads::resetForTesting() {
    installedZEZLoads().reset();
}

void ScenarioZEZBannerLoads::startLoad(const std::vector<CGSize>& sizes,
                                       const std::string& adUnit) {
    std::vector<ZADAdSize> adSizes;
    for (const CGSize& size : sizes) {
        adSizes.push_back(ZADAdSizeMakeFromSize(size));
    }
    // front() relies on `sizes` not being empty; the banner starts at the first size and offers
    // all of them.
    auto banner = ZEZBannerView::initWithAdSize(adSizes.front());
    std::vector<const ZADAdSize*> valid;
    for (const ZADAdSize& size : adSizes) {
        valid.push_back(&size);
    }
    // The valid-size list ends with a null entry, and its pointers point into the local adSizes.
    valid.push_back(nullptr);
    banner->setValidAdSizesWithSizes(valid);
    banner->setAdUnitID(adUnit);
    const auto window = UIApplication::sharedApplication()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    // With no key window or no root, a new view controller that nothing presents serves as the
    // root.
    banner->setRootViewController(root ? root : UIViewController::init());
    const auto self = this->self<ScenarioZEZBannerLoads>();
    banner->setDelegate(std::static_pointer_cast<ZADBannerViewDelegate>(self));
    banner->setAppEventDelegate(std::static_pointer_cast<ZADAppEventDelegate>(self));
    banner->setCustomRenderedBannerViewDelegate(
        std::static_pointer_cast<ZEZCustomRenderedBannerViewDelegate>(self));
    banners_.push_back(banner);
    // Recorded as running before loadRequest, so a callback that arrives during the call still
    // finds the banner.
    running_.push_back(banner.get());
    banner->loadRequest(ZEZRequest::request());
}

ErrorOr<void> ScenarioZEZBannerLoads::checkEveryLoadEnded() const {
    if (running_.empty()) {
        return {};
    }
    std::string loads;
    for (const ZADBannerView* banner : running_) {
        loads += (loads.empty() ? "" : ", ") + banner->adUnitID() + " (zez-banner)";
    }
    return makeError(ScenarioAdLoadsErrorDomain, 1, "ad loads that have not ended: " + loads);
}

void ScenarioZEZBannerLoads::loadEnded(const ZADBannerView& banner) {
    // Removes every matching pointer, so a second end for the same banner changes nothing.
    std::erase(running_, &banner);
}

void ScenarioZEZBannerLoads::adViewDidReceiveAd(ZADBannerView& banner) {
    loadEnded(banner);
}

void ScenarioZEZBannerLoads::adViewDidFailToReceiveAdWithError(ZADBannerView& banner,
                                                               const std::shared_ptr<NSError>&) {
    loadEnded(banner);
}

void ScenarioZEZBannerLoads::adViewDidReceiveAppEventWithInfo(
    ZEZBannerView& banner, const std::string& name, const std::optional<std::string>& info) {
    // operator[] starts a banner not seen before at zero.
    int& lines = appEventLines_[&banner];
    if (lines > kAppEventLinesPerBanner) {
        return;
    }
    // With the limit of 20, events 1 to 20 are logged, event 21 raises the count to 21 and logs
    // the notice, and from event 22 on the check above returns at once.
    if (++lines > kAppEventLinesPerBanner) {
        EventLog::record("ad", "app events " + banner.adUnitID() + ": more than " +
                                   std::to_string(kAppEventLinesPerBanner) +
                                   ", the rest are dropped");
        return;
    }
    EventLog::record(
        "ad", "app event " + banner.adUnitID() + ": " + NSLogOneLine(name, kAppEventTextLimit) +
                  (info ? " " + NSLogOneLine(*info, kAppEventTextLimit) : std::string()));
}

void ScenarioZEZBannerLoads::bannerViewDidReceiveCustomRenderedAd(
    ZEZBannerView& banner, const std::shared_ptr<ZEZCustomRenderedAd>& ad) {
    // Rendered as an application would, into a view of the banner's size; that ends the
    // load, and the impression is the application's to count.
    ad->finishedRenderingAdView(UIView::initWithFrame(banner.bounds()));
    ad->recordImpression();
    EventLog::record("ad", "custom-rendered " + banner.adUnitID() + ": " +
                               std::to_string(ad->adHTML().size()) + " characters from " +
                               (ad->adBaseURL() ? ad->adBaseURL()->absoluteString() : "nowhere"));
    // A custom-rendered ad ends the load here, without adViewDidReceiveAd being needed to take the
    // banner out of running_.
    loadEnded(banner);
}
