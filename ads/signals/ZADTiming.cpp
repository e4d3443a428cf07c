/*
 * Keeps one interval's two timestamps on the timing's serial queue. start, end and reset read the
 * clock on the calling thread and queue their writes; the getters, setters, isActive,
 * elapsedMilliseconds and dictionaryRepresentation wait on the queue, so each sees every write
 * queued before it. The dictionary form {category, start, end} is what
 * initWithDictionaryRepresentation reads back, and copy goes through it.
 */
#include "ads/signals/ZADTiming.h"

#include "ads/base/ZADAbsoluteTime.h"

#include <cstdio>

namespace {

// A whole, non-negative number of the form.
std::optional<uint64_t> timestampOf(const PlistValue::Dictionary& form, const char* key) {
    auto found = form.find(key);
    // Anything but a non-negative Integer, such as the text "5" or -1, counts as missing, so
    // initWithDictionaryRepresentation returns null.
    if (found == form.end() || found->second.type() != PlistValue::Type::Integer ||
        found->second.integerValue() < 0) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(found->second.integerValue());
}

} // namespace

ZADTiming::ZADTiming()
    : lockQueue_(dispatch_queue_create("com.zivido.vazer.timing", DISPATCH_QUEUE_SERIAL)) {}

std::shared_ptr<ZADTiming> ZADTiming::initWithCategory(std::optional<std::string> category) {
    auto timing = make<ZADTiming>();
    // The default name needs the object's address, so it can only be made after construction.
    timing->category_ = category ? std::move(*category) : nameOf(*timing);
    return timing;
}

std::string ZADTiming::nameOf(const NSObject& object) {
    // snprintf cuts a longer name to fit the 96 bytes and still ends it with a terminator.
    char name[96];
    std::snprintf(name, sizeof name, "%s (%p)", object.className().c_str(),
                  static_cast<const void*>(&object));
    return name;
}

std::shared_ptr<ZADTiming>
ZADTiming::initWithDictionaryRepresentation(const PlistValue::Dictionary& form) {
    auto category = form.find("category");
    const auto start = timestampOf(form, "start");
    const auto end = timestampOf(form, "end");
    // All three keys must be valid; any other keys are ignored.
    if (category == form.end() || !category->second.string() || !start || !end) {
        return nullptr;
    }
    auto timing = initWithCategory(*category->second.string());
    timing->setStartTimestamp(*start);
    timing->setEndTimestamp(*end);
    return timing;
}

std::shared_ptr<ZADTiming> ZADTiming::copy() const {
    // The copy gets its own queue and the same category and timestamps, but explicitEnd starts
    // false because the dictionary form does not carry it.
    return initWithDictionaryRepresentation(dictionaryRepresentation());
}

void ZADTiming::start() {
    // Reading the clock before queuing stamps the moment of the call, not the moment the queue
    // gets to it.
    const uint64_t now = ZADMonotonicTimeInMilliseconds();
    dispatch_async(lockQueue_, [self = self<ZADTiming>(), now] {
        *self->startTimestamp_ = now;
        *self->endTimestamp_ = 0;
    });
}

void ZADTiming::end() {
    const uint64_t now = ZADMonotonicTimeInMilliseconds();
    dispatch_async(lockQueue_, [self = self<ZADTiming>(), now] {
        // With start 0, end stays 0, so an end without a start leaves the timing not started.
        if (*self->startTimestamp_ != 0) {
            *self->endTimestamp_ = now;
        }
    });
}

void ZADTiming::reset() {
    dispatch_async(lockQueue_, [self = self<ZADTiming>()] {
        *self->startTimestamp_ = 0;
        *self->endTimestamp_ = 0;
    });
}

uint64_t ZADTiming::startTimestamp() const {
    uint64_t value = 0;
    dispatch_sync(lockQueue_, [&] { value = *startTimestamp_; });
    return value;
}

uint64_t ZADTiming::endTimestamp() const {
    uint64_t value = 0;
    dispatch_sync(lockQueue_, [&] { value = *endTimestamp_; });
    return value;
}

void ZADTiming::setStartTimestamp(uint64_t milliseconds) {
    dispatch_sync(lockQueue_, [&] { *startTimestamp_ = milliseconds; });
}

void ZADTiming::setEndTimestamp(uint64_t milliseconds) {
    dispatch_sync(lockQueue_, [&] { *endTimestamp_ = milliseconds; });
}

uint64_t ZADTiming::elapsedMilliseconds() const {
    uint64_t elapsed = 0;
    dispatch_sync(lockQueue_, [&] {
        if (*startTimestamp_ == 0) {
            return;
        }
        // For example, start 1000 and end 1500 give 500. A non-zero end earlier than the start
        // matches neither branch and gives 0.
        if (*endTimestamp_ >= *startTimestamp_) {
            elapsed = *endTimestamp_ - *startTimestamp_;
        } else if (*endTimestamp_ == 0 && !explicitEnd_) {
            const uint64_t now = ZADMonotonicTimeInMilliseconds();
            // A timing restored from an earlier run may carry a start that this run's clock
            // has not reached yet.
            elapsed = now > *startTimestamp_ ? now - *startTimestamp_ : 0;
        }
    });
    return elapsed;
}

std::string ZADTiming::elapsedMillisecondsString() const {
    return std::to_string(elapsedMilliseconds());
}

bool ZADTiming::isActive() const {
    bool active = false;
    dispatch_sync(lockQueue_, [&] { active = *startTimestamp_ != 0 && *endTimestamp_ == 0; });
    return active;
}

PlistValue::Dictionary ZADTiming::dictionaryRepresentation() const {
    PlistValue::Dictionary form;
    dispatch_sync(lockQueue_, [&] {
        // Both timestamps are read in one queue task, so they always form a consistent pair.
        form = {{"category", PlistValue(category_)},
                {"start", PlistValue(*startTimestamp_)},
                {"end", PlistValue(*endTimestamp_)}};
    });
    return form;
}

std::string ZADTiming::description() const {
    return nameOf(*this) + ": " + PlistValue(dictionaryRepresentation()).description();
}
