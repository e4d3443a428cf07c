// The web process the HTML adapter's pages share, kept running between its ads by one spare
// web view of that process with a blank page. Starting a web process costs far more than
// loading a network's HTML in a running one, and a mediation waterfall asks the adapter
// again and again. The spare is made when the adapter is first given a network's HTML (a run
// that shows none starts no process for it) and let go when the system warns of low memory;
// the next HTML made after that makes it again.
//
// Main thread.
#pragma once

#include <memory>

class UIWebView;

class ZADMHTMLWebProcessSpare {
public:
    // The name of the shared web process (UIWebView::initWithFrameSharedWebProcess).
    static constexpr const char* kWebProcess = "html-network-pages";

    // Makes the spare and starts its process, unless it is there.
    static void prepare();
    static const std::shared_ptr<UIWebView>& spare();
    static void release();

    static void resetForTesting();
};
