// Reward-based video adapters whose networks a test scripts, registered by name as the
// server names adapters: one that sets up and fills at once, one that answers no fill, one
// that never answers a request, one whose set-up waits for the test, and one whose set-up
// fails. Every adapter made is remembered, with the credentials it was asked with on each
// request, so a test can make one answer late or act out what its user does. Main thread.
#pragma once

#include "ads/mediation/ZADMRewardBasedVideoAdNetworkAdapter.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSError;
class ZADAdReward;

class ScriptedRewardAdapter : public NSObject, public ZADMRewardBasedVideoAdNetworkAdapter {
    NS_OBJECT(ScriptedRewardAdapter)
public:
    enum class SetUp { AtOnce, Later, Fails };
    enum class Answer { Fill, NoFill, Silent };

    static constexpr const char* kFill = "ZADMScriptedRewardFillAdapter";
    static constexpr const char* kNoFill = "ZADMScriptedRewardNoFillAdapter";
    static constexpr const char* kSilent = "ZADMScriptedRewardSilentAdapter";
    static constexpr const char* kSlowSetUp = "ZADMScriptedRewardSlowSetUpAdapter";
    static constexpr const char* kSetUpFails = "ZADMScriptedRewardSetUpFailsAdapter";

    // Registers every class above (again harmless).
    static void registerClasses();
    // The adapters made since the last clear, oldest first.
    static std::vector<std::shared_ptr<ScriptedRewardAdapter>>& made();
    // The one adapter of the class, or null.
    static std::shared_ptr<ScriptedRewardAdapter> madeOf(const std::string& className);

    ScriptedRewardAdapter(std::string className, SetUp setUp, Answer answer,
                          std::weak_ptr<ZADMRewardBasedVideoAdNetworkConnector> connector)
        : className_(std::move(className)), setUp_(setUp), answer_(answer),
          connector_(std::move(connector)) {}

    void setUp() override;
    void requestRewardBasedVideoAd() override;
    void presentRewardBasedVideoAdWithRootViewController(
        const std::shared_ptr<UIViewController>&) override;
    void stopBeingDelegate() override { stopped_ = true; }

    // What the network or its user does now, whatever the script (even once stopped, as a
    // network that calls late does).
    void finishSetUp();
    void deliver();
    void fail(const std::shared_ptr<NSError>& error);
    void click();
    void open();
    void startPlaying();
    void close();
    void leaveApplication();
    void reward(const std::shared_ptr<ZADAdReward>& reward);

    const std::string& adapterClassName() const { return className_; }
    std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector> connector() const {
        return connector_.lock();
    }
    bool stopped() const { return stopped_; }
    int setUps() const { return setUps_; }
    int presentations() const { return presentations_; }
    // The connector's credentials at each request.
    const std::vector<std::optional<PlistValue::Dictionary>>& askedWith() const {
        return askedWith_;
    }

private:
    std::string className_;
    SetUp setUp_;
    Answer answer_;
    std::weak_ptr<ZADMRewardBasedVideoAdNetworkConnector> connector_;
    bool stopped_ = false;
    int setUps_ = 0;
    int presentations_ = 0;
    std::vector<std::optional<PlistValue::Dictionary>> askedWith_;
};
