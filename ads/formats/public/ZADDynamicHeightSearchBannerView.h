// The view that shows search ads of a dynamic-height search request: a web view of its own
// loads the search-ads page, and the page's messages say how tall its ads are, that it has
// none, or that its script could not load. The web view grows and shrinks to the height
// the page reports; the first height above 0 of a load is its ad. A link the user follows
// goes to the delegate, which opens it outside the application: one for each tap on the
// view, so that a page that follows links by itself leaves the application for none.
//
// The page is an ad server's: its messages are read defensively (a height that is not a
// finite number from 0 to kMaximumHeight is ignored with a log line), and only while a
// load is under way or shown, so each load ends once. Main thread only.
#pragma once

#include "platform/uikit/UIGestureRecognizerDelegate.h"
#include "platform/uikit/UIView.h"
#include "platform/webkit/UIWebViewDelegate.h"

#include <memory>
#include <string>

class NSURL;
class UIWebView;
class ZADDynamicHeightSearchBannerViewDelegate;
class ZADRateLimiter;
class ZADRequest;

class ZADDynamicHeightSearchBannerView : public UIView,
                                         public UIWebViewDelegate,
                                         public UIGestureRecognizerDelegate {
    NS_OBJECT(ZADDynamicHeightSearchBannerView)
public:
    // The tallest height a page may ask for, in points; anything above is a broken page.
    static constexpr double kMaximumHeight = 10000;

    enum AdState : long { New = 0, Loading = 1, AdShown = 2, Failed = 3 };

    static std::shared_ptr<ZADDynamicHeightSearchBannerView> initWithFrame(const CGRect& frame);
    static std::shared_ptr<ZADDynamicHeightSearchBannerView> init() {
        return initWithFrame(CGRectZero);
    }
    static std::shared_ptr<ZADDynamicHeightSearchBannerView> alloc() { return init(); }
    ~ZADDynamicHeightSearchBannerView() override;

    // Loads the request's search-ads page. Anything but a dynamic-height search request, or
    // one asking for child-directed treatment, is refused with a log line and, after this
    // returns, an invalid-argument failure (code 12) to the delegate; a refusal leaves the
    // state, the height and any load under way as they are.
    void loadRequest(const std::shared_ptr<ZADRequest>& request);

    // The web view's size: the ads' size as the page last reported it.
    CGSize currentAdSize() const;
    const std::shared_ptr<UIWebView>& adWebView() const { return adWebView_; }
    AdState adState() const { return adState_; }
    const std::string& adUnitID() const { return adUnitID_; }
    void setAdUnitID(std::string adUnitID) { adUnitID_ = std::move(adUnitID); }
    std::shared_ptr<ZADDynamicHeightSearchBannerViewDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<ZADDynamicHeightSearchBannerViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // The web view keeps the view's width and its own height.
    void setBounds(const CGRect& bounds) override;

    bool webViewShouldStartLoadWithRequestNavigationType(
        UIWebView& webView, const std::shared_ptr<NSURLRequest>& request,
        UIWebViewNavigationType navigationType) override;
    void webViewDidFailLoadWithError(UIWebView& webView,
                                     const std::shared_ptr<NSError>& error) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        UIGestureRecognizer& recognizer, UIGestureRecognizer& other) override;
    // The view's touch recogniser being offered a touch is the user's tap.
    bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& recognizer,
                                             UITouch& touch) override;

protected:
    ZADDynamicHeightSearchBannerView();

private:
    void configureBannerView();
    void refuseRequest(const std::string& message);
    void handleAdResized(const NSURL& URL);
    void fail(const std::shared_ptr<NSError>& error);
    void failWithCodeDescription(long code, const std::string& description);
    void updateInternalAdViewHeightAndNotifyDelegateWithHeight(double height);
    void handleUserDidTapAdDestinationURL(const std::shared_ptr<NSURL>& URL);

    std::shared_ptr<UIWebView> adWebView_;
    AdState adState_ = New;
    std::string adUnitID_;
    std::weak_ptr<ZADDynamicHeightSearchBannerViewDelegate> delegate_;
    // Log lines about the page's broken messages, and links the page opens.
    std::unique_ptr<ZADRateLimiter> messageLogLimiter_;
    std::unique_ptr<ZADRateLimiter> landingPageLimiter_;
    // Whether the user tapped the view since the last link was let through.
    bool tappedSinceLastLandingPage_ = false;
};
