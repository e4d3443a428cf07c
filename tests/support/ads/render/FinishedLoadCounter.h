// An ad view delegate that counts the page loads that finished: what tests on the real
// engine wait for.
#pragma once

#include "ads/render/adview/ZADAdViewDelegate.h"

#include <memory>

class FinishedLoadCounter : public ZADAdViewDelegate {
    NS_OBJECT(FinishedLoadCounter)
public:
    static std::shared_ptr<FinishedLoadCounter> init() { return make<FinishedLoadCounter>(); }
    void adViewDidFinishLoad(ZADAdView&) override { ++finished; }
    int finished = 0;

protected:
    FinishedLoadCounter() = default;
};
