// What an ad page's unasked end (UIWebViewPageEnd) means to the ad it showed: the error its
// load fails with (saying so of a page the view ended for not answering), and whether the creative
// itself went past a bound of the web engine (it would do the same again) rather than losing a
// process that crashed or was killed.
#pragma once

#include "platform/webkit/UIWebViewDelegate.h"

#include <memory>

class NSError;
class UIWebView;

namespace ZADAdPageEnd {
inline constexpr const char* kStoppedAnsweringMessage =
    "The ad's page stopped responding and was ended.";

// An internal request error naming why `page` (null when gone) went.
std::shared_ptr<NSError> errorForPage(const UIWebView* page, UIWebViewPageEnd reason);
bool isPastABound(UIWebViewPageEnd reason);
} // namespace ZADAdPageEnd
