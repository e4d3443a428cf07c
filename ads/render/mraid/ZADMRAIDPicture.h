// A picture a rich-media creative asks to store in the photo album ("storePicture"): the
// user is asked first ("Permission", "Cancel" or "Save"); on "Save" the image is downloaded
// once (60 s at most, at most kMaximumImageSize bytes), decoded and saved to the album. Its
// delegate hears success once the album has the picture, or failure with the text the
// creative is told. Only web addresses (http, https) are taken: a page must not have the
// engine copy this machine's files into the album. Main thread.
#pragma once

#include "ads/render/mraid/ZADMRAIDPictureDelegate.h"
#include "platform/base/NSObject.h"
#include "platform/uikit/UIAlertViewDelegate.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSError;
class NSURL;
class UIImage;

class ZADMRAIDPicture : public NSObject, public UIAlertViewDelegate {
    NS_OBJECT(ZADMRAIDPicture)
public:
    static constexpr const char* kAlertTitle = "Permission";
    static constexpr const char* kAlertMessage =
        "The ad is requesting to save an image in your photo album.";
    static constexpr double kTimeoutInterval = 60;
    static constexpr size_t kMaximumImageSize = size_t{16} << 20;

    // Null for a URL that is not a web address; a null URL makes a picture that fails
    // when the download would start.
    static std::shared_ptr<ZADMRAIDPicture> initWithURL(const std::shared_ptr<NSURL>& URL);

    const std::shared_ptr<NSURL>& pictureURL() const { return pictureURL_; }
    std::shared_ptr<ZADMRAIDPictureDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADMRAIDPictureDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    bool downloadStarted() const { return downloadStarted_; }

    // Asks the user.
    void storeInPhotoAlbum();
    // "Save" downloads; any other button is the user's refusal.
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;
    // Once per picture; a second call does nothing.
    void downloadImageWithURL(const std::shared_ptr<NSURL>& URL);
    void storeImage(const std::shared_ptr<UIImage>& image);

protected:
    ZADMRAIDPicture() = default;

private:
    void didDownload(const std::shared_ptr<NSURL>& URL,
                     const std::optional<std::vector<uint8_t>>& data,
                     const std::shared_ptr<NSError>& error);
    void imageDidFinishSavingWithError(const std::shared_ptr<NSError>& error);
    void reportFailure(const std::shared_ptr<NSURL>& URL, const std::string& message);

    std::shared_ptr<NSURL> pictureURL_;
    std::weak_ptr<ZADMRAIDPictureDelegate> delegate_;
    bool downloadStarted_ = false;
};
