/*
 * Keeps one process-wide pasteboard that holds either an image or a string, with the image
 * mirrored to a PNG file in the home directory. generalPasteboard creates the shared instance
 * under a mutex and creates a new one whenever the file's path differs from the current
 * instance's; the new instance loads any file already there. setImage writes the file before it
 * takes the image, while setString and clearing the image delete the file. Each instance guards
 * its own contents with its own mutex, and resetForTesting drops the shared instance at the UIKit
 * stage of process resets.
 */
#include "platform/uikit/UIPasteboard.h"

#include "platform/base/ProcessResets.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/uikit/UIImage.h"

#include <filesystem>

namespace {
// The shared instance and the lock that guards creating, replacing and dropping it.
struct GeneralPasteboard {
    std::mutex mutex;
    std::shared_ptr<UIPasteboard> pasteboard;
};

// A function-local static is built on first use, so it does not depend on the order in which
// files' statics are initialised.
GeneralPasteboard& generalState() {
    static GeneralPasteboard state;
    return state;
}
} // namespace

// The instance is swapped into a local declared before the lock guard, so it is destroyed after
// the guard releases the mutex.
void UIPasteboard::resetForTesting() {
    std::shared_ptr<UIPasteboard> dropped;
    std::lock_guard lock(generalState().mutex);
    dropped.swap(generalState().pasteboard);
}

namespace {
const ProcessResets::Registration kUIPasteboardReset(ProcessResets::Stage::UIKit,
                                                     &UIPasteboard::resetForTesting);
} // namespace

std::shared_ptr<UIPasteboard> UIPasteboard::generalPasteboard() {
    std::mutex& mutex = generalState().mutex;
    std::shared_ptr<UIPasteboard>& general = generalState().pasteboard;
    // The path is worked out before locking, so NSHomeDirectory is not called while the mutex is
    // held.
    const std::string path = stringByAppendingPathComponent(NSHomeDirectory(), kImageFileName);
    std::lock_guard lock(mutex);
    // When the home directory's path changes, a fresh pasteboard reads from the new place; callers
    // that already hold the old instance keep it.
    if (!general || general->imagePath_ != path) {
        general = make<UIPasteboard>(path);
        // Whatever is there is read, or said to be unreadable: a link to nowhere too.
        std::error_code error;
        // symlink_status does not follow the link, so a dangling link counts as present and is
        // reported as unreadable.
        if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
            general->image_ = UIImage::imageWithContentsOfFile(path);
            if (!general->image_) {
                NSLog("UIPasteboard: ignoring unreadable %@", path);
            }
        }
    }
    return general;
}

std::shared_ptr<UIImage> UIPasteboard::image() const {
    std::lock_guard lock(mutex_);
    return image_;
}

std::optional<std::string> UIPasteboard::string() const {
    std::lock_guard lock(mutex_);
    return string_;
}

// Returns whether the pasteboard changed. A null image clears both contents and always returns
// true, even if deleting the file fails; that failure is only logged.
bool UIPasteboard::setImage(const std::shared_ptr<UIImage>& image) {
    std::lock_guard lock(mutex_);
    if (!image) {
        image_.reset();
        string_.reset();
        removeImageFile();
        return true;
    }
    const auto png = UIImagePNGRepresentation(image);
    // The PNG is written atomically before the in-memory image changes, so memory never holds an
    // image the file lacks.
    if (!png || !NSData::writeToFileAtomically(*png, imagePath_)) {
        // A copy that failed leaves the pasteboard as it was.
        NSLog("UIPasteboard: cannot write %@", imagePath_);
        return false;
    }
    image_ = image;
    // An image replaces any string.
    string_.reset();
    EventLog::record("saved", imagePath_);
    return true;
}

// A string replaces the image both in memory and on disk; the string itself is kept only in
// memory.
void UIPasteboard::setString(const std::string& text) {
    std::lock_guard lock(mutex_);
    image_.reset();
    string_ = text;
    removeImageFile();
}

// Runs with mutex_ held. For remove with an error_code, a missing file is not an error, so only
// real failures are logged.
void UIPasteboard::removeImageFile() {
    std::error_code error;
    std::filesystem::remove(imagePath_, error);
    if (error) {
        NSLog("UIPasteboard: cannot remove %@: %@", imagePath_, error.message());
    }
}
