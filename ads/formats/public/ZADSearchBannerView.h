// A banner for search ads. With a fixed ad size it is an ordinary banner view. With the
// fluid size it has no slot: it hosts a dynamic-height search banner view, which loads
// the search-ads page of a dynamic-height search request itself and grows with its ads,
// and it turns that view's news into the banner delegate's callbacks (a link the user
// followed is opened outside the application). The application sizes the banner when its
// ad size delegate hears of a new height. Main thread only.
#pragma once

#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZADDynamicHeightSearchBannerViewDelegate.h"

#include <memory>
#include <string>

class ZADDynamicHeightSearchBannerView;

class ZADSearchBannerView : public ZADBannerView, public ZADDynamicHeightSearchBannerViewDelegate {
    NS_OBJECT(ZADSearchBannerView)
public:
    static std::shared_ptr<ZADSearchBannerView> initWithFrameAdSize(const CGRect& frame,
                                                                    ZADAdSize adSize);
    static std::shared_ptr<ZADSearchBannerView> initWithAdSize(ZADAdSize adSize);
    static std::shared_ptr<ZADSearchBannerView> initWithAdSizeOrigin(ZADAdSize adSize,
                                                                     const CGPoint& origin);
    // The ad size is the frame's size, as a banner's.
    static std::shared_ptr<ZADSearchBannerView> initWithFrame(const CGRect& frame);
    static std::shared_ptr<ZADSearchBannerView> init() { return initWithFrame(CGRectZero); }
    static std::shared_ptr<ZADSearchBannerView> alloc() { return init(); }

    // The dynamic-height view's load when there is one, else the banner's.
    void loadRequest(const std::shared_ptr<ZADRequest>& request) override;
    const std::string& adUnitID() const override;
    void setAdUnitID(std::string adUnitID) override;
    // Present only for the fluid ad size.
    const std::shared_ptr<ZADDynamicHeightSearchBannerView>& dynamicHeightAdView() const {
        return dynamicHeightAdView_;
    }

    // The banner's, then the dynamic-height view is hidden exactly while the banner has
    // no area.
    void setBounds(const CGRect& bounds) override;

    void bannerViewDidReceiveAd(ZADDynamicHeightSearchBannerView& bannerView) override;
    void bannerViewDidFailToReceiveAdWithError(ZADDynamicHeightSearchBannerView& bannerView,
                                               const std::shared_ptr<NSError>& error) override;
    void bannerViewDidUpdateDesiredContentSize(ZADDynamicHeightSearchBannerView& bannerView,
                                               CGSize size) override;
    void bannerViewDidReceiveLandingPageURL(ZADDynamicHeightSearchBannerView& bannerView,
                                            const std::shared_ptr<NSURL>& URL) override;

protected:
    ZADSearchBannerView() = default;
    void commonInitWithAdSize(ZADAdSize adSize) override;

private:
    std::shared_ptr<ZADDynamicHeightSearchBannerView> dynamicHeightAdView_;
};
