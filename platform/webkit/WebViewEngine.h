// The browser engine under a web view: it loads pages, asks its client before every
// navigation, reports how loads go, runs scripts and paints the page into a picture.
// UIWebView stands on it; WebKitEngine is the real one, tests script their own.
#pragma once

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"

#include <functional>
#include <memory>
#include <string>

class NSURLRequest;
class WebViewEngineClient;

class WebViewEngine {
public:
    // The script's result as text: strings as they are, numbers and booleans as the page
    // prints them, anything else empty; an error when the script threw or the page went.
    using ScriptCompletion = std::function<void(ErrorOr<std::string>)>;
    // The page's visible pixels; null when there is no picture.
    using SnapshotCompletion = std::function<void(CGImageRef)>;
    // Makes the engine of a web view; it calls `client`, which outlives it. The pages of
    // engines made with one non-empty `sharedProcess` name run in one web process (that of
    // the live engines of that name, where the browser engine can share it); an empty name
    // gives the engine's pages a process of their own, which nothing else shares.
    using Factory = std::function<ErrorOr<std::unique_ptr<WebViewEngine>>(
        WebViewEngineClient& client, const std::string& sharedProcess)>;

    virtual ~WebViewEngine() = default;

    // `baseURL` resolves the page's relative links; empty means "about:blank".
    virtual void loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL) = 0;
    virtual void loadRequest(const NSURLRequest& request) = 0;
    virtual void stopLoading() = 0;
    virtual void reload() = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual bool isLoading() const = 0;

    // Runs `script` in the page's main frame. The completion runs later on the main
    // thread (as a GLib event or a run-loop task), exactly once, even when the engine
    // goes away first.
    virtual void evaluateJavaScript(const std::string& script, ScriptCompletion completion) = 0;

    // The page's viewport, in points, and how many pixels a side of a point has in the
    // page's pictures (the screen's scale), so that a picture drawn at its size in points
    // on that screen shows the page's own pixels.
    virtual void setSize(const CGSize& size, double scale) = 0;
    // Paints the visible page at the scale of the last size; a page that is not opaque
    // leaves what it does not paint transparent. The completion runs later, exactly once.
    virtual void takeSnapshot(bool opaque, SnapshotCompletion completion) = 0;

    // Ends the process the page runs in (one that stopped answering): a load under way
    // fails, scripts waiting for the page hear an error, and the view shows no page until
    // the next load.
    virtual void terminateWebProcess() = 0;
    // Runs `then` on the main thread once every answer of the page that has come back by
    // now has been heard: our own work may keep answers waiting, and a page is not judged
    // silent for the time they waited.
    virtual void afterArrivedAnswers(std::function<void()> then) = 0;
};
