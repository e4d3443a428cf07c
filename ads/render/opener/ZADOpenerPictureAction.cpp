/*
 * Stores rich-media pictures in the photo album. Each request stays in pendingPictureDownloads_,
 * under its URL text, until a delegate callback reports success or failure.
 */
#include "ads/render/opener/ZADOpenerPictureAction.h"

#include "ads/render/mraid/ZADMRAIDPicture.h"
#include "platform/foundation/NSURL.h"

void ZADOpenerPictureAction::storePictureAtURL(const std::shared_ptr<NSURL>& URL) {
    const std::string key = URL ? URL->absoluteString() : "";
    // A URL already pending is dropped silently, with no error to the page.
    if (pendingPictureDownloads_.contains(key)) {
        return;
    }
    // Only web pictures: a page must not have this machine's files copied into the album;
    // nor may it stack questions without end.
    auto picture = pendingPictureDownloads_.size() < kMaximumPendingPictures
                       ? ZADMRAIDPicture::initWithURL(URL)
                       : nullptr;
    // With 4 pending, a fifth request is refused here, the same as a picture that failed to
    // initialize.
    if (!picture) {
        context().reportMRAIDErrorAction("Could not initialize picture download.", "storePicture");
        return;
    }
    // The delegate and the map entry are in place before the store starts, so a callback that
    // comes at once finds the entry and erases it.
    picture->setDelegate(
        std::static_pointer_cast<ZADMRAIDPictureDelegate>(self<ZADOpenerPictureAction>()));
    pendingPictureDownloads_[key] = picture;
    picture->storeInPhotoAlbum();
}

void ZADOpenerPictureAction::MRAIDPictureDidStorePictureWithURL(ZADMRAIDPicture& picture,
                                                                const std::shared_ptr<NSURL>&) {
    const auto& URL = picture.pictureURL();
    pendingPictureDownloads_.erase(URL ? URL->absoluteString() : "");
}

void ZADOpenerPictureAction::MRAIDPictureFailedToStorePictureWithURLMessage(
    ZADMRAIDPicture& picture, const std::shared_ptr<NSURL>&, const std::string& message) {
    const auto& URL = picture.pictureURL();
    // Erasing first frees a place under the cap, and lets the same URL be asked again, before the
    // page hears of the failure.
    pendingPictureDownloads_.erase(URL ? URL->absoluteString() : "");
    context().reportMRAIDErrorAction(message, "storePicture");
}
