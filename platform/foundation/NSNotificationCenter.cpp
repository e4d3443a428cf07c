/*
 * Keeps a list of observer registrations and delivers each posted notification to the ones whose
 * name and sender filters match. A matching handler is either called at once or queued on a
 * DispatchQueue. Registrations hold their observer and sender weakly and compare them by ownership
 * (sameObject), so a freed object never matches a new one at its address. The mutex guards the
 * list only while it is copied or changed: posting works on a copy and calls handlers with the
 * lock released. A `removed` flag makes registrations removed mid-post skip their call, and dead
 * observers are pruned after a post that met one.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include "platform/base/ProcessResets.h"
#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>
#include <cstdio>

namespace {
// Identity of the object behind a weak reference, which stays distinct from any object
// later made at the same address.
bool sameObject(const std::weak_ptr<NSObject>& held, const std::shared_ptr<NSObject>& object) {
    // Neither orders before the other only when both share one control block. The weak reference
    // keeps that block alive after the object dies, so no later object can share it.
    return !held.owner_before(object) && !object.owner_before(held);
}
} // namespace

// The function-local static is initialised once, on first call, even with callers on several
// threads; callers get a copy of the shared pointer.
std::shared_ptr<NSNotificationCenter> NSNotificationCenter::defaultCenter() {
    // Never destroyed: observers may post from other threads while the process exits.
    static const auto& center =
        *new std::shared_ptr<NSNotificationCenter>(std::make_shared<NSNotificationCenter>());
    return center;
}

void NSNotificationCenter::resetForTesting() {
    const auto& center = defaultCenter();
    // Declared before the lock, so the swapped-out registrations, and the handlers they hold, are
    // destroyed after the mutex is released.
    std::vector<std::shared_ptr<Registration>> dropped;
    std::lock_guard lock(center->mutex_);
    for (const auto& registration : center->registrations_) {
        // Marked so that a post already holding a snapshot skips them.
        registration->removed = true;
    }
    dropped.swap(center->registrations_);
}

namespace {
// Registers resetForTesting with ProcessResets in its Foundation stage when this file's statics
// are initialised.
const ProcessResets::Registration
    kNSNotificationCenterReset(ProcessResets::Stage::Foundation,
                               &NSNotificationCenter::resetForTesting);
} // namespace

void NSNotificationCenter::addObserverSelectorNameObject(const std::shared_ptr<NSObject>& observer,
                                                         Handler selector, const std::string& name,
                                                         const std::shared_ptr<NSObject>& object) {
    // Either one missing makes the registration useless; the message checks the observer first and
    // names what is absent.
    if (!observer || !selector) {
        std::fprintf(stderr, "NSNotificationCenter: ignoring an observer without %s\n",
                     observer ? "a selector" : "an object");
        return;
    }
    auto registration = std::make_shared<Registration>();
    registration->observer = observer;
    registration->name = name;
    // Records whether a sender filter was asked for, apart from the weak reference. Once that
    // sender is freed, the registration still refuses every other sender instead of turning into a
    // match-all.
    registration->filtersSender = static_cast<bool>(object);
    registration->sender = object;
    registration->handler = std::move(selector);
    add(std::move(registration));
}

std::shared_ptr<NSObject> NSNotificationCenter::addObserverForNameObjectQueueUsingBlock(
    const std::string& name, const std::shared_ptr<NSObject>& object,
    std::shared_ptr<DispatchQueue> queue, Handler block) {
    // The token is made before the check, so a caller gets one even when nothing is registered;
    // passing it to removeObserver then removes nothing.
    auto token = std::make_shared<NSObject>();
    if (!block) {
        std::fprintf(stderr, "NSNotificationCenter: ignoring an observer without a block\n");
        return token;
    }
    auto registration = std::make_shared<Registration>();
    // The token stands as observer, so removeObserver(token) finds this registration through
    // sameObject.
    registration->observer = token;
    registration->token = token;
    registration->name = name;
    registration->filtersSender = static_cast<bool>(object);
    registration->sender = object;
    registration->queue = std::move(queue);
    registration->handler = std::move(block);
    add(std::move(registration));
    return token;
}

void NSNotificationCenter::add(std::shared_ptr<Registration> registration) {
    std::lock_guard lock(mutex_);
    // Appended at the end; erase_if keeps the order of the rest, so handlers are called in
    // registration order.
    registrations_.push_back(std::move(registration));
}

void NSNotificationCenter::removeObserver(const std::shared_ptr<NSObject>& observer) {
    // An empty name and a null sender act as wildcards in removeMatching, so every registration of
    // this observer goes.
    removeMatching(observer, "", nullptr);
}

void NSNotificationCenter::removeObserverNameObject(const std::shared_ptr<NSObject>& observer,
                                                    const std::string& name,
                                                    const std::shared_ptr<NSObject>& object) {
    removeMatching(observer, name, object);
}

void NSNotificationCenter::removeMatching(const std::shared_ptr<NSObject>& observer,
                                          const std::string& name,
                                          const std::shared_ptr<NSObject>& object) {
    // A null observer matches no registration and removes nothing.
    if (!observer) {
        return;
    }
    std::vector<std::shared_ptr<Registration>> removed; // released outside the lock
    std::lock_guard lock(mutex_);
    // Example: observer O registered for "A" and "B"; removing (O, "A", nullptr) drops only the
    // first, whatever its sender.
    std::erase_if(registrations_, [&](const std::shared_ptr<Registration>& registration) {
        bool matches = sameObject(registration->observer, observer) &&
                       (name.empty() || registration->name == name) &&
                       (!object || sameObject(registration->sender, object));
        if (matches) {
            // Set under the lock, so a concurrent post whose snapshot shares this object skips it
            // from now on.
            registration->removed = true;
            removed.push_back(registration);
        }
        return matches;
    });
}

void NSNotificationCenter::postNotification(const std::shared_ptr<NSNotification>& notification) {
    if (!notification) {
        std::fprintf(stderr, "NSNotificationCenter: ignoring a null notification\n");
        return;
    }
    // A snapshot: observers may add or remove registrations while being called.
    std::vector<std::shared_ptr<Registration>> snapshot;
    {
        std::lock_guard lock(mutex_);
        snapshot = registrations_;
    }
    // Dead observers are pruned once after the loop, and only when one was met, rather than per
    // registration.
    bool sawDeadObserver = false;
    for (const auto& registration : snapshot) {
        if (registration->removed) {
            continue;
        }
        // Held for the call, so the observer cannot vanish while it runs.
        std::shared_ptr<NSObject> observer = registration->observer.lock();
        if (!observer) {
            sawDeadObserver = true;
            continue;
        }
        // An empty registered name accepts every notification name.
        if (!registration->name.empty() && registration->name != notification->name()) {
            continue;
        }
        // A sender filter refuses notifications that carry no object as well as those from another
        // object.
        if (registration->filtersSender &&
            (!notification->object() ||
             !sameObject(registration->sender, notification->object()))) {
            continue;
        }
        // The queued call holds copies of the handler and of the notification pointer, so both
        // outlive this post; the observer is not captured for it.
        if (registration->queue) {
            registration->queue->async(
                [handler = registration->handler, notification] { handler(*notification); });
        } else {
            registration->handler(*notification);
        }
    }
    if (sawDeadObserver) {
        pruneDeadObservers();
    }
}

void NSNotificationCenter::pruneDeadObservers() {
    std::vector<std::shared_ptr<Registration>> removed; // released outside the lock
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [&](const std::shared_ptr<Registration>& registration) {
        // Not flagged `removed`: a snapshot still holding one of these already skips it, because
        // its observer no longer locks.
        bool dead = registration->observer.expired();
        if (dead) {
            removed.push_back(registration);
        }
        return dead;
    });
}

void NSNotificationCenter::postNotificationNameObject(const std::string& name,
                                                      const std::shared_ptr<NSObject>& object) {
    postNotification(NSNotification::notificationWithNameObjectUserInfo(name, object));
}

void NSNotificationCenter::postNotificationNameObjectUserInfo(
    const std::string& name, const std::shared_ptr<NSObject>& object,
    PlistValue::Dictionary userInfo) {
    postNotification(
        NSNotification::notificationWithNameObjectUserInfo(name, object, std::move(userInfo)));
}
