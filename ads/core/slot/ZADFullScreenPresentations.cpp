/*
 * Keeps a process-wide count of full-screen presentations as a set of ids. `begin` issues the next
 * id, adds it to the set and posts the will-present notification. The handle's `end` removes its
 * id and posts the did-dismiss notification only if the id was still in the set. A reset empties
 * the set but keeps the id counter.
 */
#include "ads/core/slot/ZADFullScreenPresentations.h"

#include "ads/core/ZADCoreResetStage.h"
#include "ads/core/slot/ZADSlotNotifications.h"
#include "platform/base/Check.h"
#include "platform/foundation/NSNotificationCenter.h"

#include <set>
#include <utility>

namespace {
// `lastID` only grows and a reset does not touch it, so an id issued before a reset never matches
// a later one. The first id is 1, leaving 0 free to mark an empty handle.
struct Record {
    std::set<std::uint64_t> up;
    std::uint64_t lastID = 0;
};

Record& record() {
    static Record instance;
    return instance;
}
} // namespace

// The moved-from handle gets id 0, so its destructor does nothing and only one handle ends the
// presentation.
ZADFullScreenPresentations::Presentation::Presentation(Presentation&& other) noexcept
    : id_(std::exchange(other.id_, 0)), object_(std::move(other.object_)) {}

ZADFullScreenPresentations::Presentation&
ZADFullScreenPresentations::Presentation::operator=(Presentation&& other) noexcept {
    if (this != &other) {
        // Ends what this handle held before taking the other's, so assigning over a live handle
        // does not leave its presentation counted.
        end();
        id_ = std::exchange(other.id_, 0);
        object_ = std::move(other.object_);
    }
    return *this;
}

void ZADFullScreenPresentations::Presentation::end() {
    // Clearing the id first makes any later call a no-op, for example `end()` followed by the
    // destructor.
    const auto id = std::exchange(id_, 0);
    if (id == 0) {
        return;
    }
    DCHECK_ON_MAIN_THREAD();
    // One from before a reset is no longer counted: it neither lowers the count nor tells
    // anyone of an end they never heard begin.
    if (record().up.erase(id) == 0) {
        return;
    }
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(
        kAdModalViewControllerDidDismissFullScreen, object_.lock());
}

ZADFullScreenPresentations::Presentation
ZADFullScreenPresentations::begin(const std::shared_ptr<NSObject>& object) {
    DCHECK_ON_MAIN_THREAD();
    // For example, the first two begins get 1 and 2, and after a reset the next one gets 3.
    const auto id = ++record().lastID;
    record().up.insert(id);
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(
        kAdModalViewControllerWillPresentFullScreen, object);
    return Presentation(id, object);
}

std::size_t ZADFullScreenPresentations::count() {
    return record().up.size();
}

void ZADFullScreenPresentations::resetForTesting() {
    record().up.clear();
}

namespace {
// Runs the reset when process resets reach the core stage.
const ProcessResets::Registration
    kZADFullScreenPresentationsReset(kZADCoreResetStage,
                                     &ZADFullScreenPresentations::resetForTesting);
} // namespace
