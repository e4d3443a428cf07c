// Tells whether a plain web view shows something other than its background: the view is
// painted into a picture of its frame's size (one pixel a point) and counts as rendered
// when fewer than 90 % of the pixels are exactly its background colour, measured
// as an ad view's check measures it (ZADAdViewRenderedChecker). The engine paints a page
// only for a view in a window: outside one the page counts as blank.
//
// Main thread; the web view and the delegate are held weakly, and a check without either
// does nothing.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>

class UIColor;
class UIImage;
class UIWebView;
class ZADMWebViewRenderedCheckerDelegate;

class ZADMWebViewRenderedChecker : public NSObject {
    NS_OBJECT(ZADMWebViewRenderedChecker)
public:
    static std::shared_ptr<ZADMWebViewRenderedChecker>
    initWithWebViewDelegate(std::weak_ptr<UIWebView> webView,
                            std::weak_ptr<ZADMWebViewRenderedCheckerDelegate> delegate);

    std::shared_ptr<UIWebView> webView() const { return webView_.lock(); }
    std::shared_ptr<ZADMWebViewRenderedCheckerDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<ZADMWebViewRenderedCheckerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // One check: the delegate hears webViewIsRendered.
    void checkIsContentRenderedInWebView();

    // The share of the image's pixels that are the colour, as the ad view's check counts it.
    static double percentOfImageOfColor(const UIImage* image, const UIColor* color);

private:
    ZADMWebViewRenderedChecker(std::weak_ptr<UIWebView> webView,
                               std::weak_ptr<ZADMWebViewRenderedCheckerDelegate> delegate)
        : webView_(std::move(webView)), delegate_(std::move(delegate)) {}

    std::weak_ptr<UIWebView> webView_;
    std::weak_ptr<ZADMWebViewRenderedCheckerDelegate> delegate_;
};
