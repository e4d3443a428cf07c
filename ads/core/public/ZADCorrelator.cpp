/*
 * Holds one correlation number drawn from an injectable source: the constructor draws the first
 * value, reset queues a redraw without waiting, and correlationID blocks on the same serial queue
 * until earlier resets have run.
 */
#include "ads/core/public/ZADCorrelator.h"

#include "platform/dispatch/DispatchQueue.h"

#include <random>

std::shared_ptr<ZADCorrelator> ZADCorrelator::init() {
    return initWithRandom([](uint32_t bound) {
        // One generator per thread, seeded once from random_device, so draws from different
        // threads share no state.
        thread_local std::mt19937 generator{std::random_device{}()};
        return std::uniform_int_distribution<uint32_t>(0, bound - 1)(generator);
    });
}

std::shared_ptr<ZADCorrelator> ZADCorrelator::initWithRandom(RandomBelow random) {
    return make<ZADCorrelator>(std::move(random));
}

ZADCorrelator::ZADCorrelator(RandomBelow random)
    : random_(std::move(random)),
      lockQueue_(DispatchQueue::serialQueueWithLabel("com.zivido.vazer.correlator")),
      correlationID_(random_(kDrawBound) % kDrawBound + 2) {}

uint32_t ZADCorrelator::correlationID() const {
    uint32_t value = 0;
    lockQueue_->sync([&] { value = correlationID_; });
    return value;
}

void ZADCorrelator::reset() {
    lockQueue_->async([self = self<ZADCorrelator>()] {
        uint32_t next = self->random_(kDrawBound) % kDrawBound + 2;
        if (next == self->correlationID_) {
            next = next == kDrawBound + 1 ? 2 : next + 1;
        }
        self->correlationID_ = next;
    });
}
