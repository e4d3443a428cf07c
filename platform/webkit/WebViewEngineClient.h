// What a web-view engine tells the view it works for. All calls come on the main thread.
#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/webkit/UIWebViewDelegate.h"

#include <memory>
#include <string>

class NSError;
class NSURLRequest;

class WebViewEngineClient {
public:
    virtual ~WebViewEngineClient() = default;
    // Before every navigation of the page or one of its frames, before anything of it is
    // fetched; false stops it for good. The request carries the User-Agent it will be
    // fetched with.
    virtual bool engineShouldStartNavigation(const std::shared_ptr<NSURLRequest>& request,
                                             UIWebViewNavigationType type) = 0;
    // The page's own load (not its frames') started, at `url`.
    virtual void engineDidStartLoad(const std::string& url) = 0;
    // The page's load ended well; `url` is where it ended up after redirects, and
    // `statusCode` is the HTTP status of the page's own answer (0 for a page that came with
    // none, such as HTML given to the view).
    virtual void engineDidFinishLoad(const std::string& url, long statusCode) = 0;
    virtual void engineDidFailLoad(const std::shared_ptr<NSError>& error) = 0;
    // The page is gone unasked: its process ended (it crashed, was ended for the memory it
    // held, or a view sharing it ended it), or it was stopped for what it stored. Its load's
    // failure follows.
    virtual void enginePageDidEnd(UIWebViewPageEnd reason) = 0;
    // The page's content changed (or was first laid out); `contentSize` is its document's
    // size in points.
    virtual void engineContentDidChange(const CGSize& contentSize) = 0;
    // The page's process stopped answering the engine (it spins in a script, say), or
    // answers again. The engine tells only of changes; each load's page starts answering.
    virtual void engineResponsivenessDidChange(bool responsive) = 0;
};
