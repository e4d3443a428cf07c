// Tells whether an ad view shows something other than its background: the view is painted
// into a picture of its frame's size (one pixel a point) as the renderer paints views, which
// for its web view is the page's last picture from the engine, and when fewer than
// kRenderedShare of the pixels are exactly the background colour the content counts as
// rendered. The background is the web view's, clear once an ad's HTML is loaded, and the
// engine paints such a page on transparency: a blank page is all background, a page that
// painted is not.
//
// The view is painted even while it is hidden (an ad is shown only once it has rendered),
// but a web view outside any window has no picture of its page yet and so counts as
// blank. A view without area has no pixels and counts as not rendered. Main thread; the
// ad view and the delegate are held weakly, and a check without either does nothing.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>

class UIColor;
class UIImage;
class UIView;
class ZADAdView;
class ZADAdViewRenderedCheckerDelegate;

class ZADAdViewRenderedChecker : public NSObject {
    NS_OBJECT(ZADAdViewRenderedChecker)
public:
    // Below this share of background pixels the content counts as rendered.
    static constexpr double kRenderedShare = 0.9;

    static std::shared_ptr<ZADAdViewRenderedChecker> init() {
        return make<ZADAdViewRenderedChecker>();
    }

    std::shared_ptr<ZADAdView> adView() const { return adView_.lock(); }
    void setAdView(std::weak_ptr<ZADAdView> adView) { adView_ = std::move(adView); }
    std::shared_ptr<ZADAdViewRenderedCheckerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADAdViewRenderedCheckerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // One check: the delegate hears adViewDidRenderContent or adViewDidFailToRenderContent.
    void checkIsContentRenderedInAdView();

    // The share of the image's pixels, as 8-bit premultiplied red, green, blue and alpha,
    // that are the colour as painting it makes it: the colour goes through the same
    // conversion (premultiplied, rounded to bytes) as the pixels did, so a page blank in a
    // translucent or in-between colour is all that colour. Not a number for an image
    // without pixels or for a pattern (no one colour to compare: never rendered); no colour
    // counts as clear, what a view without a background colour leaves.
    static double percentOfImageOfColor(const UIImage* image, const UIColor* color);
    // The same share of a picture of the view as the renderer paints it, one pixel a point
    // at its frame's size (see the class's note); what any view's rendered check measures.
    static double percentOfViewOfColor(UIView& view, const UIColor* color);

private:
    ZADAdViewRenderedChecker() = default;

    std::weak_ptr<ZADAdView> adView_;
    std::weak_ptr<ZADAdViewRenderedCheckerDelegate> delegate_;
};
