// The ZEZ banner loads a scenario starts ("ad-load zez-banner 320x50,300x250 UNIT"): a
// ZEZ banner of the first size, offering all of them, loads a ZEZ request with the key
// window's screen as its root. What its page tells the app is written to the program's
// account ("ad: app event UNIT: NAME INFO", each cut at 200 bytes, 20 events a banner,
// then one line saying the rest are dropped); a custom-rendered ad is rendered at once as a
// plain view, its impression counted ("ad: custom-rendered UNIT: ..."). A scenario checks
// at its end that none is still under way. Main thread only.
#pragma once

#include "ads/formats/public/ZADAppEventDelegate.h"
#include "ads/formats/public/ZADBannerViewDelegate.h"
#include "ads/formats/public/ZEZCustomRenderedBannerViewDelegate.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/CGGeometry.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ZEZBannerView;

class ScenarioZEZBannerLoads : public NSObject,
                               public ZADBannerViewDelegate,
                               public ZADAppEventDelegate,
                               public ZEZCustomRenderedBannerViewDelegate {
    NS_OBJECT(ScenarioZEZBannerLoads)
public:
    static std::shared_ptr<ScenarioZEZBannerLoads> sharedInstance();
    static void resetForTesting();

    // Starts one load of a new banner; `sizes` is not empty.
    void startLoad(const std::vector<CGSize>& sizes, const std::string& adUnit);
    // An error naming every load that has not ended.
    ErrorOr<void> checkEveryLoadEnded() const;

    void adViewDidReceiveAd(ZADBannerView& banner) override;
    void adViewDidFailToReceiveAdWithError(ZADBannerView& banner,
                                           const std::shared_ptr<NSError>& error) override;
    void adViewDidReceiveAppEventWithInfo(ZEZBannerView& banner, const std::string& name,
                                          const std::optional<std::string>& info) override;
    void
    bannerViewDidReceiveCustomRenderedAd(ZEZBannerView& banner,
                                         const std::shared_ptr<ZEZCustomRenderedAd>& ad) override;

private:
    ScenarioZEZBannerLoads() = default;

    void loadEnded(const ZADBannerView& banner);

    // Every banner started, kept for the run as a screen keeps its ad; and those whose
    // load has not ended.
    std::vector<std::shared_ptr<ZEZBannerView>> banners_;
    std::vector<const ZADBannerView*> running_;
    // How many app events each banner has sent.
    std::map<const ZEZBannerView*, int> appEventLines_;
};
