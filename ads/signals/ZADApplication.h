// The engine's application-wide facts and state: the early activities run once per
// process, the application's version, bundle identifier, store metadata, windows and
// orientations, whether ads may load now, the mediation adapters present, and the
// application statistics every request carries ("session_id", the request count "preqs",
// the click count "pclick", the sequence number "seq_num", the latest and first request
// times "currts" and "basets" on the engine clock), with the statistics of single ads
// waiting to travel with the next request. Each time the application comes to the
// foreground (and at launch) it sends the foreground ping, when the server enables it.
//
// Any thread, except where a method says main thread: the adapter names live on the lock
// queue, the application statistics' steps on the statistics queue, the pending ad
// statistics on the notification queue.
#pragma once

#include "ads/signals/ZADStatisticDictionaryDelegate.h"
#include "platform/base/NSObject.h"
#include "platform/dispatch/QueueBound.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/PlistValue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class UIWindow;
class ZADContentHashing;
class ZADSession;
class ZADStatisticDictionary;

// Posted by the engine's public switch (ZADMobileAds, the object) when the application's
// volume or mute flag changed.
inline constexpr const char* ZADMobileAdsApplicationVolumeDidChangeNotification =
    "ZADMobileAdsApplicationVolumeDidChangeNotification";

class ZADApplication : public NSObject, public ZADStatisticDictionaryDelegate {
    NS_OBJECT(ZADApplication)
public:
    using AdStatistics = std::set<std::shared_ptr<ZADStatisticDictionary>>;
    static constexpr const char* kForegroundPingGroup = "zivido_fp";
    static constexpr double kDefaultForegroundPingDelay = 10.0;

    static std::shared_ptr<ZADApplication> sharedInstance();
    // A fresh object in place of the shared one, and the early activities not yet run
    // (between tests).
    static void resetForTesting();
    ~ZADApplication() override;

    // Start-up. Main thread. The engine's composition root says what the early activities
    // are (they start pieces of every layer); the first run after that runs them, once
    // per process. Without them (a layer tested alone) a run starts nothing.
    using EarlyActivities = std::function<void(ZADApplication&)>;
    static void setEarlyActivities(EarlyActivities activities);
    void runEarlyActivities();
    static bool earlyActivitiesDone();
    void appDidFinishLaunching() { appFinishedLaunching_ = true; }
    // Main thread. Content hashing over the main window's root view (ZADContentHashing).
    void startContentHashing();
    void stopContentHashing();
    // Any thread (it waits for the content-hashing queue): the fingerprint of the best
    // content record, its score lowered for serving it; nothing when no record scores
    // above 0.
    std::optional<std::string> fingerprintWithServedPenaltyDeduction();

    // Application facts.
    // Info.plist's bundle version; "" when missing.
    const std::string& version() const { return version_; }
    const std::optional<std::string>& mainBundleIdentifier() const { return mainBundleIdentifier_; }
    const std::shared_ptr<ZADSession>& currentSession() const { return currentSession_; }
    const std::shared_ptr<ZADStatisticDictionary>& statistics() const { return statistics_; }
    // Main thread. Whether ads may load now: outside the background always; in the
    // background only while the launch has not finished.
    bool active() const;
    // The volume of ad audio relative to the application's and its mute flag, as the
    // application set them through the engine's public switch; any thread. A setter
    // answers whether the value changed.
    float applicationVolume() const { return applicationVolume_; }
    bool setApplicationVolume(float volume) {
        return applicationVolume_.exchange(volume) != volume;
    }
    bool applicationMuted() const { return applicationMuted_; }
    bool setApplicationMuted(bool muted) { return applicationMuted_.exchange(muted) != muted; }
    // Limited to 0...1, as requests and ad pages are told.
    float clampedApplicationVolume() const;
    // Whether ads may load while the application is not active: only once the application
    // enabled it (ZADMobileAds).
    bool backgroundLoadingEnabled() const { return backgroundLoadingEnabled_; }
    void enableBackgroundAdLoading() { backgroundLoadingEnabled_ = true; }
    // And reload there: also the setting "/zivido/ads/bg_reload_enabled".
    bool backgroundReloadingEnabled() const;
    bool isSplitScreenEnabled() const;
    // "iTunesMetadata.plist" beside the documents folder; its dictionary, read once
    // (empty when it cannot be read).
    static std::string iTunesMetadataPath();
    PlistValue::Dictionary iTunesMetadata() const;
    // Main thread. The application's key window, else its frontmost one; null without any.
    std::shared_ptr<UIWindow> mainWindow() const;
    // Main thread. The orientations the main window allows.
    unsigned long mainWindowSupportedInterfaceOrientations() const;
    // Main thread. A plain window of the engine's own, made on first use and kept: views
    // that must be in a window without being seen go in it. Never made key, so it is never
    // the main window.
    std::shared_ptr<UIWindow> placeholderWindow();
    // 1, 2, 3 ...
    uint64_t nextActiveViewID();
    // "appversion", "bundleid", "osversion", "rdid", "lat", "sdkversion".
    PlistValue::Dictionary parameters() const;

    // The class names of the mediation adapters in the program; nothing until stored.
    std::optional<std::vector<std::string>> availableAdapterNames() const;
    void setAvailableAdapterNames(std::vector<std::string> names);
    // From the server's comma-separated candidates: those the mediation layer's filter
    // keeps (it adds its built-in names, and a missing list stores just those). Without a
    // filter (a layer tested alone), those that name a registered class, and nothing
    // leaves the list unchanged.
    void updateAvailableAdapterNamesWithPotentialAdapterNames(
        const std::optional<std::string>& potentialAdapterNames);
    using AdapterNamesFilter =
        std::function<std::vector<std::string>(const std::vector<std::string>& candidates)>;
    static void setAvailableAdapterNamesFilter(AdapterNamesFilter filter);

    // Statistics.
    dispatch_queue_t notificationQueue() override { return notificationSerialQueue_; }
    void didUpdateStatisticDictionary(
        const std::shared_ptr<ZADStatisticDictionary>& dictionary) override;
    // The ad statistics changed since last taken, handed over (emptied here).
    AdStatistics pendingAdStatistics();
    // Statistics taken that did not leave: they wait for a later request.
    void didNotSendAdStatistics(const AdStatistics& statistics);
    void incrementTotalAdRequestCount();
    void decrementTotalAdRequestCount();
    void incrementTotalAdClickCount();
    void incrementSequenceNumber();
    // Raises "seq_num" and answers its text: mediation's sequence number, new for each ping.
    std::string nextSequenceNumberAsString();
    // 0 before the first request.
    uint64_t timeSinceFirstAdRequestInMilliseconds() const;
    // One request's statistics: "currts" now, "basets" at the first, "seq_num" raised,
    // "preqs" raised (lowered for a mediating slot); the whole dictionary after that.
    PlistValue::Dictionary nextRequestStatisticsDictionaryForSlot(bool slotIsMediating);

    // Main thread. Schedules the foreground ping when the server enables it.
    void willEnterForeground();
    // A click on the ad takes the user out of the application. When it becomes active
    // again, the click's round trip [click moment, now] joins the ad's "tclick" statistics
    // (from its "tclickcurr"), so it travels with the next request.
    void
    willLeaveApplicationDueToClickOnAd(const std::shared_ptr<ZADStatisticDictionary>& adStatistics);
    void didBecomeActive();

private:
    ZADApplication();
    void observeApplication();
    void sendForegroundPing(uint64_t foregroundMoment);

    std::shared_ptr<DispatchQueue> lockQueue_;
    dispatch_queue_t notificationSerialQueue_;
    dispatch_queue_t statisticsSerialQueue_;
    std::string version_;
    std::optional<std::string> mainBundleIdentifier_;
    std::shared_ptr<ZADSession> currentSession_;
    std::shared_ptr<ZADStatisticDictionary> statistics_;
    std::atomic<bool> appFinishedLaunching_{false};
    std::atomic<bool> backgroundLoadingEnabled_{false};
    std::atomic<bool> applicationMuted_{false};
    std::atomic<float> applicationVolume_{1.0f};
    std::shared_ptr<NSObject> willEnterForegroundObserver_;
    std::shared_ptr<NSObject> didBecomeActiveObserver_;
    std::shared_ptr<ZADContentHashing> contentHashing_;
    // Main thread only.
    std::shared_ptr<UIWindow> placeholderWindow_;
    QueueBound<std::optional<std::vector<std::string>>> availableAdapterNames_{lockQueue_};
    QueueBound<uint64_t> activeViewID_{lockQueue_, 0};
    QueueBound<std::shared_ptr<ZADStatisticDictionary>> backgroundingAdStatistics_{
        statisticsSerialQueue_};
    QueueBound<AdStatistics> adStatistics_{notificationSerialQueue_};
    // Read once, on first use.
    mutable std::once_flag iTunesMetadataOnce_;
    mutable PlistValue::Dictionary iTunesMetadata_;
};
