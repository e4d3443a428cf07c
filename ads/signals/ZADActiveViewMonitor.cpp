/*
 * Measures how much of one ad view is visible and reports it as an active-view state dictionary.
 * `startMonitoring` creates a repeating scheduler under the lock queue, then, on the main thread,
 * gives it a task that calls `updateViewBounds` through a weak pointer. Each sample measures the
 * view on the main thread, stores the result on the lock queue, stops monitoring once the view is
 * gone, and tells the delegate. `activeViewStateWithUnloadedFlag` joins the stored sample with
 * live view, window and screen facts. Shared fields are written with `dispatch_async` and read
 * with `dispatch_sync` on the same serial queue, so a read sees every earlier write.
 */
#include "ads/signals/ZADActiveViewMonitor.h"

#include "ads/base/ZADAbsoluteTime.h"
#include "ads/base/ZADRequest+ZADRequestVersionInfo.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/base/ZADScheduler.h"
#include "ads/base/ZADViewUtilities.h"
#include "ads/signals/ZADActiveViewMonitorDelegate.h"
#include "platform/base/Check.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

#include <utility>

namespace {

// Only the Active state counts; inactive and background both give false.
bool applicationIsActive() {
    return UIApplication::sharedApplication()->applicationState() == UIApplicationState::Active;
}

} // namespace

// Example: origin (10, 20) and size (30, 40) give top 20, bottom 60, left 10, right 40.
PlistValue::Dictionary ZADActiveViewBoxDictionary(const CGRect& rect) {
    return {{"top", PlistValue(CGRectGetMinY(rect))},
            {"bottom", PlistValue(CGRectGetMaxY(rect))},
            {"left", PlistValue(CGRectGetMinX(rect))},
            {"right", PlistValue(CGRectGetMaxX(rect))}};
}

// The queue-bound fields are declared after `lockQueue_`, so they are bound to an already created
// queue; declaring them before it would bind them to an uninitialised one.
ZADActiveViewMonitor::ZADActiveViewMonitor(SamplingInterval samplingInterval)
    : samplingInterval_(std::move(samplingInterval)),
      lockQueue_(dispatch_queue_create(kLockQueueLabel, DispatchQueueAttribute::Serial)) {}

std::shared_ptr<ZADActiveViewMonitor>
ZADActiveViewMonitor::initWithViewAdFormatActiveViewConfiguration(
    const std::shared_ptr<UIView>& view, std::optional<std::string> adFormat,
    std::optional<PlistValue::Dictionary> configuration, SamplingInterval samplingInterval) {
    // No monitor is built for a null view.
    if (!view) {
        return nullptr;
    }
    auto monitor = make<ZADActiveViewMonitor>(std::move(samplingInterval));
    // Held weakly, so the monitor never keeps the view alive; `updateViewBounds` treats a released
    // view as gone.
    monitor->monitoredView_ = view;
    monitor->adFormat_ = std::move(adFormat);
    monitor->activeViewConfiguration_ = std::move(configuration);
    return monitor;
}

ZADActiveViewMonitor::~ZADActiveViewMonitor() {
    // Nothing else can reach the fields any more; the scheduler is the main thread's.
    if (auto scheduler = std::exchange(updateViewBoundsScheduler_.inDestructor(), nullptr)) {
        // The lambda holds the scheduler, so it lives until it is stopped on the main thread, even
        // after the monitor is destroyed.
        ZADRunOnMainThread([scheduler] { scheduler->stop(); });
    }
}

void ZADActiveViewMonitor::startMonitoring() {
    // Asked outside the lock queue: the source may wait on a queue of its own.
    const double interval = samplingInterval_();
    std::shared_ptr<ZADScheduler> created;
    // The check and the creation happen in one step on the serial queue, so two concurrent starts
    // create one scheduler and the second one returns.
    dispatch_sync(lockQueue_, [&] {
        if (!*updateViewBoundsScheduler_) {
            *updateViewBoundsScheduler_ = ZADScheduler::initWithInterval(interval);
            created = *updateViewBoundsScheduler_;
        }
    });
    // A scheduler already exists, so no second task is registered.
    if (!created) {
        return;
    }
    // The task holds the monitor weakly; a strong capture would form a cycle from the monitor to
    // its scheduler, the task and back.
    std::weak_ptr<ZADActiveViewMonitor> weakSelf = self<ZADActiveViewMonitor>();
    // The task is registered before `start`, so the first tick already finds it.
    ZADRunOnMainThread([created, weakSelf] {
        created->taskIDScheduledOnQueueBlock(dispatch_get_main_queue(), [weakSelf] {
            if (auto monitor = weakSelf.lock()) {
                monitor->updateViewBounds();
            }
        });
        created->start();
    });
}

void ZADActiveViewMonitor::stopMonitoring() {
    std::shared_ptr<ZADScheduler> scheduler;
    // The field is cleared on the queue, so `isMonitoring` turns false at once and a later start
    // can create a new scheduler; the old one is only stopped on the main thread.
    dispatch_sync(lockQueue_, [&] { scheduler = std::exchange(*updateViewBoundsScheduler_, {}); });
    if (scheduler) {
        ZADRunOnMainThread([scheduler] { scheduler->stop(); });
    }
}

bool ZADActiveViewMonitor::isMonitoring() const {
    bool monitoring = false;
    dispatch_sync(lockQueue_, [&] { monitoring = *updateViewBoundsScheduler_ != nullptr; });
    return monitoring;
}

void ZADActiveViewMonitor::sample() {
    // A strong reference keeps the monitor alive until the queued sample has run.
    auto monitor = self<ZADActiveViewMonitor>();
    ZADRunOnMainThread([monitor] { monitor->updateViewBounds(); });
}

void ZADActiveViewMonitor::updateViewBounds() {
    DCHECK_ON_MAIN_THREAD();
    // Keeps the monitor alive for the asynchronous write below.
    auto keep = self<ZADActiveViewMonitor>();
    const auto view = monitoredView_.lock();
    const CGRect visibleBounds = view ? ZADViewUtilities::visibleBoundsOfView(*view) : CGRectZero;
    // A missing view yields the zero rect, so it counts as not visible.
    const bool visible = !CGRectEqualToRect(visibleBounds, CGRectZero);
    dispatch_async(lockQueue_, [keep, visibleBounds, visible] {
        *keep->monitoredViewVisibleBounds_ = visibleBounds;
        *keep->monitoredViewVisible_ = visible;
    });
    // The view is gone, so monitoring stops after the zero result is stored; the delegate is still
    // told of this last sample.
    if (!view) {
        stopMonitoring();
    }
    if (auto delegate = this->delegate()) {
        delegate->activeViewMonitorDidRefresh(*this);
    }
}

bool ZADActiveViewMonitor::monitoredViewVisible() const {
    // The application state is read live on each call, not taken from the sample.
    if (!applicationIsActive()) {
        return false;
    }
    bool visible = false;
    dispatch_sync(lockQueue_, [&] { visible = *monitoredViewVisible_; });
    return visible;
}

CGRect ZADActiveViewMonitor::monitoredViewVisibleBounds() const {
    CGRect bounds = CGRectZero;
    dispatch_sync(lockQueue_, [&] { bounds = *monitoredViewVisibleBounds_; });
    return bounds;
}

void ZADActiveViewMonitor::setMonitoredViewVisibleBounds(const CGRect& bounds) {
    auto keep = self<ZADActiveViewMonitor>();
    dispatch_async(lockQueue_, [keep, bounds] { *keep->monitoredViewVisibleBounds_ = bounds; });
}

std::shared_ptr<ZADActiveViewMonitorDelegate> ZADActiveViewMonitor::delegate() const {
    std::shared_ptr<ZADActiveViewMonitorDelegate> delegate;
    dispatch_sync(lockQueue_, [&] { delegate = delegate_->lock(); });
    return delegate;
}

void ZADActiveViewMonitor::setDelegate(std::weak_ptr<ZADActiveViewMonitorDelegate> delegate) {
    auto keep = self<ZADActiveViewMonitor>();
    dispatch_async(lockQueue_,
                   [keep, delegate = std::move(delegate)] { *keep->delegate_ = delegate; });
}

PlistValue::Dictionary ZADActiveViewMonitor::activeViewStateWithUnloadedFlag(bool unloaded) {
    DCHECK_ON_MAIN_THREAD();
    CGRect visibleBounds = CGRectZero;
    bool visible = false;
    std::shared_ptr<ZADActiveViewMonitorDelegate> delegate;
    // All three are read in one step, so they belong to the same moment.
    dispatch_sync(lockQueue_, [&] {
        visibleBounds = *monitoredViewVisibleBounds_;
        visible = *monitoredViewVisible_;
        delegate = delegate_->lock();
    });

    const auto view = monitoredView_.lock();
    const auto window = view ? view->window() : nullptr;
    const auto application = UIApplication::sharedApplication();
    // Every window here is on the main screen.
    const bool inVisibleWindow = window && !window->isHidden() && applicationIsActive();
    const bool MRAID =
        delegate && delegate->isMRAIDEnabledForActiveViewMonitor(*this).value_or(false);
    // `adBox` converts the view's bounds into window coordinates. Every flag is the string "1" or
    // "0".
    PlistValue::Dictionary unit{
        {"adBox", ZADActiveViewBoxDictionary(view ? view->convertRectToView(view->bounds(), nullptr)
                                                  : CGRectZero)},
        {"globalVisibleBox", ZADActiveViewBoxDictionary(visibleBounds)},
        {"viewBox", ZADActiveViewBoxDictionary(window ? window->bounds() : CGRectZero)},
        {"screenDimension", ZADActiveViewBoxDictionary(UIScreen::mainScreen()->applicationFrame())},
        {"screenOrientation",
         PlistValue(static_cast<long long>(application->statusBarOrientation()))},
        {"isSubViewOfVisibleWindow", PlistValue(inVisibleWindow ? "1" : "0")},
        {"isVisible", PlistValue(visible ? "1" : "0")},
        {"ad_type_mraid", PlistValue(MRAID ? "1" : "0")},
        {"rozuVersion", PlistValue(ZADRequestVersionInfo::sdkVersion())},
        {"timestamp",
         PlistValue(static_cast<unsigned long long>(ZADMonotonicTimeInMilliseconds()))},
    };
    if (adFormat_) {
        unit["adFormat"] = PlistValue(*adFormat_);
    }
    if (activeViewConfiguration_) {
        unit["activeViewJSON"] = *activeViewConfiguration_;
    }
    const uint64_t identifier =
        delegate ? delegate->identifierForActiveViewMonitor(*this).value_or(0) : 0;
    unit["hashCode"] = PlistValue(static_cast<unsigned long long>(identifier));
    if (unloaded) {
        unit["doneReasonCode"] = PlistValue("u");
    }
    // A single unit, wrapped in the `units` array.
    return {{"units", PlistValue::Array{PlistValue(std::move(unit))}}};
}
