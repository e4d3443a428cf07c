/*
 * Records a slot's impressions and clicks and forwards its ad's screen events to the owner's
 * delegates. Every method first resolves the context weakly through whileSlotLives, and does
 * nothing or returns early once the slot is gone. For a banner, startImpressionMonitoring attaches
 * an impression monitor to the ad view. The monitor's callback leads to didMakeAdImpression, which
 * logs, counts and pings the impression and then starts active view reporting. Click methods write
 * into the ad's statistics and the application's counters. isZividoAdURL matches a URL's host
 * against the ad server's domains, taken from the settings or the built-in list.
 */
#include "ads/core/slot/ZADSlotTracking.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/base/ZADAbsoluteTime.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/ZADSlotAdEventDelegate.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/slot/ZADSlotActiveView.h"
#include "ads/core/slot/ZADSlotContext.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADImpressionMonitor.h"
#include "ads/signals/ZADStatisticDictionary.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"

#include <strings.h>

#include <algorithm>
#include <utility>

namespace {
// Where the server may name the domains of its click URLs.
constexpr const char* kAdServerDomainsKey = "/zivido/ads/as_domains";

// The domains the ad server answers on when the server names none: the one this engine is
// set to, and our own.
std::vector<std::string> builtInAdServerDomains() {
    // The fixed domain is always present. The base URL's host is added only when that URL parses
    // and has a non-empty host.
    std::vector<std::string> domains{"mixphotos.example"};
    if (auto server = NSURL::URLWithString(ZADAdServer::baseURL());
        server && !server->host().empty()) {
        domains.push_back(server->host());
    }
    return domains;
}

// Whether the host is the domain or lies under it: whole labels only, so that
// "evil-zivido.test" is not taken for "zivido.test".
bool hostIsInDomain(const std::string& host, std::string domain) {
    // Entries from the setting may carry spaces and a leading dot. For example, " .zivido.test" is
    // reduced to "zivido.test" before matching.
    domain = NSString::stringByTrimmingWhitespaceAndNewlines(domain);
    if (domain.starts_with(".")) {
        domain.erase(0, 1);
    }
    // The suffix compare is case-insensitive. An empty domain is rejected, because every host
    // would otherwise end with it.
    if (domain.empty() || host.size() < domain.size() ||
        strcasecmp(host.c_str() + host.size() - domain.size(), domain.c_str()) != 0) {
        return false;
    }
    // For example, "a.zivido.test" against "zivido.test" leaves "a." in front of the suffix, so
    // the byte before it is '.' and the host matches. An identical host also matches.
    return host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.';
}
} // namespace

std::shared_ptr<ZADSlotTracking>
ZADSlotTracking::initWithContext(const std::shared_ptr<ZADSlotContext>& context) {
    auto tracking = make<ZADSlotTracking>();
    tracking->context_ = context;
    return tracking;
}

// Impressions.

void ZADSlotTracking::startImpressionMonitoring() {
    auto context = ZADSlotContext::whileSlotLives(context_);
    // An interstitial's impression is its presentation.
    if (!context || context->adType->isInterstitial() || !context->ad) {
        return;
    }
    // The replaced monitor's delegate is cleared first, so it no longer reports here.
    if (impressionMonitor_) {
        impressionMonitor_->setDelegate({});
    }
    // The sampling interval is passed as a closure. The monitor reads the core controller's
    // current value whenever it calls it, not the value at creation.
    impressionMonitor_ = ZADImpressionMonitor::initWithViewImpressionDefinition(
        context->adView ? context->adView->view() : nullptr, context->ad->impressionDefinition(),
        [] { return ZADSDKCoreController::sharedInstance()->activeViewSamplingInterval(); });
    impressionMonitor_->setDelegate(
        std::static_pointer_cast<ZADImpressionMonitorDelegate>(self<ZADSlotTracking>()));
    impressionMonitor_->startMonitoring();
}

void ZADSlotTracking::impressionMonitorDidMonitorImpression(ZADImpressionMonitor& monitor) {
    // Reports from any monitor other than the current one are ignored.
    if (&monitor != impressionMonitor_.get()) {
        return;
    }
    // The monitor is dropped and detached before handling, so each monitor yields at most one
    // impression here.
    auto done = std::exchange(impressionMonitor_, nullptr);
    done->setDelegate({});
    // Only the displayed definition logs the extra "seen on screen" line. Every definition then
    // goes on to count the impression.
    if (done->impressionDefinition() == ZADImpressionMonitor::kDisplayedDefinition) {
        if (auto context = ZADSlotContext::whileSlotLives(context_);
            context && context->eventLines.impression) {
            EventLog::record("ad", "seen on screen " + context->adUnitID + " " +
                                       context->adTypeLogName());
        }
    }
    didMakeAdImpression();
}

void ZADSlotTracking::didMakeAdImpression() {
    auto context = ZADSlotContext::whileSlotLives(context_);
    if (!context) {
        return;
    }
    if (context->eventLines.impression) {
        EventLog::record("ad", "impression " + context->adUnitID + " " + context->adTypeLogName());
    }
    // "pimp" is incremented without notifying the statistics' delegate. Impression URLs are pinged
    // only if there is an ad.
    ZADApplication::sharedInstance()->statistics()->incrementNumberForKeyShouldNotifyDelegate(
        "pimp", false);
    if (const auto& ad = context->ad) {
        ad->pingImpressionURLs();
    }
    // Once set, this flag is never cleared anywhere in this file.
    viewHasMadeImpression_ = true;
    context->activeView->startActiveViewReportingIfEnabled();
}

void ZADSlotTracking::pingManualTrackingURLs() {
    auto context = ZADSlotContext::whileSlotLives(context_);
    if (context && context->ad) {
        context->ad->pingManualImpressionURLs();
    }
}

// Clicks.

void ZADSlotTracking::pingClickURLs() {
    auto context = ZADSlotContext::whileSlotLives(context_);
    if (!context) {
        return;
    }
    // The slot delegate is told of the click even when there is no ad to ping.
    if (const auto& ad = context->ad) {
        ad->pingClickURLs();
    }
    auto slot = context->slot.lock();
    if (auto delegate = context->slotDelegate.lock(); delegate && slot) {
        delegate->slotDidReceiveAdClick(*slot);
    }
}

void ZADSlotTracking::adWasClicked() {
    auto context = ZADSlotContext::whileSlotLives(context_);
    if (!context) {
        return;
    }
    // The application's total click count rises even with no ad. The per-ad statistics below need
    // one.
    ZADApplication::sharedInstance()->incrementTotalAdClickCount();
    const auto& ad = context->ad;
    if (!ad) {
        return;
    }
    const auto& statistics = ad->statistics();
    // "tclickcurr" takes the monotonic clock in milliseconds. "pcc" is incremented with its
    // delegate notified.
    statistics->setObjectForKeyedSubscript(
        PlistValue(static_cast<long long>(ZADMonotonicTimeInMilliseconds())), "tclickcurr");
    statistics->incrementNumberForKeyShouldNotifyDelegate("pcc", true);
}

void ZADSlotTracking::willLeaveAppDueToClick() {
    auto context = ZADSlotContext::whileSlotLives(context_);
    if (context && context->ad) {
        context->ad->statistics()->setObjectForKeyedSubscript(PlistValue(true), "pclb");
    }
}

std::shared_ptr<NSURL> ZADSlotTracking::gestureClickURLWithURL(const std::shared_ptr<NSURL>& URL) {
    // Null URLs, notification URLs and about:blank come back unchanged, and nothing is written to
    // the statistics.
    if (!URL || ZADNSURLUtilities::zad_isNotificationURL(*URL) ||
        URL->absoluteString() == "about:blank") {
        return URL;
    }
    auto context = ZADSlotContext::whileSlotLives(context_);
    // An impression ticket is stored as "pit" in the ad's statistics. The URL returned is always
    // the one passed in.
    if (auto ticket = ZADNSURLUtilities::zad_impressionTicket(*URL);
        ticket && context && context->ad) {
        context->ad->statistics()->setObjectForKeyedSubscript(PlistValue(*ticket), "pit");
    }
    // No click signal is added to the ad server's click URLs: this engine gathers none.
    return URL;
}

bool ZADSlotTracking::isZividoAdURL(const NSURL& URL) {
    std::vector<std::string> domains;
    const std::string named =
        NSUserDefaults::standardUserDefaults()->stringForKey(kAdServerDomainsKey);
    if (!named.empty()) {
        // The setting holds a comma-separated list of domains. Blank entries are tolerated here.
        domains = NSString::componentsSeparatedByString(named, ",");
    }
    // The built-in domains are used when the setting is unset or every entry is blank. For
    // example, " , " splits into two blank entries, so the fallback applies.
    if (std::none_of(domains.begin(), domains.end(), [](const auto& domain) {
            return !NSString::stringByTrimmingWhitespaceAndNewlines(domain).empty();
        })) {
        domains = builtInAdServerDomains();
    }
    return std::any_of(domains.begin(), domains.end(),
                       [&](const auto& domain) { return hostIsInDomain(URL.host(), domain); });
}

// The ad's screens.

void ZADSlotTracking::adWillLeaveApplication() {
    auto context = ZADSlotContext::whileSlotLives(context_);
    if (!context) {
        return;
    }
    // The application gets null statistics when the slot has no ad.
    ZADApplication::sharedInstance()->willLeaveApplicationDueToClickOnAd(
        context->ad ? context->ad->statistics() : nullptr);
    auto slot = context->slot.lock();
    if (auto delegate = context->adEventDelegate.lock(); delegate && slot) {
        delegate->slotWillLeaveApplication(*slot);
    }
}

void ZADSlotTracking::adWillPresentScreen() {
    auto context = ZADSlotContext::whileSlotLives(context_);
    auto slot = context ? context->slot.lock() : nullptr;
    // Screen events are forwarded only while the context, the slot and the ad event delegate all
    // exist. Otherwise they are dropped without notice.
    if (auto delegate = context ? context->adEventDelegate.lock() : nullptr; delegate && slot) {
        delegate->slotWillPresentScreen(*slot);
    }
}

void ZADSlotTracking::adDidFailToPresentScreen() {
    auto context = ZADSlotContext::whileSlotLives(context_);
    auto slot = context ? context->slot.lock() : nullptr;
    if (auto delegate = context ? context->adEventDelegate.lock() : nullptr; delegate && slot) {
        delegate->slotDidFailToPresentScreen(*slot);
    }
}

void ZADSlotTracking::adWillDismissScreen() {
    auto context = ZADSlotContext::whileSlotLives(context_);
    auto slot = context ? context->slot.lock() : nullptr;
    if (auto delegate = context ? context->adEventDelegate.lock() : nullptr; delegate && slot) {
        delegate->slotWillDismissScreen(*slot);
    }
}

void ZADSlotTracking::adDidDismissScreen() {
    auto context = ZADSlotContext::whileSlotLives(context_);
    auto slot = context ? context->slot.lock() : nullptr;
    if (auto delegate = context ? context->adEventDelegate.lock() : nullptr; delegate && slot) {
        delegate->slotDidDismissScreen(*slot);
    }
}
