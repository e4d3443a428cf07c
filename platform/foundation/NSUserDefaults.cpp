/*
 * Keeps one dictionary of preferences in memory, loaded from a property-list file when the object
 * is made and written back whole by synchronize. The shared instance is made on first use under
 * its own mutex, for a file named after the bundle identifier under Library/Preferences in the
 * home folder. mutex_ guards the values and the changed_ and saveQueued_ flags, while saveMutex_
 * lets one save run at a time. A damaged file is moved aside and the defaults start empty. A file
 * that exists but cannot be read makes the instance refuse to save, so that file is never written
 * over.
 */
#include "platform/foundation/NSUserDefaults.h"

#include "platform/base/ProcessResets.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/AtomicWriteLeftovers.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSPropertyListSerialization.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<NSUserDefaults>& sharedInstance() {
    static std::shared_ptr<NSUserDefaults> defaults;
    return defaults;
}

// Moves a damaged file aside to "<name>.corrupt" (or ".corrupt.N"), never over another;
// false when it could not be moved.
bool keepAside(const std::string& path) {
    std::string target = path + ".corrupt";
    std::error_code error;
    // Counts up from 1 while the name is taken, either by a file or by a dangling link (exists
    // follows links, is_symlink does not). With "x.corrupt" and "x.corrupt.1" present, the file
    // goes to "x.corrupt.2".
    for (int n = 1; fs::exists(target, error) || fs::is_symlink(target, error); ++n) {
        target = path + ".corrupt." + std::to_string(n);
    }
    // When the rename fails, load leaves the instance unwritable, so the damaged file is never
    // replaced by a save.
    fs::rename(path, target, error);
    if (error) {
        NSLog("Cannot move the damaged preferences %@ aside: %@", path, error.message());
        return false;
    }
    NSLog("Kept the damaged preferences as %@", target);
    return true;
}

} // namespace

NSUserDefaults::NSUserDefaults(std::string path) : path_(std::move(path)) {
    load();
}

std::shared_ptr<NSUserDefaults> NSUserDefaults::standardUserDefaults() {
    std::lock_guard lock(sharedMutex());
    if (!sharedInstance()) {
        std::string identifier = NSBundle::mainBundle()->bundleIdentifier();
        // An empty bundle identifier gives "app.plist".
        std::string file = (identifier.empty() ? "app" : identifier) + ".plist";
        std::string folder =
            stringByAppendingPathComponent(NSHomeDirectory(), "Library/Preferences");
        sharedInstance() = std::shared_ptr<NSUserDefaults>(
            new NSUserDefaults(stringByAppendingPathComponent(folder, file)));
    }
    return sharedInstance();
}

void NSUserDefaults::resetForTesting() {
    std::lock_guard lock(sharedMutex());
    sharedInstance().reset();
}

namespace {
const ProcessResets::Registration kNSUserDefaultsReset(ProcessResets::Stage::Foundation,
                                                       &NSUserDefaults::resetForTesting);
} // namespace

void NSUserDefaults::load() {
    // Leftovers of an interrupted atomic write are removed before the file is read.
    AtomicWriteLeftovers::removeFor(path_);
    std::error_code error;
    // A missing file means empty defaults that may still be saved.
    if (!fs::exists(path_, error)) {
        return;
    }
    std::shared_ptr<NSError> readError;
    auto contents = NSPropertyListSerialization::propertyListWithContentsOfFile(path_, &readError,
                                                                                kMaxFileLength);
    // Only a dictionary at the top level is taken; any other value that reads cleanly is treated
    // as damage below.
    if (contents && contents->dictionary()) {
        values_ = *contents->dictionary();
        return;
    }
    if (!contents && readError->code() != NSPropertyListReadCorruptError) {
        // Present but unreadable (a folder, no permission): not damaged, so left in place,
        // and never written over.
        NSLog("Cannot read the preferences %@: %@", path_, readError);
        writable_ = false;
        return;
    }
    NSLog("The preferences %@ are damaged (%@); starting with empty defaults", path_,
          contents ? std::string("not a dictionary") : readError->localizedDescription());
    // Saving is allowed again only if the damaged file was moved out of the way.
    writable_ = keepAside(path_);
}

PlistValue NSUserDefaults::objectForKey(const std::string& key) const {
    {
        // The lock covers only the stored values, so the language fallback below calls NSLocale
        // without mutex_ held.
        std::lock_guard lock(mutex_);
        if (auto found = values_.find(key); found != values_.end()) {
            return found->second;
        }
    }
    // A stored AppleLanguages value wins; the system list is built only when the key is absent.
    if (key == kAppleLanguagesKey) {
        // The system's answer, as the platform's global domain gives it.
        PlistValue::Array languages;
        for (auto& language : NSLocale::preferredLanguages()) {
            languages.emplace_back(std::move(language));
        }
        return PlistValue(std::move(languages));
    }
    // An absent key gives a null value, which the typed getters convert.
    return {};
}

std::string NSUserDefaults::stringForKey(const std::string& key) const {
    return objectForKey(key).stringValue();
}

bool NSUserDefaults::boolForKey(const std::string& key) const {
    return objectForKey(key).boolValue();
}

int64_t NSUserDefaults::integerForKey(const std::string& key) const {
    return objectForKey(key).integerValue();
}

float NSUserDefaults::floatForKey(const std::string& key) const {
    // Floats are stored as doubles: narrowed here on read, widened in setFloatForKey on write.
    return static_cast<float>(objectForKey(key).doubleValue());
}

double NSUserDefaults::doubleForKey(const std::string& key) const {
    return objectForKey(key).doubleValue();
}

PlistValue::Dictionary NSUserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    return values_;
}

void NSUserDefaults::setObjectForKey(PlistValue value, const std::string& key) {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    // A null value removes the key, as removeObjectForKey relies on; changed_ is set only when a
    // key was really erased.
    if (value.isNull()) {
        if (found != values_.end()) {
            values_.erase(found);
            changed_ = true;
        }
        return;
    }
    // Setting an equal value leaves changed_ as it was, so it causes no write.
    if (found != values_.end() && found->second == value) {
        return;
    }
    values_[key] = std::move(value);
    changed_ = true;
}

void NSUserDefaults::setBoolForKey(bool value, const std::string& key) {
    setObjectForKey(value, key);
}

void NSUserDefaults::setIntegerForKey(int64_t value, const std::string& key) {
    setObjectForKey(value, key);
}

void NSUserDefaults::setFloatForKey(float value, const std::string& key) {
    setObjectForKey(static_cast<double>(value), key);
}

void NSUserDefaults::setDoubleForKey(double value, const std::string& key) {
    setObjectForKey(value, key);
}

void NSUserDefaults::removeObjectForKey(const std::string& key) {
    setObjectForKey({}, key);
}

bool NSUserDefaults::synchronize() {
    // saveMutex_ is held across the whole save, so two saves never write the file at once. mutex_
    // is held only for the snapshot, so getters and setters are not blocked by file work.
    std::lock_guard saving(saveMutex_);
    PlistValue values;
    {
        std::lock_guard lock(mutex_);
        if (!changed_) {
            return true;
        }
        if (!writable_) {
            NSLog("Not saving the preferences over %@, which could not be read", path_);
            return false;
        }
        values = PlistValue(values_);
        // Cleared before writing, so a set made during the write marks the values changed again
        // and is saved next time; failed() sets the flag back when this save does not land.
        changed_ = false;
    }
    const auto failed = [this] {
        std::lock_guard lock(mutex_);
        changed_ = true;
        return false;
    };
    std::shared_ptr<NSError> error;
    auto data = NSPropertyListSerialization::dataWithPropertyList(
        values, NSPropertyListFormat::Binary, &error);
    if (!data) {
        NSLog("Cannot encode the preferences: %@", error);
        return failed();
    }
    // An atomic write leaves either the old file or the new one; interrupted leftovers are what
    // load removes.
    if (!NSData::writeToFileAtomically(*data, path_)) {
        NSLog("Cannot write the preferences %@", path_);
        return failed();
    }
    return true;
}

void NSUserDefaults::synchronizeInBackground() {
    {
        std::lock_guard lock(mutex_);
        // Repeated calls collapse into one pending save: ten calls before the block runs queue a
        // single save.
        if (saveQueued_) {
            return;
        }
        saveQueued_ = true;
    }
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [defaults = self<NSUserDefaults>()] {
                       {
                           std::lock_guard lock(defaults->mutex_);
                           // Cleared before saving, so a change made after this point queues
                           // another save rather than waiting on this one.
                           defaults->saveQueued_ = false;
                       }
                       defaults->synchronize();
                   });
}
