/*
 * Keeps the proxy alive while a composer is attached by holding a shared pointer to itself, and
 * ends proxying either at once or after the presenting screen has dismissed the composer.
 */
#include "ads/render/ZADComposeDelegateProxy.h"

#include "platform/dispatch/dispatch.h"
#include "platform/messageui/ComposeSheetViewController.h"

void ZADComposeDelegateProxy::setSheet(std::shared_ptr<ComposeSheetViewController> sheet) {
    // The same composer again changes nothing, so the self-reference is not dropped and then taken
    // again.
    if (sheet == sheet_) {
        return;
    }
    // Dropping the self-reference may be the last one.
    auto keepAlive = self<ZADComposeDelegateProxy>();
    if (sheet_) {
        detach(*sheet_);
        strongSelf_.reset();
    }
    sheet_ = std::move(sheet);
    if (sheet_) {
        attach(*sheet_);
        strongSelf_ = keepAlive;
    }
}

void ZADComposeDelegateProxy::stopProxying() {
    // After setSheet(nullptr) drops the self-reference, forgetDelegate still runs on this object;
    // the local pointer keeps it alive until the call returns.
    auto keepAlive = self<ZADComposeDelegateProxy>();
    setSheet(nullptr);
    forgetDelegate();
}

void ZADComposeDelegateProxy::dismissSheetThenStopProxying() {
    dispatch_async(dispatch_get_main_queue(), [weak = weakSelf<ZADComposeDelegateProxy>()] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        auto presenting = self->sheet_ ? self->sheet_->presentingViewController() : nullptr;
        // If no screen presents the composer, no dismissal completion will come, so proxying stops
        // at once.
        if (!presenting) {
            self->stopProxying();
            return;
        }
        presenting->dismissViewControllerAnimatedCompletion(true, [weak] {
            if (auto self = weak.lock()) {
                self->stopProxying();
            }
        });
    });
}
