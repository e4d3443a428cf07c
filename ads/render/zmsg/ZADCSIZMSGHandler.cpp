/*
 * All three actions feed the shared hub's "make_wv" recorder, which is fetched anew for each
 * message. A tick also stores its timestamp under its label in the hub, so a later tick can name
 * it as its "start_label".
 */
#include "ads/render/zmsg/ZADCSIZMSGHandler.h"

#include "ads/signals/ZADCSI.h"
#include "ads/signals/ZADCSITimeRecorder.h"
#include "ads/signals/ZADCSIVariableTiming.h"
#include "platform/foundation/NSLog.h"

#include <charconv>

namespace {

constexpr const char* kPageAction = "make_wv";

std::shared_ptr<ZADCSITimeRecorder> pageRecorder() {
    // This may return null; each caller checks before use.
    return ZADCSI::sharedInstance()->timeRecorderForAction(kPageAction);
}

} // namespace

const ZADZMSGHandler::ActionTable& ZADCSIZMSGHandler::actionBlockDictionary() const {
    static const ActionTable table{
        {"instrument", action(&ZADCSIZMSGHandler::adViewDidReceiveInstrumentAction)}};
    return table;
}

void ZADCSIZMSGHandler::adViewDidReceiveInstrumentAction(const std::shared_ptr<ZADAdView>&,
                                                         const Parameters& parameters) {
    const std::string* action = valueForKey(parameters, "action");
    if (!action) {
        return;
    }
    if (*action == "tick") {
        tick(parameters);
        return;
    }
    if (*action == "experiment") {
        const std::string* value = valueForKey(parameters, "value");
        // The recorder is looked up only when "value" is present.
        auto recorder = value ? pageRecorder() : nullptr;
        if (recorder) {
            recorder->addExperimentID(*value);
        }
        return;
    }
    if (*action == "extra") {
        const std::string* name = valueForKey(parameters, "name");
        const std::string* value = valueForKey(parameters, "value");
        auto recorder = name && value ? pageRecorder() : nullptr;
        if (recorder) {
            // The value comes first and the name second.
            recorder->setCustomizedParameterValueForKey(*value, *name);
        }
    }
}

void ZADCSIZMSGHandler::tick(const Parameters& parameters) {
    const std::string* label = valueForKey(parameters, "label");
    const std::string* text = valueForKey(parameters, "timestamp");
    // An empty label is rejected along with a missing one.
    if (!label || label->empty() || !text) {
        return;
    }
    int64_t timestamp = 0;
    // The whole text must be an integer: "12.5", " 123", "123ms" and "+5" are rejected, as is a
    // value too large for int64_t. A leading minus is accepted.
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), timestamp);
    if (error != std::errc() || end != text->data() + text->size()) {
        if (logLimiter().admit()) {
            NSLog("ZADCSIZMSGHandler: a tick's timestamp is no whole number of milliseconds");
        }
        return;
    }
    // A zero timestamp is neither stored nor recorded; the check at 701 reads 0 as meaning no
    // start.
    if (timestamp == 0) {
        return;
    }
    auto hub = ZADCSI::sharedInstance();
    // The timestamp is stored before the start check, so a tick can serve as a later start even
    // when its own interval is not recorded.
    hub->setTimestampForLabel(timestamp, *label);
    const std::string* startLabel = valueForKey(parameters, "start_label");
    const int64_t start = hub->timestampForLabel(startLabel ? *startLabel : kPageLoadedLabel);
    // For example, a start of 1000 and a tick of 1350 record a timing that starts at 1.0 s and
    // lasts 0.35 s. Equal timestamps record a length of 0.
    if (start == 0 || start > timestamp) {
        return;
    }
    if (auto recorder = pageRecorder()) {
        auto variable =
            ZADCSIVariableTiming::initWithNameStartTime(*label, static_cast<double>(start) / 1000);
        variable->setLength(static_cast<double>(timestamp - start) / 1000);
        recorder->addCompletedVariable(variable);
    }
}
