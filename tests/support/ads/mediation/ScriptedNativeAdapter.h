// Native mediation adapters whose networks a test scripts, registered by name: one whose
// network leaves clicks and impressions to the engine, and one whose network records them
// itself. Each delivers the ad object the test's script makes (any object: a network's
// app-install ad, or something no format takes), or fails with no fill when the script
// makes none. Every adapter made is remembered with what it was asked for. Main thread.
#pragma once

#include "ads/mediation/ZADMAdNetworkAdapter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ScriptedNativeAdapter : public NSObject, public ZADMAdNetworkAdapter {
    NS_OBJECT(ScriptedNativeAdapter)
public:
    using AdScript = std::function<std::shared_ptr<NSObject>()>;

    static constexpr const char* kNative = "ZADMScriptedNativeAdapter";
    static constexpr const char* kSelfTracking = "ZADMScriptedNativeSelfTrackingAdapter";

    // Registers both classes (again harmless).
    static void registerClasses();
    // The adapters made since the last reset, oldest first.
    static std::vector<std::shared_ptr<ScriptedNativeAdapter>>& made();
    // What the next native requests deliver; empty: no fill.
    static AdScript& script();
    // Forgets the adapters and the script.
    static void reset();

    ScriptedNativeAdapter(bool selfTracking, std::weak_ptr<ZADMAdNetworkConnector> connector)
        : selfTracking_(selfTracking), connector_(std::move(connector)) {}

    void getBannerWithSize(ZADAdSize) override { asked_.push_back("banner"); }
    void getInterstitial() override { asked_.push_back("interstitial"); }
    void stopBeingDelegate() override { stopped_ = true; }
    bool isBannerAnimationOK(long) override { return true; }
    void
    presentInterstitialFromRootViewController(const std::shared_ptr<UIViewController>&) override {}
    // Writes down "native <types> / <option classes>" and delivers the script's ad.
    void
    getNativeAdWithAdTypesOptions(const std::vector<std::string>& adTypes,
                                  const std::vector<std::shared_ptr<NSObject>>& options) override;
    bool handlesUserClicks() const override { return selfTracking_; }
    bool handlesUserImpressions() const override { return selfTracking_; }

    const std::vector<std::string>& asked() const { return asked_; }
    bool stopped() const { return stopped_; }
    std::shared_ptr<ZADMAdNetworkConnector> connector() const { return connector_.lock(); }

private:
    bool selfTracking_;
    std::weak_ptr<ZADMAdNetworkConnector> connector_;
    std::vector<std::string> asked_;
    bool stopped_ = false;
};
