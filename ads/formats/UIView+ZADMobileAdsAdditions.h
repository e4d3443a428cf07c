// Layout, visibility and snapshot utilities the engine's views share: pinning a view to
// its superview with layout constraints, whether the main window allows an ad's
// orientations, the part of a view the user can see, and a picture of a view. Main thread.
#pragma once

#include "platform/graphics/CGGeometry.h"

#include <memory>

class UIImage;
class UIView;

namespace ZADMobileAdsAdditions {

// Centre on the superview's centre (both axes); nothing without a superview. The view's
// frame then follows constraints, not its autoresizing mask.
void zad_centerInSuperview(const std::shared_ptr<UIView>& view);
// Fixed width and height constraints on the view itself.
void zad_setSize(const std::shared_ptr<UIView>& view, CGSize size);
void zad_centerInSuperviewWithSize(const std::shared_ptr<UIView>& view, CGSize size);
// The superview's width and height; nothing without a superview.
void zad_matchSuperviewSize(const std::shared_ptr<UIView>& view);
// Centred and of the superview's size.
void zad_fillSuperview(const std::shared_ptr<UIView>& view);

// Whether the main window allows any of the orientations in the mask.
bool zad_supportsOrientations(const UIView& view, unsigned long orientationMask);
// The part of the view that can be seen, in its window's coordinates: the view's bounds
// cut by every clipping ancestor; the zero rectangle while the application is not active,
// outside a window, in a hidden window or under a hidden view, or when nothing is left.
CGRect zad_visibleBounds(const UIView& view);
// A picture of the view and its subviews at the screen's scale; null for an empty view.
std::shared_ptr<UIImage> zad_render(const UIView& view);

} // namespace ZADMobileAdsAdditions
