/*
 * Keeps an advertising identifier and a tracking flag in a property list under the home
 * directory's Library/Preferences, served by one manager held in a resettable singleton. The three
 * accessors each take mutex_ and call loadLocked first, so the file is read once, on the first
 * call; the setter then writes both values back. A stored identifier that is missing or malformed
 * is replaced by a fresh UUID, which is saved at once. A Frameworks-stage process reset calls
 * resetForTesting, which resets the singleton.
 */
#include "platform/adsupport/ASIdentifierManager.h"

#include "platform/base/ProcessResets.h"
#include "platform/base/ResettableSingleton.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUUID.h"
#include "platform/foundation/PlistValue.h"

#include <filesystem>

namespace {

// saveLocked writes both keys and loadLocked reads both, so renaming one leaves its value behind
// in files already on disk.
constexpr const char* kIdentifierKey = "advertisingIdentifier";
constexpr const char* kTrackingKey = "advertisingTrackingEnabled";

ResettableSingleton<ASIdentifierManager>& shared() {
    static ResettableSingleton<ASIdentifierManager> manager;
    return manager;
}

std::string filePath() {
    return stringByAppendingPathComponent(NSHomeDirectory(),
                                          "Library/Preferences/AdvertisingIdentifier.plist");
}

// Whether the text has the shape of an upper-case UUID.
bool isUUIDString(const std::string& text) {
    // The text must be 32 hex digits with dashes at 8, 13, 18 and 23. Lower-case hex fails, so a
    // stored identifier in lower case is replaced.
    if (text.size() != 36) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::shared_ptr<ASIdentifierManager> ASIdentifierManager::sharedManager() {
    return shared().instance([] { return make<ASIdentifierManager>(); });
}

void ASIdentifierManager::resetForTesting() {
    shared().reset();
}

namespace {
const ProcessResets::Registration kASIdentifierManagerReset(ProcessResets::Stage::Frameworks,
                                                            &ASIdentifierManager::resetForTesting);
} // namespace

std::string ASIdentifierManager::advertisingIdentifierUUIDString() {
    std::lock_guard lock(mutex_);
    loadLocked();
    return identifier_;
}

bool ASIdentifierManager::isAdvertisingTrackingEnabled() {
    std::lock_guard lock(mutex_);
    loadLocked();
    return trackingEnabled_;
}

void ASIdentifierManager::setAdvertisingTrackingEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    loadLocked();
    trackingEnabled_ = enabled;
    saveLocked();
}

void ASIdentifierManager::loadLocked() {
    if (loaded_) {
        return;
    }
    // Set before reading, so a missing or unreadable file is not read again on every call.
    loaded_ = true;
    std::shared_ptr<NSError> error;
    auto contents = NSPropertyListSerialization::propertyListWithContentsOfFile(
        filePath(), &error, NSPropertyListSerialization::kMaxSettingsFileLength);
    const PlistValue::Dictionary* stored = contents ? contents->dictionary() : nullptr;
    if (stored) {
        if (auto found = stored->find(kIdentifierKey); found != stored->end()) {
            // A value that is not a string, or is malformed, leaves identifier_ empty, and a new
            // identifier is made below.
            if (const auto* text = found->second.string(); text && isUUIDString(*text)) {
                identifier_ = *text;
            }
        }
        if (auto found = stored->find(kTrackingKey);
            found != stored->end() && found->second.type() == PlistValue::Type::Boolean) {
            trackingEnabled_ = found->second.boolValue();
        }
    }
    if (identifier_.empty()) {
        // A file that is missing, damaged or holds no usable identifier gets a new one.
        identifier_ = NSUUID::UUIDString();
        saveLocked();
    }
}

void ASIdentifierManager::saveLocked() const {
    // Each save writes only these two keys and drops anything else the file held.
    PlistValue::Dictionary contents{{kIdentifierKey, PlistValue(identifier_)},
                                    {kTrackingKey, PlistValue(trackingEnabled_)}};
    std::shared_ptr<NSError> error;
    auto data = NSPropertyListSerialization::dataWithPropertyList(
        PlistValue(std::move(contents)), NSPropertyListFormat::XML, &error);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(filePath()).parent_path(), ignored);
    // A failed write is only logged. The values in memory stay in use, while later loads read
    // whatever the file still holds.
    if (!data || !NSData::writeToFileAtomically(*data, filePath())) {
        NSLog("Cannot keep the advertising identifier in %@", filePath());
    }
}
