/*
 * Implements the layout helpers with equality constraints at multiplier 1. Centring and
 * size-matching share pinToSuperview, which adds each constraint to the superview. Fixed sizes are
 * added to the view itself. Visibility and snapshots are handed to ZADViewUtilities and
 * ViewRenderer.
 */
#include "ads/formats/UIView+ZADMobileAdsAdditions.h"

#include "ads/base/ZADViewUtilities.h"
#include "ads/signals/ZADApplication.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/ViewRenderer.h"

namespace ZADMobileAdsAdditions {

namespace {

// view.attribute = superview.attribute, held by the superview.
void pinToSuperview(const std::shared_ptr<UIView>& view,
                    std::initializer_list<NSLayoutAttribute> attributes) {
    const auto superview = view->superview();
    if (!superview) {
        return;
    }
    // Without this the view's autoresizing mask would become constraints that fight the ones added
    // below.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    for (const NSLayoutAttribute attribute : attributes) {
        // Constant 0 and multiplier 1: for CenterX this reads view.centerX = superview.centerX × 1
        // + 0.
        superview->addConstraint(
            NSLayoutConstraint::
                constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
                    view, attribute, NSLayoutRelation::Equal, superview, attribute, 1, 0));
    }
}

} // namespace

void zad_centerInSuperview(const std::shared_ptr<UIView>& view) {
    pinToSuperview(view, {NSLayoutAttribute::CenterX, NSLayoutAttribute::CenterY});
}

void zad_setSize(const std::shared_ptr<UIView>& view, CGSize size) {
    // No second item, so the constant is the length: a 320×50 size gives width = 320 and height =
    // 50.
    for (const auto& [attribute, length] : {std::pair{NSLayoutAttribute::Width, size.width},
                                            std::pair{NSLayoutAttribute::Height, size.height}}) {
        view->addConstraint(
            NSLayoutConstraint::
                constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
                    view, attribute, NSLayoutRelation::Equal, nullptr,
                    NSLayoutAttribute::NotAnAttribute, 1, length));
    }
}

void zad_centerInSuperviewWithSize(const std::shared_ptr<UIView>& view, CGSize size) {
    // Centring comes first; it also turns off autoresizing translation when there is a superview.
    zad_centerInSuperview(view);
    zad_setSize(view, size);
}

void zad_matchSuperviewSize(const std::shared_ptr<UIView>& view) {
    pinToSuperview(view, {NSLayoutAttribute::Width, NSLayoutAttribute::Height});
}

void zad_fillSuperview(const std::shared_ptr<UIView>& view) {
    zad_centerInSuperview(view);
    zad_matchSuperviewSize(view);
}

bool zad_supportsOrientations(const UIView& view, unsigned long orientationMask) {
    // True when any bit is shared with the window's supported mask; a mask with no bits in common
    // gives false.
    return (orientationMask &
            ZADApplication::sharedInstance()->mainWindowSupportedInterfaceOrientations()) != 0;
}

CGRect zad_visibleBounds(const UIView& view) {
    return ZADViewUtilities::visibleBoundsOfView(view);
}

std::shared_ptr<UIImage> zad_render(const UIView& view) {
    return ViewRenderer::snapshotView(view);
}

} // namespace ZADMobileAdsAdditions
