// The handler of an ad page's "instrument" messages, which add the page's own latency to
// the hub's "make_wv" recorder: "tick" stores a labelled timestamp (milliseconds since
// 1970) and, when its start label ("native:view_load" unless the page names one) has an
// earlier or equal timestamp, records the interval between them under the tick's label;
// "experiment" adds an experiment id; "extra" sets a free parameter. Other actions, and
// actions missing what they need, do nothing; a timestamp that is no whole number is
// logged and ignored. Main thread.
#pragma once

#include "ads/render/zmsg/ZADZMSGHandler.h"

class ZADCSIZMSGHandler : public ZADZMSGHandler {
    NS_OBJECT(ZADCSIZMSGHandler)
public:
    // The hub's timestamp of the banner page's end of loading, the ticks' default start.
    static constexpr const char* kPageLoadedLabel = "native:view_load";

    static std::shared_ptr<ZADCSIZMSGHandler> init() { return make<ZADCSIZMSGHandler>(); }
    const ActionTable& actionBlockDictionary() const override;
    void adViewDidReceiveInstrumentAction(const std::shared_ptr<ZADAdView>& adView,
                                          const Parameters& parameters);

protected:
    ZADCSIZMSGHandler() = default;

private:
    void tick(const Parameters& parameters);
};
