/*
 * Turns each image or image-data request into a Work closure and hands it to submit. submit gives
 * the request an ID, records a stop_source for it in pending_, and runs the work either on the
 * caller's thread or on a global queue. The work reads the file with readImageFile, then either
 * decodes it with makeImage (after a cache lookup and an optional EXIF preview) or sniffs its type
 * with readTypedImageFile. Each work returns an Answer closure, which runs only if finish still
 * finds the request pending. A cancel also calls finish, so it both drops the answer and asks the
 * running decode to stop.
 */
#include "platform/photos/PHImageManager.h"

#include "platform/base/ProcessResets.h"
#include "platform/dispatch/GlobalThreadPool.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/ExifReader.h"
#include "platform/graphics/ImageCodecError.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageOrientation.h"
#include "platform/graphics/JPEGCodec.h"
#include "platform/graphics/PNGCodec.h"
#include "platform/photos/ExifThumbnail.h"
#include "platform/photos/ImageRequestGeometry.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHCachingImageManager.h"
#include "platform/photos/PHImageRequestOptions.h"
#include "platform/photos/PhotoFileHeader.h"
#include "platform/photos/ThumbnailCache.h"

namespace {

// The photo's bytes, read in chunks that `stop` can end between (an ImageCodecErrorStopped
// error); a file longer than a picture may be is damaged, and never read to its end.
ErrorOr<ByteBuffer> readImageFile(const std::shared_ptr<PHAsset>& asset,
                                  const std::stop_token& stop) {
    // A null asset and a non-image asset are both refused before any read, with a message saying
    // which.
    if (!asset || asset->mediaType() != PHAssetMediaType::Image) {
        return makeError(PHPhotosErrorDomain, PHPhotosErrorRequestNotSupportedForAsset,
                         asset ? "the asset is not an image" : "no asset");
    }
    auto data = NSData::dataWithContentsOfFile(asset->filePath(), ImageDecoder::maxFileBytes, stop);
    // A stop is tested before the generic read failure, so a cancelled read reports
    // ImageCodecErrorStopped, which the image request treats as silent.
    if (!data && stop.stop_requested()) {
        return makeError(ImageCodecErrorDomain, ImageCodecErrorStopped, "the read was stopped");
    }
    if (!data) {
        return makeError(NSCocoaErrorDomain, NSFileReadUnknownError,
                         "cannot read " + asset->filePath());
    }
    // Even a read that succeeded is refused when it came back longer than the cap.
    if (data->size() > ImageDecoder::maxFileBytes) {
        return makeError(NSCocoaErrorDomain, NSFileReadTooLargeError,
                         asset->filePath() + " is larger than the " +
                             std::to_string(ImageDecoder::maxFileBytes) +
                             " bytes a picture may take");
    }
    return std::move(*data);
}

// An image file's bytes, their type and how they are shown.
struct TypedImageFile {
    ByteBuffer bytes;
    std::string type;
    UIImageOrientation orientation;
};

ErrorOr<TypedImageFile> readTypedImageFile(const std::shared_ptr<PHAsset>& asset,
                                           const std::stop_token& stop) {
    // TRY returns a read error unchanged. The orientation starts as Up, which a PNG keeps.
    TypedImageFile file{TRY(readImageFile(asset, stop)), {}, UIImageOrientation::Up};
    // The type is decided from the bytes alone, so a file's extension plays no part.
    switch (ImageDecoder::sniff(file.bytes.data(), file.bytes.size())) {
    case ImageFileType::JPEG:
        file.type = "public.jpeg";
        file.orientation = ImageOrientationFromExif(
            ExifReader::read(file.bytes.data(), file.bytes.size()).orientation);
        return file;
    case ImageFileType::PNG:
        file.type = "public.png";
        return file;
    case ImageFileType::Unknown:
        break;
    }
    // Reached only for Unknown, which breaks out of the switch.
    return makeError(ImageCodecErrorDomain, ImageCodecErrorUnknownFormat, "not a PNG or JPEG file");
}

// The upright result, decoded straight to its size: the codecs scale the rows as they
// arrive, so memory follows the result, not the photo. Unless the size must be exact, a
// JPEG is the codec's own scaled decode, a little larger at most, with no second pass.
// Asked to stop, the decode ends between rows with an ImageCodecErrorStopped error.
ErrorOr<CGImageRef> makeImage(const std::shared_ptr<PHAsset>& asset, CGSize targetSize,
                              PHImageContentMode contentMode,
                              PHImageRequestOptionsResizeMode resizeMode,
                              const std::stop_token& stop) {
    const auto data = TRY(readImageFile(asset, stop));
    // A null header means the bytes are neither a PNG nor a JPEG that can be read, and nothing is
    // decoded.
    const auto header = PhotoFileHeader::readData(data.data(), data.size());
    if (!header) {
        return makeError(ImageCodecErrorDomain, ImageCodecErrorUnknownFormat,
                         "not a PNG or JPEG file we can read");
    }
    const auto geometry =
        ImageRequestGeometry::compute(*header, targetSize, contentMode, resizeMode);
    // The result before it is turned upright.
    const size_t width = header->isTransposed() ? geometry.height : geometry.width;
    const size_t height = header->isTransposed() ? geometry.width : geometry.height;
    const bool jpeg = header->imageType == ImageFileType::JPEG;
    // There are three cases. A JPEG not asked for Exact gets the codec's scaled decode at no less
    // than the minimum sizes. A JPEG asked for Exact is resampled to width×height. A PNG is always
    // resampled to width×height, whatever the resize mode.
    auto pixels =
        TRY(jpeg && resizeMode != PHImageRequestOptionsResizeMode::Exact
                ? JPEGCodec::decodeScaled(data.data(), data.size(), geometry.minimumDecodeWidth,
                                          geometry.minimumDecodeHeight, stop)
            : jpeg ? JPEGCodec::decodeToSize(data.data(), data.size(), geometry.storedSource, width,
                                             height, stop)
                   : PNGCodec::decodeToSize(data.data(), data.size(), geometry.storedSource, width,
                                            height, stop));
    // The decoded pixels are turned upright here according to the header's EXIF orientation.
    return CGImageCreateOriented(std::move(pixels),
                                 ImageOrientationFromExif(header->exifOrientation));
}

// Logs the failure, with "(null)" standing in for a missing asset, and builds the info holding the
// error text under PHImageErrorKey.
PlistValue::Dictionary failureInfo(const std::shared_ptr<PHAsset>& asset, const NSError& error) {
    const std::string reason = error.localizedDescription();
    NSLog("PHImageManager: no image for %@: %@",
          asset ? asset->localIdentifier() : std::string("(null)"), reason);
    return {{PHImageErrorKey, reason}};
}

} // namespace

std::shared_ptr<PHImageManager> PHImageManager::defaultManager() {
    // The function-local static is created once, on the first call, and every caller shares it.
    static const auto shared = make<PHCachingImageManager>();
    return shared;
}

void PHImageManager::resetForTesting() {
    const auto manager = defaultManager();
    {
        // Once pending_ is cleared, finish and isPending return false for every earlier request,
        // so none of them answers. Their stop_sources are dropped without request_stop, so work
        // already running still goes on to its end.
        std::lock_guard lock(manager->mutex_);
        manager->pending_.clear();
    }
    ThumbnailCache::shared().removeAllFromMemory();
}

namespace {
// Built during static initialisation, so the reset is registered for the Photos stage before any
// test runs.
const ProcessResets::Registration kPHImageManagerReset(ProcessResets::Stage::Photos,
                                                       &PHImageManager::resetForTesting);
} // namespace

PHImageRequestID PHImageManager::requestImageForAssetTargetSizeContentModeOptionsResultHandler(
    const std::shared_ptr<PHAsset>& asset, CGSize targetSize, PHImageContentMode contentMode,
    const std::shared_ptr<PHImageRequestOptions>& options, ImageResultHandler resultHandler) {
    // Null options mean Fast resizing, an asynchronous request and opportunistic delivery.
    const auto resizeMode = options ? options->resizeMode() : PHImageRequestOptionsResizeMode::Fast;
    const bool synchronous = options && options->synchronous();
    // A synchronous request is never opportunistic, so it answers only once.
    const bool opportunistic =
        !synchronous &&
        (!options || options->deliveryMode() == PHImageRequestOptionsDeliveryMode::Opportunistic);
    // The handler is shared, so that the early answer and the final one both call the same
    // function.
    auto handler = std::make_shared<ImageResultHandler>(std::move(resultHandler));
    // Builds the Answer closure without running it, so submit decides whether it runs. Null pixels
    // become a null image. The image is wrapped with scale 1 and Up because the pixels are already
    // upright.
    auto answer = [handler](CGImageRef pixels, PlistValue::Dictionary info) -> Answer {
        auto image = pixels ? UIImage::imageWithCGImageScaleOrientation(std::move(pixels), 1,
                                                                        UIImageOrientation::Up)
                            : nullptr;
        return [handler, image = std::move(image), info = std::move(info)] {
            if (*handler) {
                (*handler)(image, info);
            }
        };
    };
    return submit(
        synchronous,
        [=](const std::function<void(Answer)>& earlyAnswer, const std::stop_token& stop) -> Answer {
            // Only image assets get a key, and keyFor may give none. Without a key, the result is
            // neither looked up nor stored.
            const auto key =
                asset && asset->mediaType() == PHAssetMediaType::Image
                    ? ThumbnailCache::keyFor(asset->filePath(), targetSize, contentMode, resizeMode)
                    : std::nullopt;
            if (key) {
                if (auto cached = ThumbnailCache::shared().imageForKey(*key)) {
                    // A cached image is answered as final with empty info, and no preview goes
                    // out.
                    return answer(std::move(cached), {});
                }
            }
            if (opportunistic && asset) {
                if (auto preview =
                        ExifThumbnail::imageForAsset(*asset, targetSize, contentMode, resizeMode)) {
                    // The preview goes out through earlyAnswer, which leaves the request pending
                    // so that the final image can still follow.
                    earlyAnswer(answer(std::move(preview), {{PHImageResultIsDegradedKey, true}}));
                }
            }
            auto pixels = makeImage(asset, targetSize, contentMode, resizeMode, stop);
            // A stopped decode returns an empty answer, so the handler is never called.
            if (pixels.hasError() && pixels.error()->domain() == ImageCodecErrorDomain &&
                pixels.error()->code() == ImageCodecErrorStopped) {
                return [] {}; // no longer wanted: nobody hears of it
            }
            if (pixels.hasError()) {
                // Any other failure answers with a null image and the error info.
                return answer(nullptr, failureInfo(asset, *pixels.error()));
            }
            if (key) {
                // The image is cached before it is answered.
                ThumbnailCache::shared().storeImageForKey(pixels.value(), *key);
            }
            return answer(std::move(pixels).value(), {});
        });
}

PHImageRequestID PHImageManager::requestImageDataForAssetOptionsResultHandler(
    const std::shared_ptr<PHAsset>& asset, const std::shared_ptr<PHImageRequestOptions>& options,
    ImageDataResultHandler resultHandler) {
    return submit(
        options && options->synchronous(),
        [asset, handler = std::move(resultHandler)](const std::function<void(Answer)>&,
                                                    const std::stop_token& stop) mutable -> Answer {
            // A data request neither uses the cache nor answers early, so it ignores earlyAnswer.
            auto file = readTypedImageFile(asset, stop);
            auto info =
                file.hasError() ? failureInfo(asset, *file.error()) : PlistValue::Dictionary{};
            // The closure is mutable so that the handler and the file's bytes can be moved out
            // when it runs. As a result, it is meant to run once.
            return [handler = std::move(handler), file = std::move(file),
                    info = std::move(info)]() mutable {
                if (!handler) {
                    return;
                }
                if (file.hasError()) {
                    // On failure the handler gets no bytes, an empty type and the orientation Up.
                    handler(std::nullopt, "", UIImageOrientation::Up, info);
                    return;
                }
                auto& typed = file.value();
                handler(std::move(typed.bytes), typed.type, typed.orientation, info);
            };
        });
}

void PHImageManager::cancelImageRequest(PHImageRequestID requestID) {
    finish(requestID);
}

bool PHImageManager::finish(PHImageRequestID requestID) {
    // The entry is taken out under the lock, but request_stop is called after the lock is
    // released. Any stop_callback on the token runs synchronously inside request_stop, so none of
    // them runs while mutex_ is held.
    std::map<PHImageRequestID, std::stop_source>::node_type request;
    {
        std::lock_guard lock(mutex_);
        request = pending_.extract(requestID);
    }
    // An unknown or already finished ID leaves nothing to stop, so the call returns false.
    if (!request) {
        return false;
    }
    // Its work, if still running (a cancel), ends at its next check; a finished one's
    // stop changes nothing.
    request.mapped().request_stop();
    return true;
}

bool PHImageManager::isPending(PHImageRequestID requestID) {
    std::lock_guard lock(mutex_);
    return pending_.contains(requestID);
}

PHImageRequestID PHImageManager::submit(bool synchronous, Work work) {
    PHImageRequestID requestID;
    // Copies of a stop_source share one stop state, so the copy kept in pending_ stops the token
    // handed to the work.
    std::stop_source stop;
    {
        std::lock_guard lock(mutex_);
        // IDs count up and wrap from INT32_MAX to 1, which skips 0 (PHInvalidImageRequestID) and
        // every negative value.
        requestID = lastRequestID_ = lastRequestID_ == INT32_MAX ? 1 : lastRequestID_ + 1;
        pending_.insert_or_assign(requestID, stop);
    }
    // A synchronous request does its work on the caller's thread. An early answer runs there too,
    // and only while the request is still pending.
    if (synchronous) {
        auto answer = work(
            [&](const Answer& early) {
                if (isPending(requestID)) {
                    early();
                }
            },
            stop.get_token());
        // finish both ends the request and tells whether it had been cancelled meanwhile. The
        // final answer runs only if it had not.
        if (finish(requestID)) {
            answer();
        }
        return requestID;
    }
    // self keeps the manager alive until the queued blocks have run.
    auto self = this->self<PHImageManager>();
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [self, requestID, stop, work = std::move(work)]() mutable {
                       // A request cancelled before its block starts does no work at all.
                       if (!self->isPending(requestID)) {
                           return; // cancelled before it started
                       }
                       // Nobody would hear the answer once the process is ending.
                       const std::stop_callback processEnds(GlobalThreadPool::shared().stopToken(),
                                                            [&stop] { stop.request_stop(); });
                       // Early answers are posted to the main queue ahead of the final one, so
                       // they run first. They run only while the request is pending, and they
                       // never finish it.
                       auto early = [&](Answer answer) {
                           dispatch_async(dispatch_get_main_queue(),
                                          [self, requestID, answer = std::move(answer)] {
                                              if (self->isPending(requestID)) {
                                                  answer();
                                              }
                                          });
                       };
                       dispatch_async(dispatch_get_main_queue(),
                                      [self, requestID, answer = work(early, stop.get_token())] {
                                          if (self->finish(requestID)) {
                                              answer();
                                          }
                                      });
                   });
    // An asynchronous request returns its ID at once; its answers come later on the main queue.
    return requestID;
}
