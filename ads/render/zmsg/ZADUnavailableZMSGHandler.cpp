/*
 * Builds a handler whose table is made per instance: each given name maps to a block that logs a
 * refusal under the handler's name. The handler's own limiter, not the base one, caps these lines.
 */
#include "ads/render/zmsg/ZADUnavailableZMSGHandler.h"

#include "platform/foundation/NSLog.h"

std::shared_ptr<ZADUnavailableZMSGHandler>
ZADUnavailableZMSGHandler::initWithNameMessages(std::string name,
                                                std::initializer_list<const char*> messages) {
    auto handler = make<ZADUnavailableZMSGHandler>(std::move(name));
    for (const char* message : messages) {
        // emplace keeps the first entry for a duplicate name. The name is copied into a
        // std::string so the block does not rely on the caller's pointer staying valid.
        handler->actions_.emplace(
            message,
            [message = std::string(message)](ZADZMSGHandler& self,
                                             const std::shared_ptr<ZADAdView>&, const Parameters&) {
                auto& handler = static_cast<ZADUnavailableZMSGHandler&>(self);
                if (handler.logLimiter_.admit()) {
                    NSLog("%@: refused the message %@: not available yet", handler.name(), message);
                }
            });
    }
    return handler;
}
