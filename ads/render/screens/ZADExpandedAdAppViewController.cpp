#include "ads/render/screens/ZADExpandedAdAppViewController.h"

#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/ViewRenderer.h"

std::shared_ptr<ZADExpandedAdAppViewController>
ZADExpandedAdAppViewController::initWithAdView(const std::shared_ptr<ZADAdView>& adView) {
    if (!adView) {
        return nullptr;
    }
    auto controller = make<ZADExpandedAdAppViewController>();
    controller->setUpWithAdView(adView);
    return controller;
}

ZADExpandedAdAppViewController::~ZADExpandedAdAppViewController() {
    if (renderedBanner_) {
        renderedBanner_->removeFromSuperview();
    }
}

void ZADExpandedAdAppViewController::configureView() {
    const auto& banner = adView();
    banner->saveState();
    banner->setViewController(weakSelf<UIViewController>());
    if (auto place = banner->superview(); place && leavesPictureInPlace_) {
        renderedBanner_ = UIImageView::initWithFrame(banner->frame());
        renderedBanner_->setImage(ViewRenderer::snapshotView(*banner));
        place->addSubview(renderedBanner_);
    }
    banner->removeFromSuperview();
    banner->reset();
    ZADAdAppViewController::configureView();
}

void ZADExpandedAdAppViewController::relinquishScreenWithCompletion(
    std::function<void()> completion) {
    const auto& banner = adView();
    if (banner && banner->viewController().get() == this) {
        // Back in its place, the ad stands under the going screens (and may leave and reenter
        // its window with the screen it covered as they go): it is measured again once they
        // have gone, not from now.
        if (auto slot = this->slot()) {
            slot->interstitialViewWillDisappearGivingBackAdView();
        }
        banner->restoreState();
    }
    ZADAdAppViewController::relinquishScreenWithCompletion(std::move(completion));
}
