// Base of the zmsg handlers: each subclass has a table from message name to action, and
// a message is offered to a chain of handlers until one knows its name.
//
// A handler may hold a message back until the ad is ready for it (shouldBufferNotification);
// flushBuffer offers the held messages again, oldest first. A page could send messages that
// are never wanted, so at most kMaximumBufferedNotifications wait: a newer one beyond
// that is dropped and logged (at most kMaximumDropLogLinesPerPeriod lines in any
// kDropLogPeriod, then how many more were dropped). Of the other lines a page's messages
// make a handler write, at most kMaximumLogLinesPerPeriod are written in any kLogPeriod.
// Main thread.
#pragma once

#include "ads/base/ZADRateLimiter.h"
#include "ads/render/zmsg/ZADNotification.h"
#include "platform/base/NSObject.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class NSURLRequest;
class ZADAdView;

class ZADZMSGHandler : public NSObject {
    NS_OBJECT(ZADZMSGHandler)
public:
    using Parameters = ZADNotification::Parameters;
    using ActionBlock =
        std::function<void(ZADZMSGHandler& handler, const std::shared_ptr<ZADAdView>& adView,
                           const Parameters& parameters)>;
    using ActionTable = std::map<std::string, ActionBlock>;
    using BufferedNotification =
        std::pair<std::shared_ptr<ZADNotification>, std::weak_ptr<ZADAdView>>;
    static constexpr size_t kMaximumBufferedNotifications = 64;
    static constexpr size_t kMaximumDropLogLinesPerPeriod = 4;
    static constexpr double kDropLogPeriod = 10;
    static constexpr size_t kMaximumLogLinesPerPeriod = 16;
    static constexpr double kLogPeriod = 10;

    // The message of a zmsg request, handled as handleNotificationAdView does; false for
    // any other request.
    bool handleRequestAdView(const std::shared_ptr<NSURLRequest>& request,
                             const std::shared_ptr<ZADAdView>& adView);
    // When this handler's table has the message's name (names match exactly, case
    // included): runs its action, or holds the message back when shouldBufferNotification
    // says so, and answers true either way. False for a name the table does not have, so
    // that the message can be offered to the next handler.
    bool handleNotificationAdView(const std::shared_ptr<ZADNotification>& notification,
                                  const std::shared_ptr<ZADAdView>& adView);
    // Whether the message must wait; never in this base.
    virtual bool shouldBufferNotificationAdView(const ZADNotification& notification,
                                                const std::shared_ptr<ZADAdView>& adView) {
        return false;
    }
    // Offers the held messages again, oldest first; one still not wanted is held again, in
    // its place. A message whose ad view has gone meanwhile is dropped.
    void flushBuffer();
    const std::vector<BufferedNotification>& bufferedNotifications() const {
        return bufferedNotifications_;
    }

    // The message's parameter, null when the page did not send it.
    static const std::string* valueForKey(const Parameters& parameters, const char* key) {
        auto found = parameters.find(key);
        return found == parameters.end() ? nullptr : &found->second;
    }

    // The handler class's table, built once.
    virtual const ActionTable& actionBlockDictionary() const;

protected:
    ZADZMSGHandler() = default;

    // The message whose action runs now; null outside an action.
    const ZADNotification* handledNotification() const { return handledNotification_; }
    // Whether a line a page's message makes this handler write may be written now.
    ZADRateLimiter& logLimiter() { return logLimiter_; }

    // An action of the table that calls a member of the handler class `Handler`.
    template <class Handler>
    static ActionBlock action(void (Handler::*member)(const std::shared_ptr<ZADAdView>&,
                                                      const Parameters&)) {
        return [member](ZADZMSGHandler& handler, const std::shared_ptr<ZADAdView>& adView,
                        const Parameters& parameters) {
            (static_cast<Handler&>(handler).*member)(adView, parameters);
        };
    }

private:
    std::vector<BufferedNotification> bufferedNotifications_;
    const ZADNotification* handledNotification_ = nullptr;
    ZADRateLimiter dropLogLimiter_{"ZADZMSGHandler: messages dropped from a full buffer",
                                   kMaximumDropLogLinesPerPeriod, kDropLogPeriod};
    ZADRateLimiter logLimiter_{"ZADZMSGHandler: log lines of the ad page",
                               kMaximumLogLinesPerPeriod, kLogPeriod};
};
