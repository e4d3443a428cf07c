// The latency of a slot's loads, in a recorder of the "load_ad_ios" action made for each
// load: the ask for the ad URL and the whole load are timed from its start, the network and
// the render from the answer of an ad to render, and the load's end reports what was
// measured (each report draws its own sampling and sends only what is new). What is left
// when the slot goes is reported on the main loop's next turn. The core controller reads
// the recorder on its own queue; the rest runs on the main thread.
#pragma once

#include "platform/base/Locked.h"

#include <memory>

class NSError;
class ZADCSITimeRecorder;

class ZADSlotLoadLatency {
public:
    // The recorder of the load under way, or of the last one (null before any).
    std::shared_ptr<ZADCSITimeRecorder> recorder() const { return recorder_.load(); }

    // A new load: a fresh recorder.
    void loadWillStart();
    // An HTML or custom-rendered answer arrived: the ad URL's and the network's times end,
    // the render's begins.
    void answerWillRender() const;
    // The render's and the whole load's times are dropped, the error (null: the internal
    // error) noted, and the rest reported.
    void loadDidFail(const std::shared_ptr<NSError>& error) const;
    // The render's and the whole load's times end, and are reported.
    void loadDidSucceed() const;
    // The slot goes: what is left is reported, not from here but on the main loop's next
    // turn (at the process's exit the shared objects a report asks may have gone, and the
    // main loop no longer runs then, so nothing is asked).
    void reportRestLater() const;

private:
    Locked<std::shared_ptr<ZADCSITimeRecorder>> recorder_;
};
