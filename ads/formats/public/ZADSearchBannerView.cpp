/*
 * Builds search banners that take one of two paths, chosen once in commonInitWithAdSize: a fixed
 * ad size runs as an ordinary banner, while the fluid size creates a hosted dynamic-height view
 * and leaves the banner's own loading unused. From then on, loadRequest and adUnitID go to the
 * hosted view whenever dynamicHeightAdView_ is set, and setAdUnitID writes to both. The hosted
 * view reports back through the delegate methods at the end, which turn its events into banner
 * delegate and ad size delegate calls.
 */
#include "ads/formats/public/ZADSearchBannerView.h"

#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/public/ZADAdSizeDelegate.h"
#include "ads/formats/public/ZADBannerViewDelegate.h"
#include "ads/formats/public/ZADDynamicHeightSearchBannerView.h"
#include "platform/base/Check.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIApplication.h"

std::shared_ptr<ZADSearchBannerView> ZADSearchBannerView::initWithFrameAdSize(const CGRect& frame,
                                                                              ZADAdSize adSize) {
    return initWithViewFrameAdSize<ZADSearchBannerView>(frame, adSize);
}

std::shared_ptr<ZADSearchBannerView> ZADSearchBannerView::initWithAdSize(ZADAdSize adSize) {
    return initWithViewFrameAdSize<ZADSearchBannerView>(CGRectZero, adSize);
}

std::shared_ptr<ZADSearchBannerView>
ZADSearchBannerView::initWithAdSizeOrigin(ZADAdSize adSize, const CGPoint& origin) {
    // The ad-size initializer has already set the frame's size; only the origin is replaced, so
    // the size stays as the ad size gave it.
    auto view = initWithAdSize(adSize);
    view->setViewFrame(CGRect{origin, view->frame().size});
    return view;
}

std::shared_ptr<ZADSearchBannerView> ZADSearchBannerView::initWithFrame(const CGRect& frame) {
    // The frame's size becomes the ad size, e.g. a 320x50 frame asks for a 320x50 ad.
    return initWithViewFrameAdSize<ZADSearchBannerView>(frame, ZADAdSizeMakeFromSize(frame.size));
}

void ZADSearchBannerView::commonInitWithAdSize(ZADAdSize adSize) {
    // Only the fluid size gets a hosted view. Any other size is set up as an ordinary banner and
    // leaves dynamicHeightAdView_ null, which every later method tests to pick its path.
    if (!ZADAdSizeIsEqual(adSize, kZADAdSizeFluid)) {
        ZADBannerView::commonInitWithAdSize(adSize);
        return;
    }
    // The hosted view starts at the banner's current bounds at origin zero. Its flexible width
    // then follows the banner, while bannerViewDidUpdateDesiredContentSize sets its height.
    const CGSize size = bounds().size;
    dynamicHeightAdView_ =
        ZADDynamicHeightSearchBannerView::initWithFrame(CGRectMake(0, 0, size.width, size.height));
    dynamicHeightAdView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    // self<> needs this view to be owned by a shared pointer, which the factories above provide.
    dynamicHeightAdView_->setDelegate(
        std::static_pointer_cast<ZADDynamicHeightSearchBannerViewDelegate>(
            self<ZADSearchBannerView>()));
    addSubview(dynamicHeightAdView_);
}

void ZADSearchBannerView::loadRequest(const std::shared_ptr<ZADRequest>& request) {
    if (dynamicHeightAdView_) {
        dynamicHeightAdView_->loadRequest(request);
    } else {
        ZADBannerView::loadRequest(request);
    }
}

const std::string& ZADSearchBannerView::adUnitID() const {
    return dynamicHeightAdView_ ? dynamicHeightAdView_->adUnitID() : ZADBannerView::adUnitID();
}

void ZADSearchBannerView::setAdUnitID(std::string adUnitID) {
    // The base gets a copy before the string is moved into the hosted view, so both paths hold the
    // same ad unit.
    ZADBannerView::setAdUnitID(adUnitID);
    if (dynamicHeightAdView_) {
        dynamicHeightAdView_->setAdUnitID(std::move(adUnitID));
    }
}

void ZADSearchBannerView::setBounds(const CGRect& bounds) {
    ZADBannerView::setBounds(bounds);
    if (dynamicHeightAdView_) {
        // Reads the bounds after the base has applied them. A zero width or height hides the
        // hosted view, e.g. 320x0 hides it and 320x50 shows it again.
        const CGSize size = this->bounds().size;
        dynamicHeightAdView_->setHidden(size.width == 0 || size.height == 0);
    }
}

void ZADSearchBannerView::bannerViewDidReceiveAd(ZADDynamicHeightSearchBannerView&) {
    DCHECK_ON_MAIN_THREAD();
    if (auto listener = delegate()) {
        listener->adViewDidReceiveAd(*this);
    }
}

void ZADSearchBannerView::bannerViewDidFailToReceiveAdWithError(
    ZADDynamicHeightSearchBannerView&, const std::shared_ptr<NSError>& error) {
    DCHECK_ON_MAIN_THREAD();
    if (auto listener = delegate()) {
        // The hosted view's error is wrapped as a request error before the delegate hears of it.
        // The error is dereferenced, so it must not be null.
        listener->adViewDidFailToReceiveAdWithError(*this, ZADRequestError::errorWithError(*error));
    }
}

void ZADSearchBannerView::bannerViewDidUpdateDesiredContentSize(
    ZADDynamicHeightSearchBannerView& bannerView, CGSize size) {
    DCHECK_ON_MAIN_THREAD();
    // Only the hosted view takes the new size, at origin zero. The banner's own frame is left for
    // the application to change once the ad size delegate is told.
    bannerView.setFrame(CGRectMake(0, 0, size.width, size.height));
    // Every ad size delegate hears of the change: its one method is required.
    if (auto sizeDelegate = adSizeDelegate()) {
        sizeDelegate->adViewWillChangeAdSizeTo(*this, ZADAdSizeMakeFromSize(size));
    }
}

void ZADSearchBannerView::bannerViewDidReceiveLandingPageURL(ZADDynamicHeightSearchBannerView&,
                                                             const std::shared_ptr<NSURL>& URL) {
    DCHECK_ON_MAIN_THREAD();
    // The link opens outside the application before the delegate hears that the application will
    // be left.
    UIApplication::sharedApplication()->openURL(URL->absoluteString());
    if (auto listener = delegate()) {
        listener->adViewWillLeaveApplication(*this);
    }
}
