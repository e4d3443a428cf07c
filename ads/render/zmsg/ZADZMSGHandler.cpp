/*
 * Routes a zmsg request to an action. The URL becomes a notification, its name is looked up in the
 * subclass table, and the action runs or the message is held. flushBuffer replays held messages
 * through the same path, so messages that still must wait are held again in order.
 */
#include "ads/render/zmsg/ZADZMSGHandler.h"

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURLRequest.h"

bool ZADZMSGHandler::handleRequestAdView(const std::shared_ptr<NSURLRequest>& request,
                                         const std::shared_ptr<ZADAdView>& adView) {
    if (!request) {
        return false;
    }
    auto notification = ZADNotification::initWithNotificationURL(request->URL());
    return notification && handleNotificationAdView(notification, adView);
}

bool ZADZMSGHandler::handleNotificationAdView(const std::shared_ptr<ZADNotification>& notification,
                                              const std::shared_ptr<ZADAdView>& adView) {
    if (!notification) {
        return false;
    }
    const auto& table = actionBlockDictionary();
    auto found = table.find(notification->name());
    if (found == table.end()) {
        return false;
    }
    if (!shouldBufferNotificationAdView(*notification, adView)) {
        // The outer message is saved and restored, so an action that handles another message
        // leaves handledNotification pointing at the right one afterwards.
        const auto* outer = std::exchange(handledNotification_, notification.get());
        found->second(*this, adView, notification->parameters());
        handledNotification_ = outer;
    } else if (bufferedNotifications_.size() < kMaximumBufferedNotifications) {
        bufferedNotifications_.emplace_back(notification, adView);
    } else if (dropLogLimiter_.admit()) {
        NSLog("%@: dropped the message %@: %lu messages already wait", className(),
              notification->name(), static_cast<unsigned long>(kMaximumBufferedNotifications));
    }
    // The answer is true even for a message that was held or dropped, so a known name is never
    // passed on to the next handler.
    return true;
}

void ZADZMSGHandler::flushBuffer() {
    // The buffer is emptied before the replay, so messages held again during it are appended
    // afresh. keepAlive keeps this handler alive through the loop even if an action releases the
    // last other reference.
    auto waiting = std::exchange(bufferedNotifications_, {});
    auto keepAlive = self<ZADZMSGHandler>();
    for (const auto& [notification, weakAdView] : waiting) {
        if (auto adView = weakAdView.lock()) {
            handleNotificationAdView(notification, adView);
        }
    }
}

const ZADZMSGHandler::ActionTable& ZADZMSGHandler::actionBlockDictionary() const {
    static const ActionTable none;
    return none;
}
