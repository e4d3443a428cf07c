// The handler of "reward": "action" "video_start" tells the ad view's rewarded-video
// delegate that the video started; "grant" gives it a reward of the kind "type" and the
// decimal "amount". A grant without a kind, or whose amount is not a finite decimal
// number of at least 0, grants nothing and is logged: a page cannot hand out a reward
// nobody can count, nor take one back. Nor can it grant before its ad is on screen: a
// grant it sent before then grants nothing (logged), even when handled later.
// Other actions do nothing. Main thread.
#pragma once

#include "ads/render/zmsg/ZADZMSGHandler.h"

#include <memory>
#include <string>

class ZADRewardBasedVideoAdZMSGHandler : public ZADZMSGHandler {
    NS_OBJECT(ZADRewardBasedVideoAdZMSGHandler)
public:
    static std::shared_ptr<ZADRewardBasedVideoAdZMSGHandler> init() {
        return make<ZADRewardBasedVideoAdZMSGHandler>();
    }

    const ActionTable& actionBlockDictionary() const override;

private:
    ZADRewardBasedVideoAdZMSGHandler() = default;

    void adViewDidReceiveRewardNotification(const std::shared_ptr<ZADAdView>& adView,
                                            const Parameters& parameters);
    void grantRewardWithParameters(const std::shared_ptr<ZADAdView>& adView,
                                   const Parameters& parameters);
};
