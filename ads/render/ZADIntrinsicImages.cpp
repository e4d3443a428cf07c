/*
 * Each getter decodes its picture on first use and keeps it in a member, so later calls return the
 * same image. The 1x or 2x Base64 text is chosen by screen density. If decoding fails, the member
 * stays null and the next call tries again.
 */
#include "ads/render/ZADIntrinsicImages.h"

#include "ads/base/ZAD_ZTMStringEncoding.h"
#include "ads/render/ZADIntrinsicImageData.h"
#include "ads/signals/ZADDevice.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"

std::shared_ptr<ZADIntrinsicImages> ZADIntrinsicImages::sharedInstance() {
    static const auto shared = make<ZADIntrinsicImages>();
    return shared;
}

const char* ZADIntrinsicImages::chooseImageOrDoubleDensityImage(const char* image,
                                                                const char* doubleImage) {
    // The comparison is exact, so any other density, such as 3.0, takes the double-density text.
    return ZADDevice::sharedInstance()->mainScreenDensity() == 1.0 ? image : doubleImage;
}

std::shared_ptr<UIImage> ZADIntrinsicImages::imageWithBase64EncodedString(const std::string& text) {
    auto bytes = ZAD_ZTMStringEncoding::rfc4648Base64StringEncoding()->decode(text);
    if (!bytes) {
        return nullptr;
    }
    // The picture's point size is its pixel size divided by the density: 50 pixels at density 2
    // gives 25 points.
    return UIImage::imageWithDataScale(*bytes, ZADDevice::sharedInstance()->mainScreenDensity());
}

std::shared_ptr<UIImage> ZADIntrinsicImages::closeButton() {
    if (!closeButton_) {
        closeButton_ = imageWithBase64EncodedString(
            chooseImageOrDoubleDensityImage(kZADCloseButtonPNG1x, kZADCloseButtonPNG2x));
    }
    return closeButton_;
}

std::shared_ptr<UIImage> ZADIntrinsicImages::browserBackButton() {
    if (!browserBackButton_) {
        browserBackButton_ = imageWithBase64EncodedString(chooseImageOrDoubleDensityImage(
            kZADBrowserBackButtonPNG1x, kZADBrowserBackButtonPNG2x));
    }
    return browserBackButton_;
}

std::shared_ptr<UIImage> ZADIntrinsicImages::browserForwardButton() {
    if (!browserForwardButton_) {
        browserForwardButton_ = imageWithBase64EncodedString(chooseImageOrDoubleDensityImage(
            kZADBrowserForwardButtonPNG1x, kZADBrowserForwardButtonPNG2x));
    }
    return browserForwardButton_;
}

std::shared_ptr<UIImage> ZADIntrinsicImages::transparentImage() {
    if (!transparentImage_) {
        // Nothing is drawn between begin and end, so the captured image is fully transparent.
        // Passing opaque as false keeps the alpha channel.
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(10, 10), false,
                                               UIScreen::mainScreen()->scale());
        transparentImage_ = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
    }
    return transparentImage_;
}
