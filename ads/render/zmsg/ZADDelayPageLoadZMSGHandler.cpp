/*
 * Keeps one page's count of load delays, changed only on the main queue.
 * handleDelayLoadWithParameters posts each message tagged with the page number current when it
 * arrived. applyDelayLoadParameters drops the message if restartWithDelegate has bumped page_
 * since then; otherwise it moves the count and tells the weakly held delegate.
 */
#include "ads/render/zmsg/ZADDelayPageLoadZMSGHandler.h"

#include "ads/render/zmsg/ZADDelayLoadDelegate.h"
#include "platform/dispatch/dispatch.h"
#include "platform/uikit/WeakAction.h"

std::shared_ptr<ZADDelayPageLoadZMSGHandler>
ZADDelayPageLoadZMSGHandler::initWithDelegate(std::weak_ptr<ZADDelayLoadDelegate> delegate) {
    auto handler = make<ZADDelayPageLoadZMSGHandler>();
    handler->delegate_ = std::move(delegate);
    return handler;
}

void ZADDelayPageLoadZMSGHandler::restartWithDelegate(
    std::weak_ptr<ZADDelayLoadDelegate> delegate) {
    // Zeroing the count and bumping page_ together makes every message still queued for the old
    // page fail the page check.
    delayCount_ = 0;
    ++page_;
    delegate_ = std::move(delegate);
}

const ZADZMSGHandler::ActionTable& ZADDelayPageLoadZMSGHandler::actionBlockDictionary() const {
    static const ActionTable table = {
        {"delayPageLoaded", action(&ZADDelayPageLoadZMSGHandler::handleDelayLoadWithParameters)},
    };
    return table;
}

void ZADDelayPageLoadZMSGHandler::handleDelayLoadWithParameters(const std::shared_ptr<ZADAdView>&,
                                                                const Parameters& parameters) {
    // The parameters are captured by value because the caller's map is not kept. page_ is read
    // now, at arrival, not when the block runs.
    dispatch_async(dispatch_get_main_queue(),
                   weakCall(weakSelf<ZADDelayPageLoadZMSGHandler>(),
                            [parameters, page = page_](ZADDelayPageLoadZMSGHandler& handler) {
                                handler.applyDelayLoadParameters(parameters, page);
                            }));
}

void ZADDelayPageLoadZMSGHandler::applyDelayLoadParameters(const Parameters& parameters,
                                                           uint64_t page) {
    if (page != page_) {
        return;
    }
    const int64_t oldDelay = delayCount_;
    // A message carrying both "start" and "stop" counts as "start". Example: at 0, "stop" returns
    // without telling anyone; "start" then makes 1 and the delegate hears (0, 1).
    if (parameters.contains("start")) {
        ++delayCount_;
    } else if (parameters.contains("stop")) {
        if (delayCount_ < 1) {
            return;
        }
        --delayCount_;
    } else if (parameters.contains("cancel")) {
        // The delegate is cleared before it is called, so later changes on this page reach nobody
        // until restartWithDelegate supplies one again.
        auto delegate = std::exchange(delegate_, {}).lock();
        delayCount_ = 0;
        if (delegate) {
            delegate->loadHandlerDidCancel(*this);
        }
        return;
    } else {
        return;
    }
    if (auto delegate = delegate_.lock()) {
        delegate->loadHandlerDidChangeDelayFromTo(*this, oldDelay, delayCount_);
    }
}
