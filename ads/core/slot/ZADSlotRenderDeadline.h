// The render deadline: an ad's page handed to the ad view must finish loading within
// kInterval seconds, or the load fails as timed out and the page is stopped. A page that
// never does (a script or picture that trickles, a load the page delays for ever) would
// hold the slot in its rendering state. Longer than the engine's own waits around a
// render, so that those end first with outcomes of their own: a mediated HTML ad's check
// that it rendered gives up after about 20 s, a native ad waits 5 s for its page's
// messages. The slot stops it when its load leaves the rendering state; a network's script
// page loads under it in the fetching state. Main thread.
#pragma once

#include "ads/base/ZADDeadline.h"

#include <memory>

class ZADSlotAnswerRoad;
struct ZADSlotContext;

class ZADSlotRenderDeadline {
public:
    static constexpr double kInterval = 30;

    ZADSlotRenderDeadline(const std::shared_ptr<ZADSlotContext>& context, ZADSlotAnswerRoad& road)
        : context_(context), road_(road) {}

    void start();
    void stop() { deadline_.stop(); }

private:
    void didPass(ZADSlotContext& context);

    std::weak_ptr<ZADSlotContext> context_;
    ZADSlotAnswerRoad& road_;
    ZADDeadline deadline_;
};
