#include "services/advertise/CVZAAdvertiseController.h"

#include "ads/core/ZADAdSize.h"
#include "ads/core/ZADRequest.h"
#include "ads/formats/ZADBannerView.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIViewController.h"

std::shared_ptr<CVZAAdvertiseController>
CVZAAdvertiseController::initWithBannerAdUnit(AdUnitSource bannerAdUnit) {
    return make<CVZAAdvertiseController>(std::move(bannerAdUnit));
}

CVZAAdvertiseController::CVZAAdvertiseController(AdUnitSource bannerAdUnit)
    : bannerAdUnit_(std::move(bannerAdUnit)), viewController_(UIViewController::init()) {}

void CVZAAdvertiseController::loadBannerView() {
    bannerView_ = ZADBannerView::initWithAdSize(
        UI_USER_INTERFACE_IDIOM() == UIUserInterfaceIdiom::Pad ? kZADAdSizeLeaderboard
                                                               : kZADAdSizeBanner);
    bannerView_->setAdUnitID(bannerAdUnit_ ? bannerAdUnit_() : "");
    bannerView_->setDelegate(
        std::static_pointer_cast<ZADBannerViewDelegate>(self<CVZAAdvertiseController>()));
    bannerView_->setRootViewController(viewController_);
    bannerView_->loadRequest(ZADRequest::request());
}

std::shared_ptr<UIView> CVZAAdvertiseController::heldBanner() const {
    return isBannerViewLoaded_ ? bannerView_ : nullptr;
}

void CVZAAdvertiseController::adViewDidReceiveAd(ZADBannerView& bannerView) {
    isBannerViewLoaded_ = true;
    bannerDidArrive(bannerView.self<ZADBannerView>());
}
