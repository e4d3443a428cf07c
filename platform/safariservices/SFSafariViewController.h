// The platform's in-app web page controller: one web page shown full screen in a web view,
// under a bar with "Done" (which takes the controller off the screen) and the page's host.
//
// What it keeps of the platform's behaviour, and what it leaves out:
// - Only an http or https URL can be shown: the platform refuses any other outright, so
//   here initWithURL gives no controller for one.
// - The page loads when the controller's view is first shown; the delegate hears once that
//   the first load has ended, loaded or not. Once the first page has loaded and a picture
//   of it is what the screen shows, a `page: shown PATH` event line says so (once). The
//   page may go on to other http and https pages (links, forms, back and forward);
//   navigations to any other scheme are refused, so a page cannot open anything outside
//   the controller.
// - Reader mode, sharing, the address's editing and the bar's other buttons are left out.
#pragma once

#include "platform/safariservices/SFSafariViewControllerDelegate.h"
#include "platform/uikit/UINavigationBarDelegate.h"
#include "platform/uikit/UIViewController.h"
#include "platform/webkit/UIWebViewDelegate.h"

#include <memory>

class NSURL;
class UINavigationBar;
class UIWebView;

class SFSafariViewController : public UIViewController,
                               public UINavigationBarDelegate,
                               public UIWebViewDelegate {
    NS_OBJECT(SFSafariViewController)
public:
    // Null for a URL that is missing or not http or https.
    static std::shared_ptr<SFSafariViewController> initWithURL(const std::shared_ptr<NSURL>& url);
    // Whether the controller can show the URL: http or https, with a host.
    static bool canShowURL(const NSURL& url);

    std::shared_ptr<SFSafariViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SFSafariViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<NSURL>& URL() const { return URL_; }
    // The view the page is shown in; null before the controller's view is loaded.
    const std::shared_ptr<UIWebView>& webView() const { return webView_; }

    // What "Done" does: dismisses the controller (animated), then tells the delegate.
    void done();

    void loadView() override;
    UIBarPosition positionForBar(const UIView&) override { return UIBarPosition::TopAttached; }

    bool webViewShouldStartLoadWithRequestNavigationType(
        UIWebView& webView, const std::shared_ptr<NSURLRequest>& request,
        UIWebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(UIWebView& webView) override;
    void webViewDidFailLoadWithError(UIWebView& webView,
                                     const std::shared_ptr<NSError>& error) override;
    void webViewDidUpdatePageSnapshot(UIWebView& webView) override;

private:
    SFSafariViewController() = default;

    // Tells the delegate of the first load's end, once.
    void initialLoadEnded(bool loaded);

    std::shared_ptr<NSURL> URL_;
    std::weak_ptr<SFSafariViewControllerDelegate> delegate_;
    std::shared_ptr<UINavigationBar> bar_;
    std::shared_ptr<UIWebView> webView_;
    bool initialLoadReported_ = false;
    bool initialLoadSucceeded_ = false;
    bool pageShownReported_ = false;
};
