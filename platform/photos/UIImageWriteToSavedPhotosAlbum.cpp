#include "platform/photos/UIImageWriteToSavedPhotosAlbum.h"

#include "platform/base/FileWriteScope.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/photos/AlbumSaveLeftovers.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/uikit/UIImage.h"

#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

std::shared_ptr<NSError> saveError(const std::string& message) {
    NSLog("UIImageWriteToSavedPhotosAlbum: %@", message);
    return NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, NSFileWriteUnknownError,
                                                {{NSLocalizedDescriptionKey, message}});
}

// The first "IMG_nnnn" of the album folder taken by no picture of either kind, nor by
// anything else there (a link, even one to itself, is never written over); nothing when
// a name cannot be looked up.
std::optional<std::string> freeFileName(const std::filesystem::path& album, const char* extension) {
    namespace fs = std::filesystem;
    char stem[32];
    for (unsigned number = 1; number != 0; ++number) {
        std::snprintf(stem, sizeof stem, "IMG_%04u", number);
        bool taken = false;
        for (const char* kind : {".png", ".jpg"}) {
            std::error_code error;
            const auto status = fs::symlink_status(album / (std::string(stem) + kind), error);
            if (error && status.type() != fs::file_type::not_found) {
                return std::nullopt;
            }
            taken = taken || status.type() != fs::file_type::not_found;
        }
        if (!taken) {
            return std::string(stem) + extension;
        }
    }
    return std::nullopt;
}

// Writes the picture; the error when it was not written. Runs on the album's serial queue,
// so two saves of this process never choose the same name.
std::shared_ptr<NSError> writeIntoAlbum(const std::shared_ptr<UIImage>& image,
                                        const std::filesystem::path& album) {
    // A save begun is finished, its "saved" line included, even by a program that ends
    // meanwhile.
    const FileWriteScope saving("a picture for the album " + album.string());
    if (!image) {
        return saveError("no image to save");
    }
    std::error_code error;
    std::filesystem::create_directories(album, error);
    if (error || !std::filesystem::is_directory(album, error)) {
        return saveError("the album folder " + album.string() + " cannot be made");
    }
    const char* extension = ".png";
    auto data = UIImagePNGRepresentation(image);
    if (!data || data->empty()) {
        extension = ".jpg";
        data = UIImageJPEGRepresentation(image, 1.0);
    }
    if (!data || data->empty()) {
        return saveError("the image cannot be encoded");
    }
    std::shared_ptr<NSError> failure;
    std::string path;
    AlbumSaveLeftovers::whileSaving(album.string(), [&] {
        // Another process saving on the same home may take the free name first: the
        // picture is put in place without replacing anything, under the next free name then.
        for (;;) {
            const auto name = freeFileName(album, extension);
            if (!name) {
                failure = saveError("the album folder " + album.string() + " cannot be read");
                return;
            }
            path = (album / *name).string();
            const auto written = NSData::writeToNewFile(*data, path);
            if (written == NSData::NewFileResult::Failed) {
                failure = saveError("cannot write " + path);
            }
            if (written != NSData::NewFileResult::Taken) {
                return;
            }
        }
    });
    if (failure) {
        return failure;
    }
    EventLog::record("saved", path);
    PHPhotoLibrary::reloadLibrary();
    return nullptr;
}

} // namespace

void UIImageWriteToSavedPhotosAlbum(const std::shared_ptr<UIImage>& image,
                                    UIImageWriteToSavedPhotosAlbumCompletion completion) {
    static const auto queue =
        dispatch_queue_create("UIImageWriteToSavedPhotosAlbum", DISPATCH_QUEUE_SERIAL);
    const std::filesystem::path album = stringByAppendingPathComponent(NSHomeDirectory(), "Album");
    // The completion may hold the last reference to an object that owns a view: the worker
    // hands its own on to the main queue, so whichever thread ends first, the main thread
    // is the one that lets go of it.
    // A save asked for is carried out even by a program that ends before its turn came.
    queue->asyncWrite(
        "a picture for the album " + album.string(),
        [image, album, completion = std::move(completion)]() mutable {
            auto error = writeIntoAlbum(image, album);
            if (completion) {
                dispatch_async(dispatch_get_main_queue(),
                               [image = std::move(image), error = std::move(error),
                                completion = std::move(completion)] { completion(image, error); });
            }
        });
}
