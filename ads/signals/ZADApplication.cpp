/*
 * Holds application-wide state for the ad engine in one shared instance that tests can reset. It
 * keeps bundle facts, a statistics dictionary tied to a session, an active-view ID counter,
 * adapter names, a content-hashing helper, and the timing of clicks that leave the application.
 * The launch notification creates the instance and runs the early activities once. Foreground and
 * become-active observers send a delayed foreground ping and record when the user comes back after
 * a click. Three serial queues split the state: `lockQueue_` for adapter names and the ID counter,
 * `notificationSerialQueue_` for pending ad statistics, and `statisticsSerialQueue_` for the
 * backgrounding ad and compound statistics updates.
 */
#include "ads/signals/ZADApplication.h"

#include "ads/base/NSMutableString+ZADReplaceContentAdditions.h"
#include "ads/base/NSString+ZADURLEncoding.h"
#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/base/ZADAbsoluteTime.h"
#include "ads/base/ZADRequest+ZADRequestVersionInfo.h"
#include "ads/signals/ZADContentHashing.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADPinger.h"
#include "ads/signals/ZADSession.h"
#include "ads/signals/ZADSignalsResetStage.h"
#include "ads/signals/ZADStatisticDictionary.h"
#include "platform/base/Check.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/NSThread.h"
#include "platform/base/ProcessResets.h"
#include "platform/base/ResettableSingleton.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace {

// As long as the process: letting the application go waits on its statistics queues, which
// must not happen while the process exits. Its statistics live in memory only, so nothing
// is lost by never letting it go.
ResettableSingleton<ZADApplication>& shared() {
    static auto& application = *new ResettableSingleton<ZADApplication>;
    return application;
}

// Set once the early activities have run in this process (main thread).
bool& startUpDone() {
    // Cleared by `resetForTesting`, so the early activities can run again after a reset.
    static bool done = false;
    return done;
}

// Kept outside the instance, so it survives a reset and can be set before the instance exists.
ZADApplication::EarlyActivities& earlyActivities() {
    static ZADApplication::EarlyActivities activities;
    return activities;
}

bool boolSetting(const char* key) {
    // A missing key reads as false.
    return NSUserDefaults::standardUserDefaults()->boolForKey(key);
}

// The launch of the application starts the engine, as the platform's class-load hook
// would: the observer is registered when the program is loaded and never removed.
const bool launchObserved = [] {
    // The returned observer token is dropped, so this observer stays for the life of the process.
    NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        UIApplicationDidFinishLaunchingNotification, nullptr, dispatch_get_main_queue(),
        [](const NSNotification&) {
            auto application = ZADApplication::sharedInstance();
            application->appDidFinishLaunching();
            application->runEarlyActivities();
        });
    return true;
}();

} // namespace

ZADApplication::ZADApplication()
    : lockQueue_(
          dispatch_queue_create("com.zivido.vazer.application-ivar-lock", DISPATCH_QUEUE_SERIAL)),
      notificationSerialQueue_(dispatch_queue_create("com.zivido.vazer.application-notification",
                                                     DISPATCH_QUEUE_SERIAL)),
      statisticsSerialQueue_(
          dispatch_queue_create("com.zivido.vazer.application-statistics", DISPATCH_QUEUE_SERIAL)),
      currentSession_(ZADSession::init()), statistics_(ZADStatisticDictionary::init()) {
    auto bundle = NSBundle::mainBundle();
    version_ = bundle->objectForInfoDictionaryKey("CFBundleVersion").stringValue();
    // An empty identifier leaves the optional unset; `parameters` and the ping then send an empty
    // string.
    if (auto identifier = bundle->bundleIdentifier(); !identifier.empty()) {
        mainBundleIdentifier_ = identifier;
    }
    // Ties every statistics snapshot to this session's ID.
    statistics_->setObjectForKeyedSubscript(PlistValue(currentSession_->uniqueID()), "session_id");
    statistics_->decrementNumberForKeyShouldNotifyDelegate("preqs", false);
}

ZADApplication::~ZADApplication() {
    // Only observers that were actually registered are removed.
    for (const auto& observer : {willEnterForegroundObserver_, didBecomeActiveObserver_}) {
        if (observer) {
            NSNotificationCenter::defaultCenter()->removeObserver(observer);
        }
    }
    statistics_->didFinishModifying();
}

std::shared_ptr<ZADApplication> ZADApplication::sharedInstance() {
    return shared().instance([] {
        auto application = make<ZADApplication>();
        // The observers and the root-view provider both hold the application weakly, so neither
        // keeps it alive.
        application->observeApplication();
        std::weak_ptr<ZADApplication> weak = application;
        application->contentHashing_ =
            ZADContentHashing::initWithRootViewProvider([weak]() -> std::shared_ptr<UIView> {
                auto strong = weak.lock();
                auto window = strong ? strong->mainWindow() : nullptr;
                auto controller = window ? window->rootViewController() : nullptr;
                return controller ? controller->view() : nullptr;
            });
        return application;
    });
}

void ZADApplication::resetForTesting() {
    // Also clears the start-up flag, so a fresh instance can run the early activities again.
    shared().reset();
    startUpDone() = false;
}

namespace {
// Registers the reset with the signals reset stage when the program loads.
const ProcessResets::Registration kZADApplicationReset(kZADSignalsResetStage,
                                                       &ZADApplication::resetForTesting);
} // namespace

void ZADApplication::observeApplication() {
    std::weak_ptr<ZADApplication> weak = self<ZADApplication>();
    willEnterForegroundObserver_ =
        NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            UIApplicationWillEnterForegroundNotification, nullptr, dispatch_get_main_queue(),
            [weak](const NSNotification&) {
                if (auto self = weak.lock()) {
                    self->willEnterForeground();
                }
            });
    didBecomeActiveObserver_ =
        NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            UIApplicationDidBecomeActiveNotification, nullptr, dispatch_get_main_queue(),
            [weak](const NSNotification&) {
                if (auto self = weak.lock()) {
                    self->didBecomeActive();
                }
            });
}

void ZADApplication::willLeaveApplicationDueToClickOnAd(
    const std::shared_ptr<ZADStatisticDictionary>& adStatistics) {
    // Remembers which ad the user left through; a later click replaces it.
    dispatch_sync(statisticsSerialQueue_, [&] { *backgroundingAdStatistics_ = adStatistics; });
}

void ZADApplication::didBecomeActive() {
    std::shared_ptr<ZADStatisticDictionary> adStatistics;
    // Taken and cleared in one step, so each departure is recorded once.
    dispatch_sync(statisticsSerialQueue_,
                  [&] { adStatistics = std::exchange(*backgroundingAdStatistics_, nullptr); });
    if (!adStatistics) {
        return;
    }
    const auto now = static_cast<long long>(ZADMonotonicTimeInMilliseconds());
    const PlistValue clicked = adStatistics->objectForKeyedSubscript("tclickcurr");
    // Without `tclickcurr` nothing is recorded. Example: `tclickcurr` 1000 and now 4500 append
    // [1000, 4500] to `tclick`.
    if (!clicked.isNull()) {
        adStatistics->addObjectToArrayWithKeyShouldNotifyDelegate(
            PlistValue(PlistValue::Array{clicked, PlistValue(now)}), "tclick", true);
    }
}

// Start-up.

void ZADApplication::setEarlyActivities(EarlyActivities activities) {
    // Replaces any activities set earlier.
    earlyActivities() = std::move(activities);
}

void ZADApplication::runEarlyActivities() {
    // Runs at most once until reset. When no activities are set, nothing is marked done, so a
    // later call after setting them still runs them.
    if (startUpDone() || !earlyActivities()) {
        return;
    }
    earlyActivities()(*this);
    // Marked done only after the activities return.
    startUpDone() = true;
}

bool ZADApplication::earlyActivitiesDone() {
    return startUpDone();
}

// Application facts.

bool ZADApplication::active() const {
    // A launch runs while the application is still inactive (or, launched for a background
    // task, in the background): ads asked for from the launch itself must load.
    if (UIApplication::sharedApplication()->applicationState() != UIApplicationState::Background) {
        // Active and inactive both count as active.
        return true;
    }
    // In the background, it counts as active only until launching has finished.
    return !appFinishedLaunching_;
}

bool ZADApplication::backgroundReloadingEnabled() const {
    // Needs both background loading and its own setting.
    return backgroundLoadingEnabled() && boolSetting("/zivido/ads/bg_reload_enabled");
}

float ZADApplication::clampedApplicationVolume() const {
    // Example: 1.5 gives 1 and -0.2 gives 0.
    return std::clamp(applicationVolume_.load(), 0.0f, 1.0f);
}

bool ZADApplication::isSplitScreenEnabled() const {
    return boolSetting("/zivido/ads/application_supports_split_screen");
}

std::string ZADApplication::iTunesMetadataPath() {
    auto documents =
        NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    if (documents.empty()) {
        return {};
    }
    // Example: "/x/Documents" gives "/x/iTunesMetadata.plist".
    const std::filesystem::path parent = std::filesystem::path(documents.front()).parent_path();
    return (parent / "iTunesMetadata.plist").lexically_normal().string();
}

PlistValue::Dictionary ZADApplication::iTunesMetadata() const {
    // Read once per instance; a missing or unreadable file leaves an empty dictionary, and the
    // read is not retried.
    std::call_once(iTunesMetadataOnce_, [this] {
        const std::string path = iTunesMetadataPath();
        if (path.empty()) {
            return;
        }
        auto contents = NSPropertyListSerialization::propertyListWithContentsOfFile(path, nullptr);
        if (contents && contents->dictionary()) {
            iTunesMetadata_ = *contents->dictionary();
        }
    });
    return iTunesMetadata_;
}

std::shared_ptr<UIWindow> ZADApplication::mainWindow() const {
    auto application = UIApplication::sharedApplication();
    // Uses the key window, else the last window in the list, else null.
    if (auto key = application->keyWindow()) {
        return key;
    }
    auto windows = application->windows();
    return windows.empty() ? nullptr : windows.back();
}

void ZADApplication::startContentHashing() {
    DCHECK_ON_MAIN_THREAD();
    contentHashing_->startContentHashing();
}

void ZADApplication::stopContentHashing() {
    DCHECK_ON_MAIN_THREAD();
    contentHashing_->stopContentHashing();
}

std::optional<std::string> ZADApplication::fingerprintWithServedPenaltyDeduction() {
    return contentHashing_->fingerprintWithServedPenaltyDeduction();
}

unsigned long ZADApplication::mainWindowSupportedInterfaceOrientations() const {
    return UIApplication::sharedApplication()->supportedInterfaceOrientationsForWindow(
        mainWindow());
}

std::shared_ptr<UIWindow> ZADApplication::placeholderWindow() {
    DCHECK_ON_MAIN_THREAD();
    // Created lazily on the first call with a zero frame and reused afterwards.
    if (!placeholderWindow_) {
        placeholderWindow_ = UIWindow::initWithFrame(CGRectZero);
    }
    return placeholderWindow_;
}

uint64_t ZADApplication::nextActiveViewID() {
    uint64_t next = 0;
    // Raised and read in one step on the queue, so concurrent callers never get the same value.
    dispatch_sync(lockQueue_, [&] { next = ++*activeViewID_; });
    return next;
}

PlistValue::Dictionary ZADApplication::parameters() const {
    auto device = ZADDevice::sharedInstance();
    return {{"appversion", PlistValue(version_)},
            {"bundleid", PlistValue(mainBundleIdentifier_.value_or(""))},
            {"osversion", PlistValue(device->systemVersion())},
            {"rdid", PlistValue(device->rawDeviceIdentifier())},
            {"lat", PlistValue(device->limitAdTrackingString())},
            {"sdkversion", PlistValue(ZADRequestVersionInfo::sdkVersion())}};
}

// Adapters.

std::optional<std::vector<std::string>> ZADApplication::availableAdapterNames() const {
    std::optional<std::vector<std::string>> names;
    // Returns a copy taken under the queue.
    dispatch_sync(lockQueue_, [&] { names = *availableAdapterNames_; });
    return names;
}

void ZADApplication::setAvailableAdapterNames(std::vector<std::string> names) {
    dispatch_sync(lockQueue_, [&] { *availableAdapterNames_ = std::move(names); });
}

namespace {
// Shared by every instance and kept across resets.
ZADApplication::AdapterNamesFilter& adapterNamesFilter() {
    static ZADApplication::AdapterNamesFilter filter;
    return filter;
}
} // namespace

void ZADApplication::setAvailableAdapterNamesFilter(AdapterNamesFilter filter) {
    adapterNamesFilter() = std::move(filter);
}

void ZADApplication::updateAvailableAdapterNamesWithPotentialAdapterNames(
    const std::optional<std::string>& potentialAdapterNames) {
    const auto& filter = adapterNamesFilter();
    // With neither names nor a filter, the stored list stays as it was.
    if (!potentialAdapterNames && !filter) {
        return;
    }
    std::vector<std::string> candidates;
    if (potentialAdapterNames) {
        // Example: " A, ,B" gives the candidates A and B.
        for (const auto& piece :
             NSString::componentsSeparatedByString(*potentialAdapterNames, ",")) {
            std::string name = NSString::stringByTrimmingWhitespaceAndNewlines(piece);
            if (!name.empty()) {
                candidates.push_back(std::move(name));
            }
        }
    }
    if (filter) {
        // The filter decides alone; the class check is skipped.
        setAvailableAdapterNames(filter(candidates));
        return;
    }
    // Keeps only names for which a class can be found.
    std::erase_if(candidates, [](const std::string& name) { return !NSClassFromString(name); });
    setAvailableAdapterNames(std::move(candidates));
}

// Statistics.

void ZADApplication::didUpdateStatisticDictionary(
    const std::shared_ptr<ZADStatisticDictionary>& dictionary) {
    adStatistics_->insert(dictionary);
}

ZADApplication::AdStatistics ZADApplication::pendingAdStatistics() {
    AdStatistics taken;
    // The swap empties the pending set and hands its contents to the caller.
    dispatch_sync(notificationSerialQueue_, [&] { taken.swap(*adStatistics_); });
    return taken;
}

void ZADApplication::didNotSendAdStatistics(const AdStatistics& statistics) {
    // Puts back statistics whose send failed, so a later take includes them.
    dispatch_sync(notificationSerialQueue_,
                  [&] { adStatistics_->insert(statistics.begin(), statistics.end()); });
}

void ZADApplication::incrementTotalAdRequestCount() {
    statistics_->incrementNumberForKeyShouldNotifyDelegate("preqs", false);
}

void ZADApplication::decrementTotalAdRequestCount() {
    statistics_->decrementNumberForKeyShouldNotifyDelegate("preqs", false);
}

void ZADApplication::incrementTotalAdClickCount() {
    statistics_->incrementNumberForKeyShouldNotifyDelegate("pclick", false);
}

void ZADApplication::incrementSequenceNumber() {
    statistics_->incrementNumberForKeyShouldNotifyDelegate("seq_num", false);
}

std::string ZADApplication::nextSequenceNumberAsString() {
    std::string text;
    dispatch_sync(statisticsSerialQueue_, [&] {
        incrementSequenceNumber();
        // The raised sequence number itself: each mediation ping of an attempt is told
        // apart by it (the request count would repeat for every ping of one load).
        text = statistics_->objectForKeyedSubscript("seq_num").stringValue();
    });
    return text;
}

uint64_t ZADApplication::timeSinceFirstAdRequestInMilliseconds() const {
    const PlistValue first = statistics_->objectForKeyedSubscript("basets");
    // Without a first-request time, or with a non-integer one, the result is 0.
    if (first.type() != PlistValue::Type::Integer) {
        return 0;
    }
    // Example: `basets` 1000 and now 6000 give 5000.
    return ZADMonotonicTimeInMilliseconds() - static_cast<uint64_t>(first.integerValue());
}

PlistValue::Dictionary
ZADApplication::nextRequestStatisticsDictionaryForSlot(bool slotIsMediating) {
    PlistValue::Dictionary snapshot;
    // All the updates and the snapshot happen in one step on the queue, so the snapshot is
    // consistent.
    dispatch_sync(statisticsSerialQueue_, [&] {
        const auto now = static_cast<long long>(ZADMonotonicTimeInMilliseconds());
        statistics_->setObjectForKeyedSubscript(PlistValue(now), "currts");
        // Set only once, to the time of the first request.
        if (statistics_->objectForKeyedSubscript("basets").isNull()) {
            statistics_->setObjectForKeyedSubscript(PlistValue(now), "basets");
        }
        incrementSequenceNumber();
        // A mediating slot lowers the request count; any other slot raises it.
        if (slotIsMediating) {
            decrementTotalAdRequestCount();
        } else {
            incrementTotalAdRequestCount();
        }
        snapshot = statistics_->dictionary();
    });
    return snapshot;
}

// The foreground ping.

void ZADApplication::willEnterForeground() {
    DCHECK_ON_MAIN_THREAD();
    if (!boolSetting("/zivido/ads/foreground_ping_enabled")) {
        return;
    }
    const uint64_t foregroundMoment = ZADMonotonicTimeInMilliseconds();
    const PlistValue delaySetting =
        NSUserDefaults::standardUserDefaults()->objectForKey("/zivido/ads/foreground_ping_delay");
    double delay = kDefaultForegroundPingDelay;
    if (!delaySetting.isNull()) {
        // Example: "2.5" gives 2.5 seconds, while "-1" keeps the default.
        const double seconds = PlistValue(delaySetting.stringValue()).doubleValue();
        if (seconds >= 0) {
            delay = seconds;
        }
    }
    std::weak_ptr<ZADApplication> weak = self<ZADApplication>();
    // If the application is released before the delay ends, no ping is sent.
    dispatch_after(delay, dispatch_get_main_queue(), [weak, foregroundMoment] {
        if (auto self = weak.lock()) {
            self->sendForegroundPing(foregroundMoment);
        }
    });
}

void ZADApplication::sendForegroundPing(uint64_t foregroundMoment) {
    std::string text =
        NSUserDefaults::standardUserDefaults()->stringForKey("/zivido/ads/foreground_ping_url");
    if (text.empty()) {
        return;
    }
    auto device = ZADDevice::sharedInstance();
    // Seconds since the foreground moment. Example: monotonic 10000 to 12500 gives 2.5, so `ts` is
    // the current epoch second minus 2.5, truncated.
    const double elapsed =
        static_cast<double>(ZADMonotonicTimeInMilliseconds() - foregroundMoment) / 1000;
    const auto seconds = static_cast<long>(NSDate::date().timeIntervalSince1970() - elapsed);
    // Every value is escaped as a query value: the template may put any of them into the
    // query.
    const auto escaped = [](const std::string& value) {
        return PlistValue(ZADURLEncoding::zad_stringByEscapingAsURLParameter(value));
    };
    PlistValue::Dictionary macros{{"ts", escaped(std::to_string(seconds))},
                                  {"lat", escaped(device->limitAdTrackingString())},
                                  {"id", escaped("wfocus")},
                                  {"app", escaped("1")},
                                  {"package_name", escaped(mainBundleIdentifier_.value_or(""))}};
    // `rdid` is added only when it is non-empty.
    if (auto rdid = device->rawDeviceIdentifier(); !rdid.empty()) {
        macros["rdid"] = escaped(rdid);
    }
    // Replaces the template's keywords with the escaped values in place.
    ZADReplaceContentAdditions::zad_substituteAtQuotedKeywordsWithExpansionDictionary(text, macros);
    auto url = NSURL::URLWithString(text);
    // No ping is sent for text that does not parse as a URL.
    if (!url) {
        return;
    }
    auto retry =
        ZADNSURLUtilities::zad_URLByAppendingQueryParameters(*url, {{"retry", PlistValue("1")}});
    // The retry URL carries `retry=1`; if it cannot be built, the original URL is used instead.
    ZADPinger::sharedInstance()->pingWithRetryGroupKeyURLRetryURLString(
        kForegroundPingGroup, url, retry ? retry->absoluteString() : url->absoluteString());
}
