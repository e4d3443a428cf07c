/*
 * Keeps the flag and queues the load only when autoload goes from off to on; a null load only sets
 * the flag.
 */
#include "ads/formats/ZADFormatAutoload.h"

#include "platform/dispatch/dispatch.h"

#include <utility>

void ZADFormatAutoload::setEnabled(bool enabled, std::function<void()> load) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (enabled && load) {
        dispatch_async(dispatch_get_main_queue(), std::move(load));
    }
}
