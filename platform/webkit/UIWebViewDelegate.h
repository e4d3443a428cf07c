// What a web view asks and tells its delegate as pages load. Every method is optional:
// the default bodies are what an absent method means.
#pragma once

#include <memory>

class NSError;
class NSURLRequest;
class UIWebView;

// Why a navigation starts, numbered as the platform numbers them.
enum class UIWebViewNavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

// Why a page that was loaded (or loading) went away without a load of ours replacing it.
enum class UIWebViewPageEnd {
    // Its process crashed, was ended from outside the program or for not answering, or was
    // ended for the memory it held while other pages shared it (which one held it is not
    // known).
    ProcessEnded,
    // Its own process held more memory than the program lets a web process, or than all web
    // processes together may hold.
    MemoryBound,
    // What it stored went past the home's web storage budget.
    StorageBound,
    // What a page of its origin stored went past that budget, and which page stored is not
    // known (its web process did not tell): this page may have stored nothing.
    OriginStorageBound,
};

class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    // Asked before every navigation of the page and of its frames, the web view's own
    // loads included; NO means the navigation never happens.
    virtual bool
    webViewShouldStartLoadWithRequestNavigationType(UIWebView& webView,
                                                    const std::shared_ptr<NSURLRequest>& request,
                                                    UIWebViewNavigationType navigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(UIWebView& webView) {}
    virtual void webViewDidFinishLoad(UIWebView& webView) {}
    // A load that did not finish: NSURLErrorDomain errors, NSURLErrorCancelled (-999) when
    // it was stopped or replaced by another load; NSURLErrorTimedOut too when the page
    // stopped answering and was ended, even after its load had finished.
    virtual void webViewDidFailLoadWithError(UIWebView& webView,
                                             const std::shared_ptr<NSError>& error) {}
    // The page went (see UIWebViewPageEnd): the view shows nothing until its next load. A
    // load failure follows when its load had not ended.
    virtual void webViewPageDidEnd(UIWebView& webView, UIWebViewPageEnd reason) {}
    // A new picture of the page has arrived (pageSnapshot): what a render of the view
    // shows from now on.
    virtual void webViewDidUpdatePageSnapshot(UIWebView& webView) {}
};
