/*
 * Turns an ad page's unasked end into the internal request error that fails its load, and tells
 * whether the creative itself went past a bound of the web engine.
 */
#include "ads/render/adview/ZADAdPageEnd.h"

#include "ads/core/public/ZADRequestError.h"
#include "platform/webkit/UIWebView.h"

std::shared_ptr<NSError> ZADAdPageEnd::errorForPage(const UIWebView* page,
                                                    UIWebViewPageEnd reason) {
    // The stopped-answering message needs a page that still exists and reports it; ProcessEnded
    // keeps that choice, while each bound reason replaces it with its own message.
    const char* message = page && page->pageStoppedAnswering()
                              ? kStoppedAnsweringMessage
                              : "The ad's page ended: its web process ended.";
    switch (reason) {
    case UIWebViewPageEnd::ProcessEnded:
        break;
    case UIWebViewPageEnd::MemoryBound:
        message = "The ad's page ended: it held more memory than an ad may.";
        break;
    case UIWebViewPageEnd::StorageBound:
        message = "The ad's page ended: it stored more than the web storage budget.";
        break;
    case UIWebViewPageEnd::OriginStorageBound:
        message = "The ad's page ended: a page of its origin stored more than the web storage "
                  "budget.";
        break;
    }
    return ZADRequestError::errorWithCodeCustomMessage(ZADRequestError::InternalError, message);
}

bool ZADAdPageEnd::isPastABound(UIWebViewPageEnd reason) {
    // A page that may have stored nothing was not itself past the budget.
    return reason != UIWebViewPageEnd::ProcessEnded &&
           reason != UIWebViewPageEnd::OriginStorageBound;
}
