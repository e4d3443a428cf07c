// The notifications about slots that pass between the slot, render and mediation.
#pragma once

// Posted as a full-screen presentation of an ad (any slot's, or a mediated network's) begins
// and ends: every slot pauses its reloading meanwhile.
inline constexpr const char* kAdModalViewControllerWillPresentFullScreen =
    "kAdModalViewControllerWillPresentFullScreen";
inline constexpr const char* kAdModalViewControllerDidDismissFullScreen =
    "kAdModalViewControllerDidDismissFullScreen";
// Posted with the slot (ZADSlotAdViewEvents::notificationObject) as object when its banner leaves
// its window.
inline constexpr const char* ZADSlotDidLeaveWindowNotification =
    "ZADSlotDidLeaveWindowNotification";
