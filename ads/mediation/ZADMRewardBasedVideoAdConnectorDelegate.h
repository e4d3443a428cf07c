// What a reward-based video connector tells the reward ad that runs its waterfall: set-up
// finished or failed, an ad arrived or did not, and what the user did with the ad. Every
// method is optional: the empty body is a delegate that does not listen. Main thread.
#pragma once

#include <memory>

class NSError;
class ZADAdReward;
class ZADMRewardBasedVideoAdNetworkConnector;

class ZADMRewardBasedVideoAdConnectorDelegate {
public:
    using Connector = ZADMRewardBasedVideoAdNetworkConnector;

    virtual ~ZADMRewardBasedVideoAdConnectorDelegate() = default;
    virtual void connectorDidSetUpRewardBasedVideoAd(Connector& connector) {}
    virtual void
    connectorDidFailToSetUpRewardBasedVideoAdWithError(Connector& connector,
                                                       const std::shared_ptr<NSError>& error) {}
    virtual void connectorDidReceiveRewardBasedVideoAd(Connector& connector) {}
    virtual void
    connectorDidFailToReceiveRewardBasedVideoAdWithError(Connector& connector,
                                                         const std::shared_ptr<NSError>& error) {}
    virtual void connectorDidReceiveClick(Connector& connector) {}
    // The reward the adapter reports; null when it reports none.
    virtual void connectorDidRewardUserWithReward(Connector& connector,
                                                  const std::shared_ptr<ZADAdReward>& reward) {}
    virtual void connectorDidOpenRewardBasedVideoAd(Connector& connector) {}
    virtual void connectorDidStartPlayingRewardBasedVideoAd(Connector& connector) {}
    virtual void connectorDidCloseRewardBasedVideoAd(Connector& connector) {}
    virtual void connectorWillLeaveApplication(Connector& connector) {}
};
