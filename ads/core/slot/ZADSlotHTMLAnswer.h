// A standard answer (an HTML or native ad's page): once the response delegate lets it
// through, its page goes into the slot's ad view, which the owner shows. The answer sets
// the reload interval, may announce its size ("320x50", never for an interstitial), switch
// off the page's scrolling and carry a debug text; a page of white space alone is no fill, and
// neither is a creative this launch ended for going past a bound.
// Main thread.
#pragma once

#include <memory>

class ZADAd;
class ZADSlotAnswerRoad;
struct ZADSlotContext;

class ZADSlotHTMLAnswer {
public:
    // A creative whose page this launch ended for going past a bound is not shown again, nor
    // anything else of its unit (ZADEndedCreatives): the load fails as with no fill, saying so.
    static constexpr const char* kEndedCreativeMessage =
        "The unit's creative went past a bound of the web engine earlier: its ads are not shown "
        "again.";

    ZADSlotHTMLAnswer(ZADSlotContext& context, ZADSlotAnswerRoad& road)
        : context_(context), road_(road) {}

    void process(const std::shared_ptr<ZADAd>& ad);

private:
    ZADSlotContext& context_;
    ZADSlotAnswerRoad& road_;
};
