// WebKitGTK's own web view in an off-screen window, as the engine under UIWebView makes
// it: the anchor the web-view benchmarks measure our layers against. Navigations to the
// "zmsg" scheme are ignored and counted, as a page's messages are by our web views.
#pragma once

#include <cstdint>
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

class PlainWebKitView {
public:
    // `view()` is null when no display could be had. With a `dataFolder`, the view has a web
    // context of its own keeping its pages' data there (and a network process of its own)
    // instead of the default one.
    explicit PlainWebKitView(const std::string& dataFolder = {});
    ~PlainWebKitView();
    PlainWebKitView(const PlainWebKitView&) = delete;
    PlainWebKitView& operator=(const PlainWebKitView&) = delete;

    WebKitWebView* view() const { return view_; }

    // Turns GLib's default main context (where WebKit and the run loop dispatch) until
    // `done`.
    static void turnMainContextUntil(const bool& done);

    // Paints the view's pages in software, as our web views do, instead of through WebKit's
    // GL compositing. Before the first load.
    void paintInSoftware();

    // The view's size in pixels, its page zoomed by `zoom` (as a web view of ours on a
    // screen of that scale lays out in points and paints more pixels a point).
    void resize(int pixelWidth, int pixelHeight, double zoom);

    // Each returns when the load has finished.
    void loadHTML(const char* html, const char* baseURI);
    void loadURI(const std::string& uri);
    // Paints the visible page once and returns the picture's pixel at (x, y), premultiplied
    // ARGB; 0 when there was no picture or the point lies outside it.
    uint32_t snapshotPixel(int x, int y);
    // The script's result as text, once it has come.
    std::string evaluate(const char* script);
    // Runs the script and returns when the page has asked for one more zmsg navigation.
    void evaluateUntilMessage(const char* script);

private:
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    bool finished_ = false;
    long messages_ = 0;
};
