// The handler of the general messages every ad page may send: "httpTrack" (the web URL
// "u" is pinged through the click trackers), "log" ("string" goes to the engine's public
// log as one line: line breaks and other control characters are shown escaped, and text
// beyond kMaximumLogLength is cut and followed by its whole length), "touch" ("tx", "ty",
// "td"), "vibrate", "canOpenURLs" (the page hears, as "openableURLs", which of the
// comma-separated "urls" an application can open; at most kMaximumOpenableURLQueries are
// asked) and "close" (a full-screen ad's screen is taken down once it is up; a banner's
// page takes down the web app its opener put up, a two-part expand's second page, and
// otherwise closes nothing; a screen not yet shown is not taken down).
//
// A page cannot flood the engine through them: while kMaximumRunningClickTrackers click
// trackers are running a new "httpTrack" is dropped, and of the log lines its messages
// make at most kMaximumLogLinesPerPeriod are written in any kLogPeriod.
//
// Left for the pieces they need: the click-signal collector that touch reports feed and
// the device's vibration; until then those messages are logged. Main thread.
#pragma once

#include "ads/base/ZADRateLimiter.h"
#include "ads/render/zmsg/ZADZMSGHandler.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class ZADOpener;

class ZADDefaultZMSGHandler : public ZADZMSGHandler {
    NS_OBJECT(ZADDefaultZMSGHandler)
public:
    // Twice what other lines quote of a page: room for a creative developer's own message,
    // short enough that a flood of them stays a few short lines.
    static constexpr size_t kMaximumLogLength = 160;
    static constexpr size_t kMaximumOpenableURLQueries = 64;
    static constexpr size_t kMaximumRunningClickTrackers = 32;

    static std::shared_ptr<ZADDefaultZMSGHandler> init() { return initWithOpener(nullptr); }
    // `opener` is the one of the pages whose messages this handler hears.
    static std::shared_ptr<ZADDefaultZMSGHandler> initWithOpener(std::shared_ptr<ZADOpener> opener);

    // The value's integer when it starts with one (after white space, an optional sign and
    // digits, as integerValue reads them); `defaultValue` when absent or not numeric.
    static int64_t integerForKeyFromDictionaryWithDefaultValue(const std::string& key,
                                                               const Parameters& dictionary,
                                                               int64_t defaultValue);
    // The text as one log line of at most kMaximumLogLength characters and, when cut, its
    // whole length.
    static std::string logLineForPageText(const std::string& text);

    const ActionTable& actionBlockDictionary() const override;

private:
    explicit ZADDefaultZMSGHandler(std::shared_ptr<ZADOpener> opener)
        : opener_(std::move(opener)) {}

    void adViewDidReceiveHTTPTrackNotification(const std::shared_ptr<ZADAdView>& adView,
                                               const Parameters& parameters);
    void adViewDidReceiveLogNotification(const std::shared_ptr<ZADAdView>& adView,
                                         const Parameters& parameters);
    void adViewDidReceiveTouchNotification(const std::shared_ptr<ZADAdView>& adView,
                                           const Parameters& parameters);
    void adViewDidReceiveVibrateNotification(const std::shared_ptr<ZADAdView>& adView,
                                             const Parameters& parameters);
    void adViewDidReceiveCanOpenURLsNotification(const std::shared_ptr<ZADAdView>& adView,
                                                 const Parameters& parameters);
    void adViewDidReceiveCloseNotification(const std::shared_ptr<ZADAdView>& adView,
                                           const Parameters& parameters);

    std::shared_ptr<ZADOpener> opener_;
};
