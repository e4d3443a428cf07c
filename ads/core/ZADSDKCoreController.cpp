/*
 * Drives a hidden core web page that turns ad requests into ad URLs or ready ads, and writes the
 * server's constants into the app's settings and services. A load controller's ask from buildAdURL
 * first waits in pendingActiveWebViewLoadDelegates_ until the page reports loaded. It then moves
 * into pendingBuildAdURLDelegates_ under a fresh request id while the page is sent a JavaScript
 * command, and the page's ZMSG answers find it again by that id. Each ask carries a ticket whose
 * time-out removes it from whichever list holds it. Mutable state lives on a serial lock queue,
 * load controllers are touched only on the main thread, and each answer crosses there behind a
 * check that it is still current.
 */
#include "ads/core/ZADSDKCoreController.h"

#include "ads/base/NSDictionary+ZADJSONAdditions.h"
#include "ads/base/NSDictionary+ZADObjectValidation.h"
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/base/ZADAbsoluteTime.h"
#include "ads/base/ZADCharacterSets.h"
#include "ads/base/ZADLogger.h"
#include "ads/base/ZADRateLimiter.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdFetcher.h"
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADCoreResetStage.h"
#include "ads/core/ZADInterstitialAd.h"
#include "ads/core/ZADMRAIDInterceptor.h"
#include "ads/core/ZADSDKCoreControllerDelegate.h"
#include "ads/core/ZADSDKCorePage.h"
#include "ads/core/ZADTokenDispenser.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADCSITimeRecorder.h"
#include "ads/signals/ZADLocationService.h"
#include "platform/base/Check.h"
#include "platform/base/Locked.h"
#include "platform/base/ProcessResets.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kLockQueueLabel = "com.zivido.vazer.sdk-core-controller";
// From asking for the ad URL to the page's answer.
constexpr const char* kAdURLTimingVariable = "rur_ios";
// From the ad URL's arrival to the ad's load.
constexpr const char* kNetworkLoadTimingVariable = "nwl_ios";
// Its presence among the request parameters, whatever its value, selects the page's adapter-less
// mediation function instead of the plain one.
constexpr const char* kMediationKey = "zivido-ad-url-mediation";

// The constants stored as they come, as text, under the settings prefix.
constexpr const char* kPlainSettings[] = {
    "bad_ad_report_path",
    "use_cancelled_url_error",
    "as_domains",
    "iap_equivalent_classes",
    "iap_report_format",
    "iap_retry_suffix",
    "native_ad_support_url",
    "banner_prevent_autoplay",
    "web_view_cache_max_capacity",
    "ad_key_parent_view_count",
    "enable_signed_in_ads",
    "foreground_ping_enabled",
    "foreground_ping_delay",
    "foreground_ping_url",
    "volume_view",
    "minimum_signed_in_ads_token_lifespan",
    "bg_reload_enabled",
    "content_age_weight",
    "content_length_weight",
    "space_delimited_unicode_range",
    "character_delimited_unicode_range",
    "minimum_paragraph_length",
    "maximum_shingle_count",
    "shingle_length",
    "content_queue_maximum_capacity",
    "traversal_interval",
    "csi_reporting_probability",
    "csi_reporting_url",
    "native-indiscriminate-recognition",
    "disable_interstitial_click_ping_on_click_navigation",
    "url_time_to_live",
    "maximum_retry_url_count",
    "ping_interval",
    "prefetch_enabled",
    "deeplinkplus_enabled",
    "zads:interstitial_ad_pool:enabled",
    "zads:interstitial_ad_pool:max_pools",
    "zads:interstitial_ad_pool:max_pool_depth",
    "zads:interstitial_ad_pool:time_limit_sec",
    "view_controller_only_supports_application_orientation",
    "application_supports_split_screen",
    "enable_in_app_preview_dialog",
    "in_app_preview_url",
    "enable_native_advanced_debug_options_gesture",
    "enable_refresh_zmsg_protection",
};

// The shared controller, and how it makes its core pages when it is made.
struct Shared {
    ZADSDKCoreController::CorePageMaker makeCorePage;
    std::shared_ptr<ZADSDKCoreController> controller;
};

// Locked serialises installing the page maker, creating the controller and resetting it.
Locked<Shared>& shared() {
    static Locked<Shared> shared;
    return shared;
}

// Every constant stored in the user defaults goes under this prefix, except the whitelisted
// domains, which use the fetcher's own key.
std::string settingsKey(const std::string& name) {
    return std::string(ZADSDKCoreController::kSettingsPrefix) + name;
}

// An exact, case-sensitive lookup. A constant that is present but empty comes back as an empty
// string, not as nothing.
std::optional<std::string> constantOf(const ZADSDKCoreZMSGHandlerDelegate::Parameters& constants,
                                      const std::string& name) {
    auto found = constants.find(name);
    return found == constants.end() ? std::nullopt : std::optional<std::string>(found->second);
}

// The constant decoded as JSON; nothing when absent or not JSON.
std::optional<PlistValue> JSONConstantOf(const ZADSDKCoreZMSGHandlerDelegate::Parameters& constants,
                                         const std::string& name) {
    auto text = constantOf(constants, name);
    if (!text) {
        return std::nullopt;
    }
    auto decoded = ZADJSONAdditions::zad_decodedJSONObject(*text);
    return decoded.hasError() ? std::nullopt : std::optional<PlistValue>(decoded.value());
}

// A JSON object constant's pairs of text with text, stored when at least one is left.
void storeStringPairs(const ZADSDKCoreZMSGHandlerDelegate::Parameters& constants,
                      const std::string& name) {
    auto decoded = JSONConstantOf(constants, name);
    if (!decoded || !decoded->dictionary()) {
        return;
    }
    // Values that are not text are skipped. For example, {"a":"x","b":1} stores only a→x, while
    // {"b":1} stores nothing and leaves any earlier stored value in place.
    PlistValue::Dictionary pairs;
    for (const auto& [key, value] : *decoded->dictionary()) {
        if (value.string()) {
            pairs[key] = value;
        }
    }
    if (!pairs.empty()) {
        NSUserDefaults::standardUserDefaults()->setObjectForKey(std::move(pairs),
                                                                settingsKey(name));
    }
}

// A sampling interval of "refresh_intervals": a positive number, or text holding one.
// Anything else (zero or negative, text that is no number, another kind of value) would
// make the samplers spin or stop: it is dropped with a log line.
std::optional<double> intervalOf(const PlistValue::Dictionary& intervals, const char* name) {
    auto found = intervals.find(name);
    if (found == intervals.end()) {
        return std::nullopt;
    }
    std::optional<double> seconds;
    switch (found->second.type()) {
    case PlistValue::Type::Integer:
    case PlistValue::Type::Real:
    case PlistValue::Type::String: // its leading number; text with none reads as 0
        seconds = found->second.doubleValue();
        break;
    default:
        break;
    }
    // isfinite rejects NaN and infinities, and the sign test rejects 0 and negatives. For example,
    // 0.5 passes, while 0, -3 and a boolean (which never set seconds) are dropped.
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0) {
        NSLog("ZADSDKCoreController: ignored the sampling interval %@: not a positive number",
              name);
        return std::nullopt;
    }
    return seconds;
}

} // namespace

// Blocks the caller until the serial queue has run everything queued before it, so a read sees
// every earlier write. Calling it from the lock queue itself would make dispatch_sync wait on its
// own queue forever.
template <class T> T ZADSDKCoreController::readOnLockQueue(const T& field) const {
    T value{};
    dispatch_sync(lockQueue_, [&] { value = field; });
    return value;
}

// The caller returns before the write lands, but any later read through the same serial queue sees
// it. The strong self keeps the controller alive until the write runs.
template <class T>
void ZADSDKCoreController::writeOnLockQueue(T ZADSDKCoreController::*field, T value) {
    auto self = this->self<ZADSDKCoreController>();
    dispatch_async(lockQueue_, [self, field, value] { (*self).*field = value; });
}

// The first core page is made inside the constructor from makeCorePage_. That member must
// therefore be declared before activeSDKCoreWebView_, since members initialise in declaration
// order.
ZADSDKCoreController::ZADSDKCoreController(CorePageMaker makeCorePage)
    : makeCorePage_(std::move(makeCorePage)),
      lockQueue_(dispatch_queue_create(kLockQueueLabel, DISPATCH_QUEUE_SERIAL)),
      activeSDKCoreWebView_(makeCorePage_()),
      requestLineLimiter_(std::make_unique<ZADRateLimiter>("ZADSDKCoreController: request lines",
                                                           kMaximumRequestLinesPerPeriod,
                                                           kRequestLogPeriod)) {}

// Builds the controller on the first call under the lock and makes it the core page's delegate so
// the page's answers reach it. Later calls return the same object until a reset.
std::shared_ptr<ZADSDKCoreController> ZADSDKCoreController::sharedInstance() {
    return shared().withLock([](Shared& shared) {
        if (!shared.controller) {
            CHECK_THAT(shared.makeCorePage, "no core page maker installed before the engine's use");
            shared.controller = make<ZADSDKCoreController>(shared.makeCorePage);
            shared.controller->activeSDKCoreWebView_->setSDKCoreDelegate(
                std::static_pointer_cast<ZADSDKCoreZMSGHandlerDelegate>(shared.controller));
        }
        return shared.controller;
    });
}

void ZADSDKCoreController::installCorePageMaker(CorePageMaker makeCorePage) {
    shared().withLock([&](Shared& shared) { shared.makeCorePage = std::move(makeCorePage); });
}

// Drops only the shared reference. Blocks still queued hold their own strong copies and keep that
// controller alive until they run.
void ZADSDKCoreController::resetForTesting() {
    shared().withLock([](Shared& shared) { shared.controller.reset(); });
}

namespace {
const ProcessResets::Registration
    kZADSDKCoreControllerReset(kZADCoreResetStage, &ZADSDKCoreController::resetForTesting);
} // namespace

// Values are made JSON-safe before encoding. A failed encoding gives an empty string, so the
// command becomes, for example, "ROZU_getAd();".
std::string ZADSDKCoreController::adRequestParameterJSONFromParameters(
    const PlistValue::Dictionary& parameters) {
    auto json = ZADJSONAdditions::zad_JSONStringPretty(
        ZADJSONAdditions::zad_JSONSafeDictionary(parameters), false);
    return json.hasError() ? std::string() : json.value();
}

// Returns at once: the ask is queued on the lock queue, and attemptRefresh then makes sure the
// page gets loaded or watched so the ask is served.
void ZADSDKCoreController::buildAdURL(
    const std::shared_ptr<ZADSDKCoreControllerDelegate>& delegate) {
    if (!delegate) {
        return;
    }
    auto self = this->self<ZADSDKCoreController>();
    dispatch_async(lockQueue_, [self, delegate = MainThreadPtr(delegate)] {
        if (auto recorder = delegate->adLoadActionTimeRecorder()) {
            recorder->startTimingVariableWithName(kAdURLTimingVariable);
        }
        // A load controller that asks again has moved on from its earlier ask: the page's
        // answer to it and its time-out reach nobody.
        self->forgetAsksOf(delegate);
        // Tickets grow by one for each ask and are never reused, so a time-out set for an earlier
        // ask can never remove a later one.
        uint64_t ticket = self->nextTicket_++;
        self->pendingActiveWebViewLoadDelegates_.push_back({delegate, ticket});
        // The time-out holds the controller weakly, so a controller that has been reset is not
        // kept alive by it. The time-out runs on the lock queue, where both lists live.
        std::weak_ptr<ZADSDKCoreController> weak = self;
        dispatch_after(kAdURLRequestTimeout, self->lockQueue_, [weak, ticket] {
            if (auto controller = weak.lock()) {
                controller->timeOutTicket(ticket);
            }
        });
    });
    // Both this and the block above go to the same serial queue, so the ask is already on the
    // waiting list before the refresh decides anything.
    attemptRefresh();
}

void ZADSDKCoreController::cancelBuildAdURL(
    const std::shared_ptr<ZADSDKCoreControllerDelegate>& delegate) {
    if (!delegate) {
        return;
    }
    // The dropped entries die on the queue and so hand the load controller to the main
    // thread, as every reference the queue lets go of.
    dispatch_async(lockQueue_,
                   [self = this->self<ZADSDKCoreController>(), delegate = MainThreadPtr(delegate)] {
                       self->forgetAsksOf(delegate);
                   });
}

// MainThreadPtr entries are matched by the identity of the load controller. An ask already sent to
// the page may still get a page answer, which then finds no entry and is dropped.
void ZADSDKCoreController::forgetAsksOf(
    const MainThreadPtr<ZADSDKCoreControllerDelegate>& delegate) {
    DCHECK_ON_QUEUE(lockQueue_);
    std::erase_if(pendingActiveWebViewLoadDelegates_,
                  [&](const Waiting& entry) { return entry.delegate == delegate; });
    std::erase_if(pendingBuildAdURLDelegates_,
                  [&](const auto& entry) { return entry.second.delegate == delegate; });
}

bool ZADSDKCoreController::admitsRequestLine() {
    DCHECK_ON_QUEUE(lockQueue_);
    // The limiter is touched on this serial queue only.
    return requestLineLimiter_->admit();
}

// Reads the timestamp on the lock queue, inspects the page's state on a global queue, and records
// a started refresh back on the lock queue. A page that is neither stale nor failed is only
// watched for its next load notification.
void ZADSDKCoreController::attemptRefresh() {
    auto self = this->self<ZADSDKCoreController>();
    dispatch_async(lockQueue_, [self] {
        uint64_t now = ZADMonotonicTimeInMilliseconds();
        // The subtraction is unsigned. With the timestamp at 0, as after a page that never loaded,
        // any current time beyond kStalePageInterval counts as stale.
        bool stale = now - self->lastWebViewRefreshTimestamp_ > kStalePageInterval;
        MainThreadPtr<ZADSDKCorePage> webView = self->activeSDKCoreWebView_;
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                       [self, webView, stale, now] {
                           auto state = webView->state();
                           if (state == ZADSDKCorePage::NotLoaded ||
                               state == ZADSDKCorePage::LoadFailed || stale) {
                               webView->refreshSDKCoreAndNotifyObserver(self);
                               // SDKConstantsNeedReload_ makes a later loaded notification ask the
                               // page for constants, and awaitingLoadOutcome_ lets a notification
                               // log the outcome once.
                               dispatch_async(self->lockQueue_, [self, now] {
                                   self->SDKConstantsNeedReload_ = true;
                                   self->lastWebViewRefreshTimestamp_ = now;
                                   self->awaitingLoadOutcome_ = true;
                               });
                           } else {
                               webView->addObserverForOneTimeNotification(self);
                           }
                       });
    });
}

// Runs for each load notification of a page the controller observes. On a loaded or failed page it
// drains the waiting asks, and it subscribes again while any remain, since each subscription is
// used up by one notification.
void ZADSDKCoreController::didFinishLoadingSDKCoreInSDKCoreWebView(
    const std::shared_ptr<ZADSDKCorePage>& webView) {
    auto self = this->self<ZADSDKCoreController>();
    dispatch_async(lockQueue_, [self, view = MainThreadPtr(webView)] {
        auto state = view->state();
        bool ended = state == ZADSDKCorePage::Loaded || state == ZADSDKCorePage::LoadFailed;
        // Logged once per refresh, because the first ending notification clears the flag.
        if (ended && self->awaitingLoadOutcome_) {
            self->awaitingLoadOutcome_ = false;
            EventLog::record("ad", state == ZADSDKCorePage::Loaded ? "core page loaded"
                                                                   : "core page failed");
        }
        // Asks the page for constants, passing the current request parameters as JSON. The answer
        // comes back through sdkCoreZMSGHandlerDidLoadSDKConstants, which clears the flag when it
        // is done.
        if (self->SDKConstantsNeedReload_ && state == ZADSDKCorePage::Loaded) {
            std::string parameters =
                adRequestParameterJSONFromParameters(ZADRequest::request()->threadSafeParameters());
            view->enqueueJavaScriptCommand(
                NSString::stringWithFormat("%@(%@);", "ROZU_getSdkConstants", parameters));
        }
        if (state == ZADSDKCorePage::Loaded) {
            // The list is taken out as a whole. A moved-from vector is valid but its contents are
            // unspecified, hence the clear.
            auto waiting = std::move(self->pendingActiveWebViewLoadDelegates_);
            self->pendingActiveWebViewLoadDelegates_.clear();
            for (auto& entry : waiting) {
                self->asynchronouslyRequestURLForDelegate(std::move(entry));
            }
        } else if (state == ZADSDKCorePage::LoadFailed) {
            auto waiting = std::move(self->pendingActiveWebViewLoadDelegates_);
            self->pendingActiveWebViewLoadDelegates_.clear();
            for (auto& entry : waiting) {
                // Waiting asks have no request id yet, so the failure travels with an empty id,
                // and answerOnMainQueue drops it if the controller is waiting again.
                self->answerOnMainQueue(entry.delegate, {},
                                        [](ZADSDKCoreControllerDelegate& delegate) {
                                            delegate.failedJavaScriptFile();
                                        });
            }
        }
        // A page that never loaded gets timestamp 0, so the next attemptRefresh treats it as stale
        // and loads it again.
        if (!view->hasSDKCoreLoadedAtLeastOnce()) {
            self->lastWebViewRefreshTimestamp_ = 0;
        }
        // After a loaded or failed notification the list is already empty, so this subscribes
        // again only for other states, such as a notification while the page is still loading.
        if (!self->pendingActiveWebViewLoadDelegates_.empty()) {
            view->addObserverForOneTimeNotification(self);
        }
    });
}

// Moves a waiting ask to the second stage. The ask gets a fresh id and is entered under that id
// with its ticket kept; its parameters are then read on the main thread, and the page command is
// queued back on the lock queue.
void ZADSDKCoreController::asynchronouslyRequestURLForDelegate(Waiting waiting) {
    DCHECK_ON_QUEUE(lockQueue_);
    // Ids are consecutive numbers as text, for example "7" and then "8", and are unique within
    // this controller.
    std::string requestID = std::to_string(requestID_++);
    waiting.delegate->setRequestID(requestID);
    // Registered before the parameters are gathered, so that the time-out finds it.
    pendingBuildAdURLDelegates_[requestID] = waiting;
    auto self = this->self<ZADSDKCoreController>();
    // The main-thread hop holds the load controller weakly. One that is gone by then leaves its
    // entry behind for the time-out to remove.
    std::weak_ptr<ZADSDKCoreControllerDelegate> weak = waiting.delegate.shared();
    dispatch_async(dispatch_get_main_queue(), [self, weak, requestID] {
        MainThreadPtr delegate = weak.lock();
        if (!delegate) {
            return;
        }
        auto parameters = delegate->requestParameters();
        // The parameters read on the main thread are copied into the block back to the queue,
        // where the entry is checked again before use.
        dispatch_async(self->lockQueue_, [self, delegate, requestID, parameters] {
            if (!self->pendingBuildAdURLDelegates_.contains(requestID)) {
                return; // timed out meanwhile
            }
            if (!parameters) {
                // Nothing to build an ad URL from: the request cannot succeed.
                self->pendingBuildAdURLDelegates_.erase(requestID);
                if (self->admitsRequestLine()) {
                    EventLog::record("ad", "request " + requestID + " has no parameters");
                }
                self->answerOnMainQueue(
                    delegate, requestID, [](ZADSDKCoreControllerDelegate& waiting) {
                        waiting.adURLRequestDidFailWithError(
                            ZADRequestError::errorWithCode(ZADRequestError::InternalError));
                    });
                return;
            }
            if (auto recorder = delegate->adLoadActionTimeRecorder()) {
                auto eid = parameters->find("eid");
                if (eid != parameters->end()) {
                    for (const auto& id :
                         NSString::componentsSeparatedByString(eid->second.stringValue(), ",")) {
                        recorder->addExperimentID(id);
                    }
                }
            }
            const char* function = parameters->contains(kMediationKey)
                                       ? "ROZU_getAdapterLessMediationAd"
                                       : "ROZU_getAd";
            // The page answers later through one of the sdkCoreZMSGHandler methods, carrying this
            // request id.
            self->activeSDKCoreWebView_->enqueueJavaScriptCommand(NSString::stringWithFormat(
                "%@(%@);", function, adRequestParameterJSONFromParameters(*parameters)));
        });
    });
}

// An unknown id gives an empty pointer. This covers ids already answered, timed out or forgotten,
// so a second answer for the same id is dropped.
MainThreadPtr<ZADSDKCoreControllerDelegate>
ZADSDKCoreController::takeDelegateForRequestID(const std::string& id) {
    DCHECK_ON_QUEUE(lockQueue_);
    auto found = pendingBuildAdURLDelegates_.find(id);
    if (found == pendingBuildAdURLDelegates_.end()) {
        return {};
    }
    auto delegate = std::move(found->second.delegate);
    pendingBuildAdURLDelegates_.erase(found);
    return delegate;
}

// Looks in the waiting list first and then among the sent asks, since an ask sits in at most one
// of them. A ticket found in neither was answered or forgotten in time.
void ZADSDKCoreController::timeOutTicket(uint64_t ticket) {
    DCHECK_ON_QUEUE(lockQueue_);
    MainThreadPtr<ZADSDKCoreControllerDelegate> delegate;
    std::string requestID;
    auto waiting = std::find_if(pendingActiveWebViewLoadDelegates_.begin(),
                                pendingActiveWebViewLoadDelegates_.end(),
                                [ticket](const Waiting& entry) { return entry.ticket == ticket; });
    if (waiting != pendingActiveWebViewLoadDelegates_.end()) {
        delegate = std::move(waiting->delegate);
        pendingActiveWebViewLoadDelegates_.erase(waiting);
    } else {
        for (auto it = pendingBuildAdURLDelegates_.begin(); it != pendingBuildAdURLDelegates_.end();
             ++it) {
            if (it->second.ticket == ticket) {
                requestID = it->first;
                delegate = std::move(it->second.delegate);
                pendingBuildAdURLDelegates_.erase(it);
                break;
            }
        }
    }
    if (!delegate) {
        return; // answered in time
    }
    // Only the ad-URL timing is cancelled, because the network-load timing has not begun for an
    // unanswered ask.
    if (auto recorder = delegate->adLoadActionTimeRecorder()) {
        recorder->cancelTimingVariableWithName(kAdURLTimingVariable);
    }
    if (admitsRequestLine()) {
        EventLog::record("ad", requestID.empty() ? "request timed out waiting for the core page"
                                                 : "request " + requestID + " timed out");
    }
    answerOnMainQueue(delegate, requestID, [](ZADSDKCoreControllerDelegate& waiting) {
        waiting.adURLRequestDidFailWithError(
            ZADRequestError::errorWithCode(ZADRequestError::Timeout));
    });
}

// Each answer reaches the load controller on the main thread, and only if by then it still exists
// and still carries the id that was answered.
void ZADSDKCoreController::answerOnMainQueue(
    const MainThreadPtr<ZADSDKCoreControllerDelegate>& delegate, const std::string& requestID,
    std::function<void(ZADSDKCoreControllerDelegate&)> call) {
    // Held weakly, so a load controller released meanwhile is not kept alive by a pending answer.
    std::weak_ptr<ZADSDKCoreControllerDelegate> weak = delegate.shared();
    auto self = this->self<ZADSDKCoreController>();
    dispatch_async(dispatch_get_main_queue(), [self, weak, requestID, call = std::move(call)] {
        auto waiting = weak.lock();
        // While the answer crossed to the main thread the load controller may have asked
        // again: an ask that was sent has cleared or replaced its id; one still waiting for
        // the page is on the waiting list (its earlier entries were dropped from it).
        if (!waiting || waiting->requestID() != requestID ||
            (requestID.empty() && self->isWaitingForThePage(*waiting))) {
            return;
        }
        call(*waiting);
    });
}

// Runs on the main thread and blocks on the lock queue, so it must never run on that queue.
// Entries are matched by raw pointer.
bool ZADSDKCoreController::isWaitingForThePage(const ZADSDKCoreControllerDelegate& delegate) const {
    DCHECK_ON_MAIN_THREAD();
    bool waiting = false;
    dispatch_sync(lockQueue_, [&] {
        waiting = std::any_of(
            pendingActiveWebViewLoadDelegates_.begin(), pendingActiveWebViewLoadDelegates_.end(),
            [&](const Waiting& entry) { return entry.delegate.get() == &delegate; });
    });
    return waiting;
}

// onQueue runs on the lock queue right after the entry is taken, and onMain runs later on the main
// thread. An id with no entry runs neither.
void ZADSDKCoreController::answerRequestID(
    const std::string& requestID, std::function<void(ZADSDKCoreControllerDelegate&)> onQueue,
    std::function<void(ZADSDKCoreControllerDelegate&)> onMain) {
    auto self = this->self<ZADSDKCoreController>();
    dispatch_async(lockQueue_, [self, requestID, onQueue = std::move(onQueue),
                                onMain = std::move(onMain)]() mutable {
        auto delegate = self->takeDelegateForRequestID(requestID);
        if (!delegate) {
            return;
        }
        onQueue(*delegate);
        self->answerOnMainQueue(delegate, requestID, std::move(onMain));
    });
}

void ZADSDKCoreController::sdkCoreZMSGHandlerLoadAdURLWithRequestIDParameters(
    const std::string& requestID, const Parameters& parameters) {
    // Sent asks always get a non-empty id, so an empty one could match nothing.
    if (requestID.empty()) {
        return;
    }
    answerRequestID(
        requestID,
        [this, requestID, parameters](ZADSDKCoreControllerDelegate& delegate) {
            auto errors = parameters.find("errors");
            auto url = parameters.find("url");
            // The log line is rate-limited, but the timing below ends regardless. When both errors
            // and a url are present, the log shows the error.
            if (admitsRequestLine()) {
                EventLog::record(
                    "ad", "request " + requestID + " answered with " +
                              (errors != parameters.end() ? "error " + NSLogExcerpt(errors->second)
                               : url != parameters.end()  ? "ad URL " + NSLogExcerpt(url->second)
                                                          : "no ad URL"));
            }
            if (auto recorder = delegate.adLoadActionTimeRecorder()) {
                recorder->endTimingVariableWithName(kAdURLTimingVariable);
            }
        },
        [parameters](ZADSDKCoreControllerDelegate& delegate) {
            if (auto recorder = delegate.adLoadActionTimeRecorder()) {
                recorder->startTimingVariableWithName(kNetworkLoadTimingVariable);
            }
            delegate.loadAdURLWithParameters(parameters);
        });
}

void ZADSDKCoreController::sdkCoreZMSGHandlerLoadAdWithRequestIDParameters(
    const std::string& requestID, const PlistValue::Dictionary& fetchedAd) {
    answerRequestID(
        requestID,
        [this, requestID](ZADSDKCoreControllerDelegate&) {
            if (admitsRequestLine()) {
                EventLog::record("ad", "request " + requestID + " answered with a ready ad");
            }
        },
        [fetchedAd](ZADSDKCoreControllerDelegate& delegate) {
            std::shared_ptr<ZADAd> ad;
            // The ad class follows what the load controller asked for. An unlisted type leaves ad
            // null, which is still passed on, with empty headers.
            switch (delegate.requestedAdType()) {
            case ZADSDKCoreControllerDelegate::kPlainAd:
                ad = ZADAd::initWithDictionary(fetchedAd);
                break;
            case ZADSDKCoreControllerDelegate::kBannerAd:
                ad = ZADBannerAd::initWithDictionary(fetchedAd);
                break;
            case ZADSDKCoreControllerDelegate::kInterstitialAd:
                ad = ZADInterstitialAd::initWithDictionary(fetchedAd);
                break;
            default:
                break;
            }
            PlistValue::Dictionary headers;
            if (ad) {
                headers = ad->responseHeaders();
                // A true is_mediation turns the ad into a mediation answer and adds the headers
                // that mark it as JSON mediation, such as x-rozu-mediation set to 1, on top of the
                // ad's own headers.
                if (PlistValue(fetchedAd)["is_mediation"].boolValue()) {
                    ad->setResponseType(ZADAd::Mediation);
                    headers["x-rozu-mediation"] = 1;
                    headers["Content-Type"] = "application/json";
                }
            }
            delegate.loadAdHeaders(ad, headers);
        });
}

void ZADSDKCoreController::sdkCoreZMSGHandlerDidReceiveInvalidAdWithRequestIDParameters(
    const std::string& requestID, const Parameters& parameters) {
    answerRequestID(
        requestID,
        [this, requestID, parameters](ZADSDKCoreControllerDelegate& delegate) {
            if (admitsRequestLine()) {
                // The public log message sits inside the rate limit too, so a throttled invalid
                // answer is not reported publicly either.
                auto errors = parameters.find("errors");
                std::string detail =
                    errors == parameters.end() ? std::string() : " " + NSLogExcerpt(errors->second);
                ZADLogger::sharedInstance()->logPublicMessage("Invalid Request." + detail);
                EventLog::record("ad", "request " + requestID + " answered invalid" +
                                           (detail.empty() ? std::string() : ":" + detail));
            }
            if (auto recorder = delegate.adLoadActionTimeRecorder()) {
                recorder->cancelTimingVariableWithName(kAdURLTimingVariable);
            }
        },
        [](ZADSDKCoreControllerDelegate& delegate) { delegate.invalidJavaScriptRequest(); });
}

// Clearing the flag makes the next active view request build a fresh core page instead of lending
// the cached one.
void ZADSDKCoreController::sdkCoreZMSGHandlerDidReceiveSDKCoreUpdateNotification() {
    auto self = this->self<ZADSDKCoreController>();
    dispatch_async(lockQueue_, [self] { self->SDKCoreUpdateHandled_ = false; });
}

void ZADSDKCoreController::sdkCoreZMSGHandlerDidLoadSDKConstants(const Parameters& constants) {
    storeConstants(constants);
}

// Runs on the caller's thread. It writes the interceptor's class state, the user defaults and
// shared services directly, and writes the controller's own fields only through the lock queue.
void ZADSDKCoreController::storeConstants(const Parameters& constants) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // A missing constant sets that path to nothing, and a request later claimed for that kind of
    // ad then fails with the no-script error.
    ZADMRAIDInterceptor::setBannerImplementationPath(constantOf(constants, "mraid_banner_path"));
    ZADMRAIDInterceptor::setInterstitialImplementationPath(
        constantOf(constants, "mraid_interstitial_path"));
    ZADMRAIDInterceptor::setExpandedBannerImplementationPath(
        constantOf(constants, "mraid_expanded_banner_path"));

    auto cacheSize = constantOf(constants, "active_view_unload_cache_size");
    // Under NSString's rules, integerValue of text that is not a number gives 0, which, like a
    // missing constant, leaves the cache limit as it is.
    int64_t size = cacheSize ? NSString::integerValue(*cacheSize) : 0;
    auto useNewWebViews = constantOf(constants, "use_new_web_views_for_active_view");
    bool useNew = useNewWebViews && NSString::boolValue(*useNewWebViews);
    auto self = this->self<ZADSDKCoreController>();
    dispatch_async(lockQueue_, [self, size, useNew] {
        // A negative size is no size: the cache keeps its limit.
        if (size > 0) {
            self->activeViewUnloadCacheMaxSize_ = static_cast<size_t>(size);
        }
        // Unlike the size, a missing flag always writes false.
        self->useNewWebViewsForActiveViewProcessing_ = useNew;
    });

    // Only the exact text "1" disallows. Any other value, or a missing constant, allows
    // interception again.
    if (constantOf(constants, "mraid_disable_redirect") == "1") {
        ZADMRAIDInterceptor::disallow();
    } else {
        ZADMRAIDInterceptor::allow();
    }

    if (auto intervals = JSONConstantOf(constants, "refresh_intervals");
        intervals && intervals->dictionary()) {
        if (auto seconds = intervalOf(*intervals->dictionary(), "active_view_sampling_interval")) {
            setActiveViewSamplingInterval(*seconds);
        }
        if (auto seconds =
                intervalOf(*intervals->dictionary(), "swipe_to_view_sampling_interval")) {
            setSwipeToViewSamplingInterval(*seconds);
        }
    }

    // A constant that is not a JSON array leaves the stored domains as they were.
    if (auto domains = JSONConstantOf(constants, "whitelisted_ad_request_domains");
        domains && domains->array()) {
        const auto strings = ZADObjectValidation::zad_stringsOf(*domains->array());
        defaults->setObjectForKey(PlistValue::Array(strings.begin(), strings.end()),
                                  ZADAdFetcher::kWhitelistedDomainsKey);
    }

    storeStringPairs(constants, "clickthrough_confirm_schemes");

    const std::string schemaKey = "zads:interstitial_ad_pool:schema";
    // Stored as the comma-separated fields, so "a,b" becomes ["a","b"]. A missing constant removes
    // the stored list.
    if (auto schema = constantOf(constants, schemaKey)) {
        auto fields = NSString::componentsSeparatedByString(*schema, ",");
        defaults->setObjectForKey(PlistValue::Array(fields.begin(), fields.end()),
                                  settingsKey(schemaKey));
    } else {
        defaults->removeObjectForKey(settingsKey(schemaKey));
    }

    auto autoCollect = constantOf(constants, "auto_collect_location");
    if (auto locationService = ZADLocationService::sharedInstance()) {
        // A missing constant, or one NSString reads as false, turns automatic collection off.
        locationService->setFeatureEnabled(autoCollect && NSString::boolValue(*autoCollect));
    }

    storeStringPairs(constants, "zads:interstitial_ad_pool:field_names");

    // The key is cleared first, so an empty given string, or no given string and no experiment
    // constants, leaves nothing stored.
    const std::string experimentKey = settingsKey("experiment_id_string");
    defaults->removeObjectForKey(experimentKey);
    if (auto given = constantOf(constants, "experiment_id_string")) {
        if (!given->empty()) {
            defaults->setObjectForKey(*given, experimentKey);
        }
    } else {
        // Without an explicit string, every constant whose name ends in experiment_id is joined
        // with commas in the constants' iteration order. For example, values "11" and "22" become
        // "11,22".
        std::vector<std::string> experiments;
        for (const auto& [name, value] : constants) {
            if (name.ends_with("experiment_id")) {
                experiments.push_back(value);
            }
        }
        if (!experiments.empty()) {
            std::string joined;
            for (const auto& experiment : experiments) {
                joined += (joined.empty() ? "" : ",") + experiment;
            }
            defaults->setObjectForKey(joined, experimentKey);
        }
    }

    // An empty or missing value leaves the stored setting as it was rather than clearing it.
    for (const char* name : kPlainSettings) {
        auto value = constantOf(constants, name);
        if (value && !value->empty()) {
            defaults->setObjectForKey(*value, settingsKey(name));
        }
    }

    ZADCharacterSets::updateCharacterSets();
    ZADApplication::sharedInstance()->updateAvailableAdapterNamesWithPotentialAdapterNames(
        constantOf(constants, "adapter_class_names"));
    if (auto dispenser = ZADTokenDispenser::existingInstance()) {
        dispenser->refreshSignedInUser();
    }
    // Marks the constants as current once everything above has been stored.
    dispatch_async(lockQueue_, [self] { self->SDKConstantsNeedReload_ = false; });
}

// Lends the cached shared page when reuse is configured and no core update has arrived since;
// otherwise it makes a fresh page. In reuse mode, the first call after an update builds the new
// cached page.
std::shared_ptr<ZADSDKCorePage> ZADSDKCoreController::SDKCoreWebViewForActiveViewProcessing() {
    removeFinishedActiveViewWebViews();
    bool useNew = false;
    std::shared_ptr<ZADSDKCorePage> lent;
    dispatch_sync(lockQueue_, [&] {
        useNew = useNewWebViewsForActiveViewProcessing_;
        // In reuse mode the flag is set here whether or not a page was lent, so once one fresh
        // page is built, later calls reuse it.
        if (!useNew && SDKCoreUpdateHandled_) {
            lent = activeViewSDKCoreWebView_.shared();
        }
        if (!useNew) {
            SDKCoreUpdateHandled_ = true;
        }
    });
    if (lent) {
        return lent;
    }
    // A web view is a view: made here, on the main thread, never on the queue.
    lent = makeCorePage_();
    if (!useNew) {
        // Only in reuse mode does the new page become the cached one; a page made in new-page mode
        // belongs to the caller alone.
        dispatch_sync(lockQueue_, [&] { activeViewSDKCoreWebView_ = lent; });
    }
    // With a null observer, nobody is told when this page's core finishes loading.
    lent->refreshSDKCoreAndNotifyObserver(nullptr);
    return lent;
}

// A page whose active view has stopped is simply let go, and only a running one enters the cache.
void ZADSDKCoreController::finishedUsingSDKCoreWebViewForActiveViewProcessing(
    const std::shared_ptr<ZADSDKCorePage>& webView) {
    if (webView && webView->isActiveViewRunning()) {
        cacheRunningActiveViewWebView(webView);
    }
}

// Adds the page at most once, matched by identity, then trims the cache straight away.
void ZADSDKCoreController::cacheRunningActiveViewWebView(
    const std::shared_ptr<ZADSDKCorePage>& webView) {
    dispatch_sync(lockQueue_, [&] {
        if (std::none_of(activeViewSDKCoreWebViews_.begin(), activeViewSDKCoreWebViews_.end(),
                         [&](const auto& cached) { return cached.get() == webView.get(); })) {
            activeViewSDKCoreWebViews_.push_back(webView);
        }
    });
    removeFinishedActiveViewWebViews();
}

// Keeps at most activeViewUnloadCacheMaxSize_ running pages, newest first. For example, with a
// limit of 2 and running pages A, B and C in that order, B and C stay and A is dropped.
void ZADSDKCoreController::removeFinishedActiveViewWebViews() {
    std::vector<std::shared_ptr<ZADSDKCorePage>> dropped;
    dispatch_sync(lockQueue_, [&] {
        std::vector<MainThreadPtr<ZADSDKCorePage>> survivors;
        // Newest first: the most recent work is the one worth finishing.
        for (auto it = activeViewSDKCoreWebViews_.rbegin(); it != activeViewSDKCoreWebViews_.rend();
             ++it) {
            if ((*it)->isActiveViewRunning() && survivors.size() < activeViewUnloadCacheMaxSize_) {
                survivors.insert(survivors.begin(), *it);
            } else {
                dropped.push_back(it->shared());
            }
        }
        activeViewSDKCoreWebViews_ = std::move(survivors);
    });
    // The cleanup runs outside the queue because
    // finishedUsingSDKCoreWebViewForActiveViewProcessing can call cacheRunningActiveViewWebView,
    // which itself takes the queue with dispatch_sync.
    for (const auto& webView : dropped) {
        webView->clearAllActiveViewInstances();
        finishedUsingSDKCoreWebViewForActiveViewProcessing(webView);
    }
}

double ZADSDKCoreController::activeViewSamplingInterval() const {
    return readOnLockQueue(activeViewSamplingInterval_);
}

// A later read sees the new value, since reads and writes pass through the same serial queue.
void ZADSDKCoreController::setActiveViewSamplingInterval(double seconds) {
    writeOnLockQueue(&ZADSDKCoreController::activeViewSamplingInterval_, seconds);
}

double ZADSDKCoreController::swipeToViewSamplingInterval() const {
    return readOnLockQueue(swipeToViewSamplingInterval_);
}

void ZADSDKCoreController::setSwipeToViewSamplingInterval(double seconds) {
    writeOnLockQueue(&ZADSDKCoreController::swipeToViewSamplingInterval_, seconds);
}

std::shared_ptr<ZADSDKCorePage> ZADSDKCoreController::activeSDKCoreWebView() const {
    return readOnLockQueue(activeSDKCoreWebView_).shared();
}

// A snapshot of the ids sent to the page and not yet answered, timed out or forgotten, in the
// map's order.
std::vector<std::string> ZADSDKCoreController::pendingBuildAdURLRequestIDs() const {
    std::vector<std::string> ids;
    dispatch_sync(lockQueue_, [&] {
        for (const auto& [id, waiting] : pendingBuildAdURLDelegates_) {
            ids.push_back(id);
        }
    });
    return ids;
}

size_t ZADSDKCoreController::activeViewUnloadCacheMaxSize() const {
    return readOnLockQueue(activeViewUnloadCacheMaxSize_);
}

bool ZADSDKCoreController::useNewWebViewsForActiveViewProcessing() const {
    return readOnLockQueue(useNewWebViewsForActiveViewProcessing_);
}
