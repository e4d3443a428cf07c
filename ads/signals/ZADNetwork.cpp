/*
 * Holds the network type, change count and last known type in state bound to lockQueue_.
 * Reachability answers arrive on enableCheckingQueue_, are turned into a type from their flags,
 * and are queued as changes on lockQueue_. Readers wait on the same queue. Enabling and disabling
 * swap the reachability object under that queue.
 */
#include "ads/signals/ZADNetwork.h"

namespace {

// Unknown and NotReachable have no code, so requests leave out the field.
std::optional<std::string> codeOf(ZADNetwork::Type type) {
    switch (type) {
    case ZADNetwork::WiFi:
        return "wi";
    case ZADNetwork::Cellular:
        return "ed";
    default:
        return std::nullopt;
    }
}

} // namespace

ZADNetwork::ZADNetwork()
    : lockQueue_(dispatch_queue_create("com.zivido.vazer.network", DISPATCH_QUEUE_SERIAL)),
      enableCheckingQueue_(
          dispatch_queue_create("com.zivido.vazer.network-enable", DISPATCH_QUEUE_SERIAL)) {}

std::shared_ptr<ZADNetwork> ZADNetwork::init() {
    return make<ZADNetwork>();
}

ZADNetwork::~ZADNetwork() {
    // Detaches the reachability from its queue before the state is destroyed.
    if (auto& reachability = state_.inDestructor().networkReachability) {
        reachability->setDispatchQueue(nullptr);
    }
}

void ZADNetwork::enableNetworkCheckingForHost(const std::string& host) {
    // Weak, so that the reachability callback does not keep the network alive.
    std::weak_ptr<ZADNetwork> weak = self<ZADNetwork>();
    dispatch_sync(lockQueue_, [&] {
        auto& state = *state_;
        if (state.networkReachability) {
            return;
        }
        // Back to Unknown until the first answer; lastKnownNetworkType is kept.
        state.networkType = Unknown;
        auto reachability = SCNetworkReachability::createWithName(host);
        if (!reachability) {
            return;
        }
        reachability->setCallback([weak](SCNetworkReachabilityFlags flags) {
            if (auto network = weak.lock()) {
                network->setNetworkTypeFromFlags(flags);
            }
        });
        // Stored only when attaching succeeds, so a failed attempt can be tried again later.
        if (reachability->setDispatchQueue(enableCheckingQueue_)) {
            state.networkReachability = std::move(reachability);
        }
    });
}

void ZADNetwork::disableNetworkChecking() {
    dispatch_sync(lockQueue_, [&] {
        auto& state = *state_;
        if (!state.networkReachability) {
            return;
        }
        state.networkReachability->setDispatchQueue(nullptr);
        state.networkReachability = nullptr;
        state.networkType = Unknown;
    });
}

void ZADNetwork::setNetworkTypeFromFlags(SCNetworkReachabilityFlags flags) {
    // WWAN wins over Reachable: flags with both give Cellular, and flags with neither give
    // NotReachable.
    if (flags & kSCNetworkReachabilityFlagsIsWWAN) {
        setNetworkType(Cellular);
    } else {
        setNetworkType((flags & kSCNetworkReachabilityFlagsReachable) ? WiFi : NotReachable);
    }
}

void ZADNetwork::setNetworkType(Type type) {
    // Captures a strong reference, so a queued change keeps the object alive until it runs.
    dispatch_async(lockQueue_, [self = self<ZADNetwork>(), type] {
        auto& state = *self->state_;
        if (type == state.networkType) {
            return;
        }
        // Example: Unknown to WiFi makes the count 1 and remembers WiFi. WiFi to NotReachable
        // makes it 2 and keeps WiFi remembered. A move to Unknown is never counted.
        if (type != Unknown) {
            ++state.changeCount;
            if (type >= WiFi) {
                state.lastKnownNetworkType = type;
            }
        }
        state.networkType = type;
    });
}

ZADNetwork::Type ZADNetwork::networkType() const {
    Type type = Unknown;
    dispatch_sync(lockQueue_, [&] { type = state_->networkType; });
    return type;
}

uint64_t ZADNetwork::changeCount() const {
    uint64_t count = 0;
    dispatch_sync(lockQueue_, [&] { count = state_->changeCount; });
    return count;
}

std::optional<std::string> ZADNetwork::networkTypeString() const {
    return codeOf(networkType());
}

std::optional<std::string> ZADNetwork::lastKnownNetworkTypeString() const {
    Type type = Unknown;
    dispatch_sync(lockQueue_, [&] { type = state_->lastKnownNetworkType; });
    return codeOf(type);
}
