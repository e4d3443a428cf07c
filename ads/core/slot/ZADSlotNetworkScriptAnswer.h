// An ad network's own script page: rendered in the slot's ad view under a web delegate of
// its own, which holds the load until the page has painted (the state stays fetching until
// the page has loaded) and fails it on the network's passback. The page has the render
// deadline to load; a page of white space alone fails at once. Main thread.
#pragma once

#include <memory>

class ZADAd;
class ZADSlotAnswerRoad;
struct ZADSlotContext;

class ZADSlotNetworkScriptAnswer {
public:
    ZADSlotNetworkScriptAnswer(ZADSlotContext& context, ZADSlotAnswerRoad& road)
        : context_(context), road_(road) {}

    void process(const std::shared_ptr<ZADAd>& ad);

private:
    ZADSlotContext& context_;
    ZADSlotAnswerRoad& road_;
};
