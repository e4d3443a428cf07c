// What the rewarded-video handler tells the ad view's owner: the video started, or the
// page granted a reward. Both optional. Main thread.
#pragma once

#include <memory>

class ZADAdReward;
class ZADRewardBasedVideoAdZMSGHandler;

class ZADRewardBasedVideoAdZMSGHandlerDelegate {
public:
    virtual ~ZADRewardBasedVideoAdZMSGHandlerDelegate() = default;

    virtual void rewardBasedVideoAdZMSGHandlerDidReceiveStartVideoNotification(
        ZADRewardBasedVideoAdZMSGHandler& handler) {}
    virtual void rewardBasedVideoAdZMSGHandlerDidReceiveRewardNotificationWithRewardItem(
        ZADRewardBasedVideoAdZMSGHandler& handler, const std::shared_ptr<ZADAdReward>& reward) {}
};
