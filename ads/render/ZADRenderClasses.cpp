/*
 * Forwards to the event kit registration and registers nothing else.
 */
#include "ads/render/ZADRenderClasses.h"

#include "platform/eventkit/EventKitClasses.h"

void registerAdsRenderClasses() {
    registerEventKitClasses();
}
