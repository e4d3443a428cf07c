// Mediation adapters whose networks a test scripts, registered by name as the server names
// adapters: one that fills at once with a banner view (or an interstitial), one that
// answers no fill, one that fails with an error, and one that never answers (until the
// test makes it); and classes for the discovery rules (a subclass of a conforming class,
// a reward-only class, an old-interface adapter, a class that conforms to nothing but
// whose instances answer an interstitial request). Every adapter made is remembered, so a
// test can make one answer late. Main thread.
#pragma once

#include "ads/mediation/ZADMAdNetworkAdapter.h"

#include <memory>
#include <string>
#include <vector>

class NSError;
class UIView;

class ScriptedAdapter : public NSObject, public ZADMAdNetworkAdapter {
    NS_OBJECT(ScriptedAdapter)
public:
    enum class Behaviour { Fill, NoFill, Error, Silent };

    static constexpr const char* kFill = "ZADMScriptedFillAdapter";
    static constexpr const char* kNoFill = "ZADMScriptedNoFillAdapter";
    static constexpr const char* kError = "ZADMScriptedErrorAdapter";
    static constexpr const char* kSilent = "ZADMScriptedSilentAdapter";
    static constexpr const char* kFillSubclass = "ZADMScriptedFillAdapterSubclass";
    static constexpr const char* kRewardOnly = "ZADMScriptedRewardOnlyAdapter";
    static constexpr const char* kOldAPI = "ZADMScriptedOldAPIAdapter";
    static constexpr const char* kInterstitialAnswerer = "ZADMScriptedInterstitialAnswerer";

    // Registers every class above (again harmless).
    static void registerClasses();
    // The adapters made since the last clear, oldest first.
    static std::vector<std::shared_ptr<ScriptedAdapter>>& made();

    ScriptedAdapter(Behaviour behaviour, std::weak_ptr<ZADMAdNetworkConnector> connector)
        : behaviour_(behaviour), connector_(std::move(connector)) {}

    void getBannerWithSize(ZADAdSize adSize) override;
    void getInterstitial() override;
    void stopBeingDelegate() override { stopped_ = true; }
    bool isBannerAnimationOK(long) override { return true; }
    void
    presentInterstitialFromRootViewController(const std::shared_ptr<UIViewController>&) override {
        ++presentations_;
    }
    std::optional<bool> changeAdSizeTo(ZADAdSize) override { return true; }

    // What the network does now, whatever its script: a banner view, or a failure.
    void deliverView();
    void fail(const std::shared_ptr<NSError>& error);

    const std::shared_ptr<ZADMAdNetworkConnector> connector() const { return connector_.lock(); }
    bool stopped() const { return stopped_; }
    const std::vector<std::string>& asked() const { return asked_; }
    const std::shared_ptr<UIView>& lastView() const { return lastView_; }
    int presentations() const { return presentations_; }

private:
    void answer(bool interstitial);

    Behaviour behaviour_;
    std::weak_ptr<ZADMAdNetworkConnector> connector_;
    bool stopped_ = false;
    std::vector<std::string> asked_;
    std::shared_ptr<UIView> lastView_;
    int presentations_ = 0;
};
