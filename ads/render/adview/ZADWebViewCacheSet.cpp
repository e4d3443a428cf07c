/*
 * Pools web views so ad views can reuse them, and blanks each one before it goes in. addObject
 * moves the work to the main queue. clearWebView stops the view, makes this pool its delegate and
 * loads the blank page. The delegate callbacks then take the view out of the in-flight set through
 * stopClearing. A finish with an empty body pools it, and a failure drops it.
 */
#include "ads/render/adview/ZADWebViewCacheSet.h"

#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/webkit/UIWebView.h"

namespace {
constexpr const char* kBlankPage = "about:blank";
} // namespace

std::shared_ptr<ZADWebViewCacheSet> ZADWebViewCacheSet::initWithMaxCapacity(size_t maxCapacity) {
    auto cache = make<ZADWebViewCacheSet>(maxCapacity);
    cache->observeMemoryWarnings();
    return cache;
}

ZADWebViewCacheSet::~ZADWebViewCacheSet() {
    for (const auto& webView : clearingWebViews_) {
        webView->setDelegate({});
        webView->stopLoading();
    }
}

void ZADWebViewCacheSet::addObject(std::shared_ptr<NSObject> object) {
    auto webView = std::dynamic_pointer_cast<UIWebView>(object);
    // Anything that is not a web view is ignored, and so is every object given to a pool of
    // capacity 0.
    if (!webView || maxCapacity() == 0) {
        return;
    }
    // The pool is held weakly across the hop, so if it is gone when the block runs, nothing is
    // done.
    std::weak_ptr<ZADWebViewCacheSet> weak = self<ZADWebViewCacheSet>();
    dispatch_async(dispatch_get_main_queue(), [weak, webView] {
        if (auto self = weak.lock()) {
            self->clearWebView(webView);
        }
    });
}

void ZADWebViewCacheSet::clearWebView(const std::shared_ptr<UIWebView>& webView) {
    // With 3 already in flight, a fourth is left untouched and, since it is never stored, it is
    // dropped.
    if (clearingWebViews_.size() >= kMaxClearingWebViews) {
        return; // dropped
    }
    webView->stopLoading();
    // The delegate is this pool's private side, sharing its ownership.
    auto cache = self<ZADWebViewCacheSet>();
    webView->setDelegate(
        std::shared_ptr<UIWebViewDelegate>(cache, static_cast<UIWebViewDelegate*>(this)));
    // It is registered before the load starts, so the blank page's callbacks find it in the set.
    clearingWebViews_.insert(webView);
    webView->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(kBlankPage)));
}

std::shared_ptr<UIWebView> ZADWebViewCacheSet::stopClearing(UIWebView& webView) {
    for (auto it = clearingWebViews_.begin(); it != clearingWebViews_.end(); ++it) {
        if (it->get() == &webView) {
            auto found = *it;
            clearingWebViews_.erase(it);
            found->setDelegate({});
            // The web view is still telling its delegate: one that is dropped goes after that.
            dispatch_async(dispatch_get_main_queue(), [found] {});
            return found;
        }
    }
    return nullptr;
}

bool ZADWebViewCacheSet::webViewShouldStartLoadWithRequestNavigationType(
    UIWebView&, const std::shared_ptr<NSURLRequest>& request, UIWebViewNavigationType) {
    // Only the exact blank page may load, so nothing else can navigate the view while it is being
    // blanked.
    return request && request->URL() && request->URL()->absoluteString() == kBlankPage;
}

void ZADWebViewCacheSet::webViewDidFinishLoad(UIWebView& webView) {
    auto blanked = stopClearing(webView);
    // A page that kept content of its own is not reused.
    if (blanked &&
        blanked->stringByEvaluatingJavaScriptFromString("document.body.innerHTML").empty()) {
        ZADCacheSet::addObject(blanked);
    }
}

void ZADWebViewCacheSet::webViewDidFailLoadWithError(UIWebView& webView,
                                                     const std::shared_ptr<NSError>&) {
    // A failed blank load takes the view out of the set without pooling it.
    stopClearing(webView);
}
