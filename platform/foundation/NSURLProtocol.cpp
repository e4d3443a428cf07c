/*
 * Keeps the process-wide list of protocol classes behind one mutex, and callers work from copies
 * of it. Registering drops any class of the same name and then appends, so lookup walks a copy
 * from the back and asks the newest class first. The first class that claims a request builds the
 * protocol from the request's canonical form. The Foundation reset stage empties the list between
 * tests.
 */
#include "platform/foundation/NSURLProtocol.h"

#include "platform/base/ProcessResets.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {
struct ProtocolRegistry {
    std::mutex lock;
    // In registration order: the last is asked first.
    std::vector<NSURLProtocol::ProtocolClass> classes;
};

ProtocolRegistry& protocolRegistry() {
    // Allocated and never deleted, so the registry outlives static destruction and stays usable by
    // code that runs at process exit.
    static auto* registry = new ProtocolRegistry;
    return *registry;
}

// Returns a copy taken under the lock, so callers can iterate and call into classes without
// holding it.
std::vector<NSURLProtocol::ProtocolClass> registeredClasses() {
    std::lock_guard hold(protocolRegistry().lock);
    return protocolRegistry().classes;
}
} // namespace

bool NSURLProtocol::registerProtocolClass(ProtocolClass protocolClass) {
    std::lock_guard hold(protocolRegistry().lock);
    auto& classes = protocolRegistry().classes;
    // Removing by name first keeps each name at most once, and with the push_back the class moves
    // to the end, which lookup asks first: registering A, B, then A again leaves [B, A].
    std::erase_if(classes, [&](const ProtocolClass& registered) {
        return registered.name == protocolClass.name;
    });
    classes.push_back(std::move(protocolClass));
    return true;
}

void NSURLProtocol::unregisterClass(const std::string& name) {
    std::lock_guard hold(protocolRegistry().lock);
    std::erase_if(protocolRegistry().classes,
                  [&](const ProtocolClass& registered) { return registered.name == name; });
}

std::shared_ptr<NSURLProtocol>
NSURLProtocol::protocolForRequestClient(const std::shared_ptr<NSURLRequest>& request,
                                        const std::shared_ptr<NSURLProtocolClient>& client) {
    if (!request) {
        return nullptr;
    }
    // Classes are asked outside the lock: one may look at state guarded by locks of its own.
    const auto classes = registeredClasses();
    // Reverse order, so the last registered is asked first.
    for (auto it = classes.rbegin(); it != classes.rend(); ++it) {
        if (it->canInitWithRequest(*request)) {
            // Only the first claiming class is used, and the cached response it is given is always
            // null here.
            return it->initWithRequestCachedResponseClient(it->canonicalRequestForRequest(request),
                                                           nullptr, client);
        }
    }
    return nullptr;
}

std::set<std::string> NSURLProtocol::claimedLastPathComponents() {
    std::set<std::string> names;
    // A component claimed by two classes appears once in the set.
    for (const auto& registered : registeredClasses()) {
        names.insert(registered.claimedLastPathComponents.begin(),
                     registered.claimedLastPathComponents.end());
    }
    return names;
}

void NSURLProtocol::resetForTesting() {
    std::lock_guard hold(protocolRegistry().lock);
    protocolRegistry().classes.clear();
}

namespace {
// Static registration makes ProcessResets run resetForTesting at its Foundation stage.
const ProcessResets::Registration kNSURLProtocolReset(ProcessResets::Stage::Foundation,
                                                      &NSURLProtocol::resetForTesting);
} // namespace
