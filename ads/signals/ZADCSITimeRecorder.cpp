/*
 * Keeps one action's timings, experiment ids and free parameters behind a private serial queue.
 * Every change is wrapped by change() and queued with dispatch_async, and every read copies its
 * state with dispatch_sync, so a read issued after a change on the same thread sees it. Timestamps
 * are taken on the calling thread before queueing, so time spent waiting for the queue never
 * counts. An ended variable goes through endOnQueue, which measures it and hands it to
 * storeCompletedOnQueue, the single place where completed_ grows.
 */
#include "ads/signals/ZADCSITimeRecorder.h"

#include "ads/signals/ZADCSIVariableTiming.h"
#include "platform/base/Check.h"
#include "platform/base/Clock.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSString.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// A text counts only when it has between 1 and kMaximumTextLength bytes; 256 bytes passes and 257
// fails.
bool acceptableText(const std::string& text) {
    return !text.empty() && text.size() <= ZADCSITimeRecorder::kMaximumTextLength;
}

// One generator per thread, seeded once from random_device, so concurrent callers never share
// generator state; results lie in 0 to 0x7fffffff inclusive.
long randomKeySuffix() {
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<long>(0, 0x7fffffff)(generator);
}

} // namespace

// The queue is serial, so queued changes run one at a time in the order they were queued.
ZADCSITimeRecorder::ZADCSITimeRecorder(std::string action)
    : action_(std::move(action)),
      lockQueue_(
          dispatch_queue_create("com.zivido.vazer.csi-time-recorder", DISPATCH_QUEUE_SERIAL)) {}

std::shared_ptr<ZADCSITimeRecorder> ZADCSITimeRecorder::initWithAction(std::string action) {
    return make<ZADCSITimeRecorder>(std::move(action));
}

double ZADCSITimeRecorder::currentTime() {
    return Clock::current().monotonicNow();
}

// The block holds a shared reference to the recorder, so the recorder lives until every queued
// change has run, even if its last owner lets go first.
void ZADCSITimeRecorder::change(std::function<void(ZADCSITimeRecorder&)> change) {
    dispatch_async(lockQueue_, [self = this->self<ZADCSITimeRecorder>(),
                                change = std::move(change)] { change(*self); });
}

void ZADCSITimeRecorder::startTimeRecorder() {
    // The time is read here, not inside the block, so the start is when the caller asked.
    const double now = currentTime();
    change([now](ZADCSITimeRecorder& self) { self.startTime_ = now; });
}

double ZADCSITimeRecorder::startTime() const {
    double start = 0;
    dispatch_sync(lockQueue_, [&] { start = startTime_; });
    return start;
}

void ZADCSITimeRecorder::setReportIRT(bool reportIRT) {
    change([reportIRT](ZADCSITimeRecorder& self) { self.reportIRT_ = reportIRT; });
}

bool ZADCSITimeRecorder::reportIRT() const {
    bool report = false;
    dispatch_sync(lockQueue_, [&] { report = reportIRT_; });
    return report;
}

void ZADCSITimeRecorder::startTimingVariableWithNameKey(const std::string& name,
                                                        const std::string& key) {
    // Checked before anything is queued: an invalid name or key never creates a variable or an
    // observer.
    if (!acceptableText(name) || !acceptableText(key)) {
        return;
    }
    // The variable starts now on the calling thread, and its resign-active observation begins
    // here, before it is stored.
    auto variable = ZADCSIVariableTiming::initWithNameStartTime(name, currentTime());
    change([variable, key](ZADCSITimeRecorder& self) {
        // A full map refuses new keys but still lets an existing key be restarted; with 64
        // ongoing, "a" already among them and "b" not, starting "a" replaces it and starting "b"
        // is dropped.
        if (self.ongoing_.size() < kMaximumVariables || self.ongoing_.contains(key)) {
            self.ongoing_[key] = variable;
        }
    });
}

void ZADCSITimeRecorder::startTimingVariableWithName(const std::string& name) {
    startTimingVariableWithNameKey(name, name);
}

// Returns the ended variable even when storeCompletedOnQueue drops it because completed_ is full.
std::shared_ptr<ZADCSIVariableTiming> ZADCSITimeRecorder::endOnQueue(const std::string& key,
                                                                     double now) {
    DCHECK_ON_QUEUE(lockQueue_);
    auto found = ongoing_.find(key);
    if (found == ongoing_.end()) {
        return nullptr;
    }
    auto variable = found->second;
    ongoing_.erase(found);
    // Length is now minus start: start 10.00 s and now 10.25 s give 0.25 s. A spoilt variable has
    // start −1 and gets a positive length too, but isValid still fails on its start.
    variable->setLength(now - variable->start());
    storeCompletedOnQueue(variable, key);
    return variable;
}

void ZADCSITimeRecorder::storeCompletedOnQueue(
    const std::shared_ptr<ZADCSIVariableTiming>& variable, const std::string& key) {
    DCHECK_ON_QUEUE(lockQueue_);
    // At 64 completed variables, further ones are dropped silently.
    if (completed_.size() >= kMaximumVariables) {
        return;
    }
    std::string freeKey = key;
    // A taken key gets a random number appended until one is free: "load" may become
    // "load123456789". The loop also checks each new candidate, since suffixed keys can collide as
    // well.
    while (completed_.contains(freeKey)) {
        freeKey = key + std::to_string(randomKeySuffix());
    }
    completed_[freeKey] = variable;
}

// Only the key selects the variable; the name argument is not used.
void ZADCSITimeRecorder::endTimingVariableWithNameKey(const std::string&, const std::string& key) {
    const double now = currentTime();
    change([key, now](ZADCSITimeRecorder& self) { self.endOnQueue(key, now); });
}

void ZADCSITimeRecorder::endTimingVariableWithName(const std::string& name) {
    endTimingVariableWithNameKey(name, name);
}

// Waits on the queue, so the value is ready on return; the name is used as the key.
uint64_t ZADCSITimeRecorder::durationAfterEndTimingVariableWithName(const std::string& name) {
    const double now = currentTime();
    double length = 0;
    dispatch_sync(lockQueue_, [&] {
        if (auto variable = endOnQueue(name, now); variable && variable->isValid()) {
            length = variable->length();
        }
    });
    // Seconds become rounded milliseconds: 0.2504 s gives 250 and 0.2506 s gives 251. Any length
    // that is not positive, including no variable found, gives 0.
    return length > 0 ? static_cast<uint64_t>(std::llround(length * 1000)) : 0;
}

void ZADCSITimeRecorder::cancelTimingVariableWithNameKey(const std::string&,
                                                         const std::string& key) {
    // Only ongoing variables are dropped; a completed one under the same key stays.
    change([key](ZADCSITimeRecorder& self) { self.ongoing_.erase(key); });
}

void ZADCSITimeRecorder::cancelTimingVariableWithName(const std::string& name) {
    cancelTimingVariableWithNameKey(name, name);
}

void ZADCSITimeRecorder::addCompletedVariable(
    const std::shared_ptr<ZADCSIVariableTiming>& variable) {
    if (variable) {
        // The variable's own name is the key.
        addCompletedVariableForKey(variable, variable->name());
    }
}

void ZADCSITimeRecorder::addCompletedVariableForKey(
    const std::shared_ptr<ZADCSIVariableTiming>& variable, const std::string& key) {
    // Both the key and the variable's name must be acceptable; a nameless variable is refused even
    // under a good key.
    if (!variable || !acceptableText(key) || !acceptableText(variable->name())) {
        return;
    }
    change(
        [variable, key](ZADCSITimeRecorder& self) { self.storeCompletedOnQueue(variable, key); });
}

void ZADCSITimeRecorder::removeCompletedVariableForKey(const std::string& key) {
    change([key](ZADCSITimeRecorder& self) { self.completed_.erase(key); });
}

// The map is copied, but the variables are shared pointers, so a caller holding one sees its later
// length and start changes.
ZADCSITimeRecorder::Variables ZADCSITimeRecorder::ongoingVariables() const {
    Variables copy;
    dispatch_sync(lockQueue_, [&] { copy = ongoing_; });
    return copy;
}

ZADCSITimeRecorder::Variables ZADCSITimeRecorder::completedVariables() const {
    Variables copy;
    dispatch_sync(lockQueue_, [&] { copy = completed_; });
    return copy;
}

void ZADCSITimeRecorder::addExperimentID(const std::string& experimentID) {
    if (!acceptableText(experimentID)) {
        return;
    }
    change([experimentID](ZADCSITimeRecorder& self) {
        auto& ids = self.experimentIDs_;
        // The list holds at most 32 ids and no repeats; a 33rd new id is dropped.
        if (ids.size() < kMaximumExperimentIDs &&
            std::find(ids.begin(), ids.end(), experimentID) == ids.end()) {
            ids.push_back(experimentID);
        }
    });
}

void ZADCSITimeRecorder::removeExperimentID(const std::string& experimentID) {
    change([experimentID](ZADCSITimeRecorder& self) {
        // Removes every equal entry, though additions never store repeats.
        std::erase(self.experimentIDs_, experimentID);
    });
}

std::vector<std::string> ZADCSITimeRecorder::experimentIDs() const {
    std::vector<std::string> copy;
    dispatch_sync(lockQueue_, [&] { copy = experimentIDs_; });
    return copy;
}

void ZADCSITimeRecorder::setCustomizedParameterValueForKey(const std::string& value,
                                                           const std::string& key) {
    if (!acceptableText(key)) {
        return;
    }
    // The value is cut on the calling thread, to at most kMaximumTextLength bytes. An empty value
    // is accepted, unlike an empty key.
    change([value = std::string(NSString::prefixOfAtMostBytes(value, kMaximumTextLength)),
            key](ZADCSITimeRecorder& self) {
        auto& parameters = self.customizedParameters_;
        // As with ongoing variables, a full map still lets an existing key take a new value.
        if (parameters.size() < kMaximumCustomizedParameters || parameters.contains(key)) {
            parameters[key] = value;
        }
    });
}

void ZADCSITimeRecorder::removeCustomizedParameterForKey(const std::string& key) {
    change([key](ZADCSITimeRecorder& self) { self.customizedParameters_.erase(key); });
}

std::map<std::string, std::string> ZADCSITimeRecorder::customizedParameters() const {
    std::map<std::string, std::string> copy;
    dispatch_sync(lockQueue_, [&] { copy = customizedParameters_; });
    return copy;
}
