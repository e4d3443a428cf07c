// A web view's delegate for benchmarks that wait for a page: `finished` goes true when the
// load ends, well or not.
#pragma once

#include "platform/webkit/UIWebView.h"
#include "platform/webkit/UIWebViewDelegate.h"

#include <memory>

class PageLoadEnd : public UIWebViewDelegate {
public:
    void webViewDidFinishLoad(UIWebView&) override { finished = true; }
    void webViewDidFailLoadWithError(UIWebView&, const std::shared_ptr<NSError>&) override {
        finished = true;
    }
    bool finished = false;
};
