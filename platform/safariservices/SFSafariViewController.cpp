/*
 * Builds and drives the in-app web page controller. initWithURL screens the URL, and loadView
 * builds a white, screen-sized root view. On that root it places a navigation bar just below the
 * status bar and a web view filling the rest, then starts the page's load. The controller is the
 * delegate of both the bar and the web view. The web view's load callbacks feed initialLoadEnded,
 * which reports the first load's outcome once, and that outcome gates the single "page shown"
 * event line.
 */
#include "platform/safariservices/SFSafariViewController.h"

#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/WeakAction.h"
#include "platform/webkit/UIWebView.h"

#include <algorithm>

std::shared_ptr<SFSafariViewController>
SFSafariViewController::initWithURL(const std::shared_ptr<NSURL>& url) {
    // The scheme is lowercased before the comparison, so a URL written with "HTTPS" is accepted;
    // "mailto" or "file" URLs, or an http URL with an empty host, give no controller.
    if (!url || !canShowURL(*url)) {
        return nullptr;
    }
    auto controller = make<SFSafariViewController>();
    controller->URL_ = url;
    return controller;
}

bool SFSafariViewController::canShowURL(const NSURL& url) {
    const std::string scheme = NSString::lowercaseString(url.scheme());
    return (scheme == "http" || scheme == "https") && !url.host().empty();
}

void SFSafariViewController::loadView() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    auto root = UIView::initWithFrame(screen);
    root->setBackgroundColor(UIColor::whiteColor());
    setView(root);

    const auto controller = self<SFSafariViewController>();
    auto item = std::make_shared<UINavigationItem>();
    item->setTitle(URL_->host());
    item->setLeftBarButtonItem(UIBarButtonItem::initWithTitleStyleTargetAction(
        "Done", UIBarButtonItemStyle::Done, controller,
        weakAction(controller, &SFSafariViewController::done)));
    bar_ = UINavigationBar::initWithFrame(CGRectMake(0, UINavigationBar::kStatusBarHeight,
                                                     screen.size.width, UINavigationBar::kHeight));
    bar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    bar_->setDelegate(controller);
    bar_->pushNavigationItemAnimated(item, false);
    root->addSubview(bar_);

    // The web view starts below the status bar plus the bar; std::max keeps its height at 0 rather
    // than negative on a screen shorter than that.
    const double top = UINavigationBar::kStatusBarHeight + UINavigationBar::kHeight;
    webView_ = UIWebView::initWithFrame(
        CGRectMake(0, top, screen.size.width, std::max(0.0, screen.size.height - top)));
    webView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                  UIViewAutoresizingFlexibleHeight);
    webView_->setDelegate(controller);
    root->addSubview(webView_);
    // The load starts only when the view is first loaded, not in initWithURL.
    webView_->loadRequest(NSURLRequest::requestWithURL(URL_));
}

void SFSafariViewController::done() {
    const auto controller = self<SFSafariViewController>();
    // The completion holds the controller weakly: if the controller is gone when the dismissal
    // ends, no delegate is told.
    dismissViewControllerAnimatedCompletion(true, [weak = std::weak_ptr(controller)] {
        auto controller = weak.lock();
        if (auto delegate = controller ? controller->delegate() : nullptr) {
            delegate->safariViewControllerDidFinish(*controller);
        }
    });
}

bool SFSafariViewController::webViewShouldStartLoadWithRequestNavigationType(
    UIWebView&, const std::shared_ptr<NSURLRequest>& request, UIWebViewNavigationType) {
    // Every navigation, the first load included, passes the same check as initWithURL, so a page
    // can only reach other http or https pages.
    return request && request->URL() && canShowURL(*request->URL());
}

void SFSafariViewController::webViewDidFinishLoad(UIWebView&) {
    initialLoadEnded(true);
}

void SFSafariViewController::webViewDidFailLoadWithError(UIWebView&,
                                                         const std::shared_ptr<NSError>&) {
    initialLoadEnded(false);
}

void SFSafariViewController::webViewDidUpdatePageSnapshot(UIWebView& webView) {
    // The first picture after the load may have been asked for before it ended (of the blank
    // page the view starts with, or of the page half loaded): only one of the page as it
    // is counts as shown.
    if (!initialLoadSucceeded_ || pageShownReported_ || !webView.pageSnapshotIsCurrent()) {
        return;
    }
    pageShownReported_ = true;
    // Only the URL's path is logged, cut to at most 200 bytes, after "shown".
    constexpr size_t kLoggedPathLength = 200;
    EventLog::record("page", "shown " + std::string(NSString::prefixOfAtMostBytes(
                                            URL_->path(), kLoggedPathLength)));
}

void SFSafariViewController::initialLoadEnded(bool loaded) {
    // std::exchange returns the old flag, so the ends of later loads (links, back and forward) are
    // ignored and the first outcome stays recorded.
    if (std::exchange(initialLoadReported_, true)) {
        return;
    }
    initialLoadSucceeded_ = loaded;
    if (auto listener = delegate()) {
        listener->safariViewControllerDidCompleteInitialLoad(*this, loaded);
    }
}
