/*
 * Registers five reward-based video adapter classes, each fixing a set-up mode and an answer mode
 * in its class methods; those build one ScriptedRewardAdapter per connector and add it to a
 * process-wide list. setUp and requestRewardBasedVideoAd follow the modes. The public actions
 * (finishSetUp, deliver, fail, click, open and the rest) each forward one callback to the
 * connector whatever the mode, even after stopBeingDelegate. The connector is held weakly, so
 * every call to it is skipped once it is gone.
 */
#include "tests/support/ads/mediation/ScriptedRewardAdapter.h"

#include "ads/core/public/ZADRequestError.h"
#include "ads/mediation/ZADMRewardBasedVideoAdNetworkConnector.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSError.h"

namespace {
class ScriptedRewardClassMethods : public NSObject,
                                   public ZADMRewardBasedVideoAdNetworkAdapter::ClassMethods {
public:
    ScriptedRewardClassMethods(ScriptedRewardAdapter::SetUp setUp,
                               ScriptedRewardAdapter::Answer answer)
        : setUp_(setUp), answer_(answer) {}
    std::shared_ptr<ZADMRewardBasedVideoAdNetworkAdapter>
    initWithRewardBasedVideoAdNetworkConnector(
        const Class& cls,
        const std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector>& connector) const override {
        // The registered name is kept so madeOf can find the adapter by it.
        auto adapter =
            std::make_shared<ScriptedRewardAdapter>(cls.name, setUp_, answer_, connector);
        ScriptedRewardAdapter::made().push_back(adapter);
        return adapter;
    }
    std::optional<std::string> adapterVersion() const override { return "1.0"; }

private:
    ScriptedRewardAdapter::SetUp setUp_;
    ScriptedRewardAdapter::Answer answer_;
};

// Each call registers a class whose class methods carry one fixed pair of modes for every adapter
// they make.
void addRewardClass(const char* name, ScriptedRewardAdapter::SetUp setUp,
                    ScriptedRewardAdapter::Answer answer) {
    ClassRegistry::shared().registerClass(
        Class{name,
              "NSObject",
              nullptr,
              {},
              std::make_shared<ScriptedRewardClassMethods>(setUp, answer)});
}
} // namespace

void ScriptedRewardAdapter::registerClasses() {
    addRewardClass(kFill, SetUp::AtOnce, Answer::Fill);
    addRewardClass(kNoFill, SetUp::AtOnce, Answer::NoFill);
    addRewardClass(kSilent, SetUp::AtOnce, Answer::Silent);
    addRewardClass(kSlowSetUp, SetUp::Later, Answer::Fill);
    addRewardClass(kSetUpFails, SetUp::Fails, Answer::Fill);
}

std::vector<std::shared_ptr<ScriptedRewardAdapter>>& ScriptedRewardAdapter::made() {
    static std::vector<std::shared_ptr<ScriptedRewardAdapter>> adapters;
    return adapters;
}

// Because made is in creation order, this returns the oldest adapter of the class, or null when
// none was made since the list was last cleared.
std::shared_ptr<ScriptedRewardAdapter> ScriptedRewardAdapter::madeOf(const std::string& className) {
    for (const auto& adapter : made()) {
        if (adapter->adapterClassName() == className) {
            return adapter;
        }
    }
    return nullptr;
}

// Counts every call. AtOnce reports success at once; Fails reports an error in domain
// scripted.network with code 3; Later reports nothing until the test calls finishSetUp.
void ScriptedRewardAdapter::setUp() {
    ++setUps_;
    if (setUp_ == SetUp::AtOnce) {
        finishSetUp();
    } else if (setUp_ == SetUp::Fails) {
        if (auto to = connector()) {
            to->adapterDidFailToSetUpRewardBasedVideoAdWithError(
                *this, NSError::errorWithDomainCodeUserInfo("scripted.network", 3, {}));
        }
    }
}

// The connector's credentials are recorded before answering (nullopt once the connector is gone),
// so askedWith gains one entry per request. Fill delivers, NoFill fails with no fill, and Silent
// leaves the request unanswered.
void ScriptedRewardAdapter::requestRewardBasedVideoAd() {
    auto to = connector();
    askedWith_.push_back(to ? to->credentials() : std::nullopt);
    if (answer_ == Answer::Fill) {
        deliver();
    } else if (answer_ == Answer::NoFill) {
        fail(ZADRequestError::errorWithCode(ZADRequestError::NoFill));
    }
}

// Only counts; open and playback callbacks come only when the test calls them.
void ScriptedRewardAdapter::presentRewardBasedVideoAdWithRootViewController(
    const std::shared_ptr<UIViewController>&) {
    ++presentations_;
}

// Calls one connector member that takes only the adapter:
// tell(&ZADMRewardBasedVideoAdNetworkConnector::adapterDidGetAdClick) calls
// adapterDidGetAdClick(*this) on the live connector, and does nothing once it is gone.
void ScriptedRewardAdapter::tell(void (ZADMRewardBasedVideoAdNetworkConnector::*callback)(
    ZADMRewardBasedVideoAdNetworkAdapter&)) {
    if (auto to = connector()) {
        ((*to).*callback)(*this);
    }
}

void ScriptedRewardAdapter::finishSetUp() {
    tell(&ZADMRewardBasedVideoAdNetworkConnector::adapterDidSetUpRewardBasedVideoAd);
}

void ScriptedRewardAdapter::deliver() {
    tell(&ZADMRewardBasedVideoAdNetworkConnector::adapterDidReceiveRewardBasedVideoAd);
}

// Takes its own path because this callback carries the error as well as the adapter.
void ScriptedRewardAdapter::fail(const std::shared_ptr<NSError>& error) {
    if (auto to = connector()) {
        to->adapterDidFailToLoadRewardBasedVideoAdwithError(*this, error);
    }
}

void ScriptedRewardAdapter::click() {
    tell(&ZADMRewardBasedVideoAdNetworkConnector::adapterDidGetAdClick);
}

void ScriptedRewardAdapter::open() {
    tell(&ZADMRewardBasedVideoAdNetworkConnector::adapterDidOpenRewardBasedVideoAd);
}

void ScriptedRewardAdapter::startPlaying() {
    tell(&ZADMRewardBasedVideoAdNetworkConnector::adapterDidStartPlayingRewardBasedVideoAd);
}

void ScriptedRewardAdapter::close() {
    tell(&ZADMRewardBasedVideoAdNetworkConnector::adapterDidCloseRewardBasedVideoAd);
}

void ScriptedRewardAdapter::leaveApplication() {
    tell(&ZADMRewardBasedVideoAdNetworkConnector::adapterWillLeaveApplication);
}

// Takes its own path because this callback carries the reward object.
void ScriptedRewardAdapter::reward(const std::shared_ptr<ZADAdReward>& reward) {
    if (auto to = connector()) {
        to->adapterDidRewardUserWithReward(*this, reward);
    }
}
