// The handler of "delayPageLoaded": a page may hold back the end of its load by counting
// delays up ("start") and down ("stop"), or give the load up ("cancel"). The count never
// goes below 0: a "stop" at 0 is ignored. A cancel tells the delegate once and leaves it,
// with the count back at 0. A message with none of the three is ignored. The count is
// one page's: restartWithDelegate starts the next page's at 0, with its delegate again,
// and a message of the page before that is still on its way to the main queue is dropped,
// so that a late "cancel" of an old page cannot fail the new one.
//
// The delegate hears on the main queue; it is held weakly.
#pragma once

#include "ads/render/zmsg/ZADZMSGHandler.h"

#include <cstdint>
#include <memory>

class ZADDelayLoadDelegate;

class ZADDelayPageLoadZMSGHandler : public ZADZMSGHandler {
    NS_OBJECT(ZADDelayPageLoadZMSGHandler)
public:
    static std::shared_ptr<ZADDelayPageLoadZMSGHandler> init() {
        return make<ZADDelayPageLoadZMSGHandler>();
    }
    static std::shared_ptr<ZADDelayPageLoadZMSGHandler>
    initWithDelegate(std::weak_ptr<ZADDelayLoadDelegate> delegate);

    void restartWithDelegate(std::weak_ptr<ZADDelayLoadDelegate> delegate);
    int64_t delayCount() const { return delayCount_; }
    std::shared_ptr<ZADDelayLoadDelegate> delegate() const { return delegate_.lock(); }

    const ActionTable& actionBlockDictionary() const override;

private:
    ZADDelayPageLoadZMSGHandler() = default;

    void handleDelayLoadWithParameters(const std::shared_ptr<ZADAdView>& adView,
                                       const Parameters& parameters);
    void applyDelayLoadParameters(const Parameters& parameters, uint64_t page);

    int64_t delayCount_ = 0;
    // Which page the count is of: one more at each restart.
    uint64_t page_ = 0;
    std::weak_ptr<ZADDelayLoadDelegate> delegate_;
};
