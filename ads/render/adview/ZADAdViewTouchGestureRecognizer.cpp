/*
 * Notes the begin timestamp (0 without an event) and, when the touches end, resets it and fails so
 * the page keeps the touch.
 */
#include "ads/render/adview/ZADAdViewTouchGestureRecognizer.h"

#include "platform/uikit/UIEvent.h"

void ZADAdViewTouchGestureRecognizer::touchesBeganWithEvent(const UITouchSet&,
                                                            const UIEvent* event) {
    touchesBeganTimestamp_ = event ? event->timestamp() : 0;
}

void ZADAdViewTouchGestureRecognizer::touchesEndedWithEvent(const UITouchSet&, const UIEvent*) {
    touchesBeganTimestamp_ = 0;
    setState(UIGestureRecognizerState::Failed);
}
