/*
 * Holds one named interval whose start and length are atomic doubles, and marks it spoilt if the
 * application resigns active while the interval is still running.
 */
#include "ads/signals/ZADCSIVariableTiming.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"

ZADCSIVariableTiming::ZADCSIVariableTiming(std::string name, double start)
    : name_(std::move(name)), start_(start) {}

std::shared_ptr<ZADCSIVariableTiming> ZADCSIVariableTiming::initWithNameStartTime(std::string name,
                                                                                  double start) {
    auto variable = make<ZADCSIVariableTiming>(std::move(name), start);
    // The observer block holds the variable only weakly, so the registration does not keep it
    // alive; once the variable is gone the notification does nothing.
    std::weak_ptr<ZADCSIVariableTiming> weak = variable;
    NSNotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        variable,
        [weak](const NSNotification&) {
            if (auto self = weak.lock()) {
                self->resigningActive();
            }
        },
        UIApplicationWillResignActiveNotification, nullptr);
    return variable;
}

void ZADCSIVariableTiming::resigningActive() {
    // Length below zero means still running; an ended variable keeps its start and stays
    // reportable.
    if (length_ < 0) {
        start_ = -1;
    }
}
