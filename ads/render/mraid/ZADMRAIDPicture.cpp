/*
 * Carries one picture through asking, downloading, decoding and saving. storeInPhotoAlbum shows
 * the alert, and the Save button starts downloadImageWithURL. The download's completion goes to
 * didDownload, a decoded image goes to storeImage, and the album's answer goes to
 * imageDidFinishSavingWithError. Every failure on the way ends in reportFailure, which tells the
 * delegate only while it still exists. The completion blocks hold the picture strongly, so it
 * lives until the download and the save have answered.
 */
#include "ads/render/mraid/ZADMRAIDPicture.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLConnection.h"
#include "platform/photos/UIImageWriteToSavedPhotosAlbum.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIImage.h"

using namespace ZADNSURLUtilities;

std::shared_ptr<ZADMRAIDPicture> ZADMRAIDPicture::initWithURL(const std::shared_ptr<NSURL>& URL) {
    // A null URL passes this check: the picture is made and reports its failure once the download
    // would begin.
    if (URL && !zad_isWebURL(*URL)) {
        return nullptr;
    }
    auto picture = make<ZADMRAIDPicture>();
    picture->pictureURL_ = URL;
    return picture;
}

void ZADMRAIDPicture::storeInPhotoAlbum() {
    // Save is the first other button, so the click handler finds it at the cancel index plus one.
    UIAlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        kAlertTitle, kAlertMessage, self<ZADMRAIDPicture>(), "Cancel", {"Save"})
        ->show();
}

void ZADMRAIDPicture::alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) {
    // Every other index, Cancel included, is reported as the user's refusal.
    if (buttonIndex == alertView.cancelButtonIndex() + 1) {
        downloadImageWithURL(pictureURL_);
    } else {
        reportFailure(pictureURL_, "User denied permission to save images.");
    }
}

void ZADMRAIDPicture::downloadImageWithURL(const std::shared_ptr<NSURL>& URL) {
    // The flag stops a second download, for example from a second Save. A null URL reports failure
    // without setting the flag.
    if (downloadStarted_) {
        return;
    }
    if (!URL) {
        reportFailure(nullptr, "No image URL to store.");
        return;
    }
    // A request can always be made of a URL here.
    auto request = NSMutableURLRequest::requestWithURLCachePolicyTimeoutInterval(
        URL, NSURLRequestCachePolicy::UseProtocolCachePolicy, kTimeoutInterval);
    // The image body is capped at kMaximumImageSize bytes, which is 16 MiB.
    request->setMaximumBodySize(kMaximumImageSize);
    downloadStarted_ = true;
    // The picture stays until its download has ended: the user asked for it.
    NSURLConnection::sendAsynchronousRequestQueueCompletionHandler(
        request, dispatch_get_main_queue(),
        [self = self<ZADMRAIDPicture>(),
         URL](const std::shared_ptr<NSURLResponse>&, std::optional<std::vector<uint8_t>> data,
              const std::shared_ptr<NSError>& error) { self->didDownload(URL, data, error); });
}

void ZADMRAIDPicture::didDownload(const std::shared_ptr<NSURL>& URL,
                                  const std::optional<std::vector<uint8_t>>& data,
                                  const std::shared_ptr<NSError>& error) {
    std::string why;
    // The transport error is checked first, then empty data, then decoding. The message the
    // creative receives reads, for example, "Failed to load <address>. The response is not an
    // image."
    if (error) {
        why = error->localizedDescription();
    } else if (!data || data->empty()) {
        why = "The response is empty.";
    } else if (auto image = UIImage::imageWithData(*data)) {
        storeImage(image);
        return;
    } else {
        why = "The response is not an image.";
    }
    // URL is never null here, because a download starts only with a URL.
    reportFailure(URL, "Failed to load " + URL->absoluteString() + ". " + why);
}

void ZADMRAIDPicture::storeImage(const std::shared_ptr<UIImage>& image) {
    // Success is told only once the album has the picture: a save that fails is a failure.
    UIImageWriteToSavedPhotosAlbum(
        image, [self = self<ZADMRAIDPicture>()](const std::shared_ptr<UIImage>&,
                                                const std::shared_ptr<NSError>& error) {
            self->imageDidFinishSavingWithError(error);
        });
}

void ZADMRAIDPicture::imageDidFinishSavingWithError(const std::shared_ptr<NSError>& error) {
    if (error) {
        // A failed save is reported with the picture's own URL and the error's text.
        reportFailure(pictureURL_, error->localizedDescription());
        return;
    }
    if (auto delegate = delegate_.lock()) {
        delegate->MRAIDPictureDidStorePictureWithURL(*this, pictureURL_);
    }
}

void ZADMRAIDPicture::reportFailure(const std::shared_ptr<NSURL>& URL, const std::string& message) {
    // The delegate is held weakly: once it is gone, the failure reaches nobody.
    if (auto delegate = delegate_.lock()) {
        delegate->MRAIDPictureFailedToStorePictureWithURLMessage(*this, URL, message);
    }
}
