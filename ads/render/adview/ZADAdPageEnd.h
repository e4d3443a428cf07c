// What an ad page's unasked end (UIWebViewPageEnd) means to the ad it showed: the error its
// load fails with, and whether the creative itself went past a bound of the web engine (it
// would do the same again) rather than losing a process that crashed or was killed.
#pragma once

#include "platform/webkit/UIWebViewDelegate.h"

#include <memory>

class NSError;

namespace ZADAdPageEnd {
// An internal request error naming the reason.
std::shared_ptr<NSError> errorForReason(UIWebViewPageEnd reason);
bool isPastABound(UIWebViewPageEnd reason);
} // namespace ZADAdPageEnd
