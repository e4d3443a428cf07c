// A standard answer (an HTML or native ad's page): once the response delegate lets it
// through, its page goes into the slot's ad view, which the owner shows. The answer sets
// the reload interval, may announce its size ("320x50", never for an interstitial), switch
// off the page's scrolling and carry a debug text; a page of white space alone is no fill.
// Main thread.
#pragma once

#include <memory>

class ZADAd;
class ZADSlotAnswerRoad;
struct ZADSlotContext;

class ZADSlotHTMLAnswer {
public:
    ZADSlotHTMLAnswer(ZADSlotContext& context, ZADSlotAnswerRoad& road)
        : context_(context), road_(road) {}

    void process(const std::shared_ptr<ZADAd>& ad);

private:
    ZADSlotContext& context_;
    ZADSlotAnswerRoad& road_;
};
