/*
 * Turns the general page messages into engine actions. actionBlockDictionary maps each name to a
 * member, and the base handler's handleNotificationAdView runs the matching member with the
 * message's text parameters. Numbers are read through integerForKeyFromDictionaryWithDefaultValue,
 * which returns a default for text that does not start like a number instead of passing it on.
 * Every line these messages log goes through the one base logLimiter, so httpTrack, log, touch,
 * vibrate and canOpenURLs share a single budget. Work that answers the page runs later on the main
 * queue and holds the ad view weakly.
 */
#include "ads/render/zmsg/ZADDefaultZMSGHandler.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/base/ZADLogger.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/opener/ZADOpener.h"
#include "ads/render/screens/ZADViewController.h"
#include "ads/signals/ZADClickTrackerCollection.h"
#include "ads/signals/ZADDevice.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"

#include <glib.h>

#include <cstdio>
#include <vector>

using ZADNSURLUtilities::zad_isWebURL;

std::shared_ptr<ZADDefaultZMSGHandler>
ZADDefaultZMSGHandler::initWithOpener(std::shared_ptr<ZADOpener> opener) {
    return make<ZADDefaultZMSGHandler>(std::move(opener));
}

const ZADZMSGHandler::ActionTable& ZADDefaultZMSGHandler::actionBlockDictionary() const {
    // Built once on the first call and shared by every instance. Each entry wraps a member pointer
    // and casts the handler back to this class when it runs.
    static const ActionTable table = {
        {"httpTrack", action(&ZADDefaultZMSGHandler::adViewDidReceiveHTTPTrackNotification)},
        {"log", action(&ZADDefaultZMSGHandler::adViewDidReceiveLogNotification)},
        {"touch", action(&ZADDefaultZMSGHandler::adViewDidReceiveTouchNotification)},
        {"vibrate", action(&ZADDefaultZMSGHandler::adViewDidReceiveVibrateNotification)},
        {"canOpenURLs", action(&ZADDefaultZMSGHandler::adViewDidReceiveCanOpenURLsNotification)},
        {"close", action(&ZADDefaultZMSGHandler::adViewDidReceiveCloseNotification)},
    };
    return table;
}

int64_t ZADDefaultZMSGHandler::integerForKeyFromDictionaryWithDefaultValue(
    const std::string& key, const Parameters& dictionary, int64_t defaultValue) {
    const std::string* value = valueForKey(dictionary, key.c_str());
    if (!value) {
        return defaultValue;
    }
    // The value is checked before integerValue is called: skip the leading white space, allow one
    // sign, then require a digit. So "  -12px" is handed on, but "", "abc", "+" and " - 3" all
    // give defaultValue.
    size_t at = 0;
    while (at < value->size() && g_ascii_isspace((*value)[at])) {
        ++at;
    }
    if (at < value->size() && ((*value)[at] == '-' || (*value)[at] == '+')) {
        ++at;
    }
    if (at == value->size() || !g_ascii_isdigit((*value)[at])) {
        return defaultValue;
    }
    return NSString::integerValue(*value);
}

std::string ZADDefaultZMSGHandler::logLineForPageText(const std::string& text) {
    std::string line;
    // The loop stops once the line reaches kMaximumLogLength. An escape adds up to four characters
    // at once, so the line can overshoot by three.
    for (size_t at = 0; at < text.size() && line.size() < kMaximumLogLength; ++at) {
        // The byte is read as unsigned so that bytes of 0x80 and above, such as UTF-8 sequences,
        // are copied unchanged rather than taken for control characters. DEL (0x7f) is escaped
        // like the other control characters.
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            line += escaped;
        } else {
            line += static_cast<char>(c);
        }
    }
    // Example: 159 plain characters followed by a tab become 159 + 4 = 163 characters, which is
    // cut back to 160.
    if (line.size() > kMaximumLogLength) {
        line.resize(kMaximumLogLength);
    }
    // Any line that reaches the limit gets the marker, including text of exactly 160 plain bytes.
    // The count shown is the byte size of the page's text, not of the escaped line.
    if (line.size() == kMaximumLogLength) {
        line += "\u2026 (" + std::to_string(text.size()) + " bytes)";
    }
    return line;
}

void ZADDefaultZMSGHandler::adViewDidReceiveHTTPTrackNotification(const std::shared_ptr<ZADAdView>&,
                                                                  const Parameters& parameters) {
    // A missing "u", text that does not parse as a URL, or a URL that is not a web URL is only
    // logged (within the limiter) and never pinged.
    const std::string* text = valueForKey(parameters, "u");
    auto url = text ? NSURL::URLWithString(*text) : nullptr;
    if (!url || !zad_isWebURL(*url)) {
        if (logLimiter().admit()) {
            NSLog("ZADDefaultZMSGHandler: httpTrack without a web URL is not pinged");
        }
        return;
    }
    auto trackers = ZADClickTrackerCollection::sharedInstance();
    // The cap counts every tracker in the shared collection, not only those started by this page.
    if (trackers->trackers().size() >= kMaximumRunningClickTrackers) {
        if (logLimiter().admit()) {
            NSLog("ZADDefaultZMSGHandler: httpTrack dropped: %lu click trackers are running",
                  static_cast<unsigned long>(kMaximumRunningClickTrackers));
        }
        return;
    }
    trackers->trackURL(url);
}

void ZADDefaultZMSGHandler::adViewDidReceiveLogNotification(const std::shared_ptr<ZADAdView>&,
                                                            const Parameters& parameters) {
    // The limiter is checked before any formatting, so a flood of log messages costs no string
    // work. A missing "string" is logged as "(null)".
    if (!logLimiter().admit()) {
        return;
    }
    const std::string* text = valueForKey(parameters, "string");
    ZADLogger::sharedInstance()->logPublicMessage(logLineForPageText(text ? *text : "(null)"));
}

void ZADDefaultZMSGHandler::adViewDidReceiveTouchNotification(const std::shared_ptr<ZADAdView>&,
                                                              const Parameters& parameters) {
    // Each value is -1 when it is absent or not numeric. The block captures only these three
    // numbers, not the handler or the view.
    const int64_t x = integerForKeyFromDictionaryWithDefaultValue("tx", parameters, -1);
    const int64_t y = integerForKeyFromDictionaryWithDefaultValue("ty", parameters, -1);
    const int64_t duration = integerForKeyFromDictionaryWithDefaultValue("td", parameters, -1);
    if (!logLimiter().admit()) {
        return;
    }
    dispatch_async(dispatch_get_main_queue(), [x, y, duration] {
        NSLog("ZADDefaultZMSGHandler: the page reported a touch at (%lld, %lld) of %lld ms; no "
              "click signals are collected yet",
              static_cast<long long>(x), static_cast<long long>(y),
              static_cast<long long>(duration));
    });
}

void ZADDefaultZMSGHandler::adViewDidReceiveVibrateNotification(const std::shared_ptr<ZADAdView>&,
                                                                const Parameters&) {
    if (logLimiter().admit()) {
        NSLog("ZADDefaultZMSGHandler: this device cannot vibrate");
    }
}

void ZADDefaultZMSGHandler::adViewDidReceiveCanOpenURLsNotification(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    std::vector<std::string> urls;
    if (const std::string* list = valueForKey(parameters, "urls")) {
        // Empty pieces, as from ",," or a trailing comma, are skipped and do not count toward the
        // cap. The 65th non-empty URL stops the loop.
        for (auto& piece : NSString::componentsSeparatedByString(*list, ",")) {
            if (piece.empty()) {
                continue;
            }
            if (urls.size() == kMaximumOpenableURLQueries) {
                if (logLimiter().admit()) {
                    NSLog("ZADDefaultZMSGHandler: canOpenURLs asks only about the first %lu URLs",
                          static_cast<unsigned long>(kMaximumOpenableURLQueries));
                }
                break;
            }
            urls.push_back(std::move(piece));
        }
    }
    // The URLs are copied into the block. If the ad view is gone by the time the block runs, the
    // page gets no answer.
    dispatch_async(dispatch_get_main_queue(), [weakAdView = std::weak_ptr(adView), urls] {
        auto adView = weakAdView.lock();
        if (!adView) {
            return;
        }
        PlistValue::Dictionary answer;
        // emplace keeps the first entry for a URL that appears twice in the device's answer.
        for (const auto& [url, opens] : ZADDevice::sharedInstance()->canOpenURLs(urls)) {
            answer.emplace(url, opens);
        }
        adView->postJSNotificationUserInfo("openableURLs", answer);
    });
}

void ZADDefaultZMSGHandler::adViewDidReceiveCloseNotification(
    const std::shared_ptr<ZADAdView>& adView, const Parameters&) {
    // The opener hears of the request before anything is decided, even when nothing ends up
    // closed.
    if (opener_) {
        opener_->noteStateChangeAsked();
    }
    // Only a full-screen ad gives up its screen; a banner's page closes nothing. A screen
    // made but not yet up (its page still loading) has nothing to give up: taking it down
    // then would leave its later presentation empty.
    auto screen =
        adView ? std::dynamic_pointer_cast<ZADViewController>(adView->viewController()) : nullptr;
    // A full-screen screen that neither ownsItself nor is presented falls through here. Because
    // screen is non-null, the banner branch below skips it too.
    if (screen && (screen->ownsItself() || screen->presentingViewController())) {
        screen->relinquishScreenWithCompletion(nullptr);
        return;
    }
    // A banner's page that expanded into a second page closes it as that page would.
    if (!screen && adView && opener_) {
        opener_->closeWebApp();
    }
}
