/*
 * Builds a house banner for the paid edition: a picture of its icon, name, slogan and price
 * button, drawn once and cached as a JPEG in the Library folder. loadProVersionData first tries
 * the cached file. If that is absent or was drawn for another pixel size, it looks the edition up
 * in the store on a global queue, then returns to the main queue in lookupFinished to render
 * composedBannerView into an image and write the cache. bannerViewWithUpgradeProVersionForSize
 * centres that image in a container as wide as the screen, and a tap on it runs the tap action.
 * loading_ stops a second lookup while one is in flight.
 */
#include "services/housebanner/CVProVersionBanner.h"

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURLConnection.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/ViewRenderer.h"
#include "services/moreapps/MAAppViewCell.h"
#include "services/moreapps/MAIconLoader.h"
#include "services/rateprompt/RatePrompt.h"
#include "services/storelookup/StoreLookupService.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>

// The result of the background lookup, copied back to the main queue; found means the icon loaded
// as well.
struct CVProVersionBanner::LookupOutcome {
    bool found = false;
    // A record of the paid edition came back: its name is kept, whatever else fails.
    bool recordRead = false;
    std::string trackName;
    std::string formattedPrice;
    std::shared_ptr<UIImage> icon;
};

namespace {
std::shared_ptr<UILabel> bannerLabel(const CGRect& frame, const std::string& text) {
    // Plain 12-point black text on a clear background, used for the name and slogan lines.
    auto label = UILabel::initWithFrame(frame);
    label->setFont(UIFont::systemFontOfSize(12));
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextColor(UIColor::blackColor());
    label->setText(text);
    return label;
}
} // namespace

CVProVersionBanner::CVProVersionBanner(ProAppIdSource proAppId, TapAction tapAction)
    : proAppId_(std::move(proAppId)), tapAction_(std::move(tapAction)),
      baseURL_(StoreLookupService::baseURL()) {}

std::shared_ptr<CVProVersionBanner>
CVProVersionBanner::initWithProAppIdTapAction(ProAppIdSource proAppId, TapAction tapAction) {
    return make<CVProVersionBanner>(std::move(proAppId), std::move(tapAction));
}

CGSize CVProVersionBanner::bannerSize() {
    // Pads get 728x90 points and other devices 320x50; this size fixes both the rendered picture
    // and the cache check.
    return UI_USER_INTERFACE_IDIOM() == UIUserInterfaceIdiom::Pad ? CGSizeMake(728, 90)
                                                                  : CGSizeMake(320, 50);
}

std::string CVProVersionBanner::filePathInLibrary(const std::string& fileName) {
    auto folders = NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, true);
    // With no Library folder found, the name is appended to an empty path.
    return stringByAppendingPathComponent(folders.empty() ? "" : folders.front(), fileName);
}

std::shared_ptr<UIImage> CVProVersionBanner::cachedPicture(CGSize size) {
    const std::string path = filePathInLibrary(kCacheFileName);
    std::error_code error;
    // Any filesystem error counts as no cache.
    if (!std::filesystem::is_regular_file(path, error)) {
        return nullptr;
    }
    auto file = UIImage::imageWithContentsOfFile(path);
    if (!file) {
        return nullptr;
    }
    // The picture's pixels say the size it was made for.
    const double scale = UIScreen::mainScreen()->scale();
    CGImageRef pixels = file->cgImage();
    // On a 2x screen, for example, a 320x50 banner needs 640x100 pixels; a cache drawn on another
    // idiom or at another scale is refused and drawn again.
    if (pixels->width() != static_cast<size_t>(std::lround(size.width * scale)) ||
        pixels->height() != static_cast<size_t>(std::lround(size.height * scale))) {
        NSLog("CVProVersionBanner: the cached banner was made for another size; a new one is made");
        return nullptr;
    }
    // Re-wrapped with the screen scale, so the image measures in points instead of pixels.
    return UIImage::imageWithCGImageScaleOrientation(pixels, scale, UIImageOrientation::Up);
}

void CVProVersionBanner::loadProVersionData() {
    // Once an image exists, further calls do nothing.
    if (proVersionImage_) {
        return;
    }
    const CGSize size = bannerSize();
    if (auto cached = cachedPicture(size)) {
        proVersionImage_ = cached;
        return;
    }
    // Checked after the cache, so a cached picture is still picked up while a lookup runs.
    if (loading_) {
        return;
    }
    // For example, country 'us' and id '123' give '/us/lookup?id=123'; both parts are
    // percent-escaped, and an unset id source gives an empty id.
    const std::string path =
        "/" + StoreLookupService::percentEscaped(RatePrompt::sharedInstance()->appStoreCountry()) +
        "/lookup?id=" + StoreLookupService::percentEscaped(proAppId_ ? proAppId_() : "");
    loading_ = true;
    std::weak_ptr<CVProVersionBanner> weak = self<CVProVersionBanner>();
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [weak, baseURL = baseURL_, path, size, scale = UIScreen::mainScreen()->scale(),
                    mask = MAIconLoader::iconMask()] {
                       LookupOutcome outcome = lookUp(baseURL, path, scale, mask);
                       dispatch_async(dispatch_get_main_queue(), [weak, outcome, size] {
                           // If the banner is gone by then, the outcome is dropped.
                           if (auto banner = weak.lock()) {
                               banner->lookupFinished(outcome, size);
                           }
                       });
                   });
}

CVProVersionBanner::LookupOutcome CVProVersionBanner::lookUp(const std::string& baseURL,
                                                             const std::string& pathAndQuery,
                                                             double scale, CGImageRef mask) {
    LookupOutcome outcome;
    auto request = StoreLookupService::requestForPath(
        baseURL, pathAndQuery, NSURLRequestCachePolicy::UseProtocolCachePolicy, kLookupTimeout,
        "CVProVersionBanner");
    if (request.hasError()) {
        NSLog("%@", request.error()->localizedDescription());
        return outcome;
    }
    std::shared_ptr<NSURLResponse> response;
    std::shared_ptr<NSError> error;
    // A blocking call, made on the background thread so the main thread keeps running until the
    // answer or an error arrives.
    auto data = NSURLConnection::sendSynchronousRequestReturningResponseError(request.value(),
                                                                              &response, &error);
    // Only a plain 200 carries the record; another success (a 203 of a proxy's copy, a
    // 206 of a part) is not trusted to.
    if (auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
        !http || http->statusCode() != 200) {
        return outcome;
    }
    auto results = StoreLookupService::resultsOfAnswer(response, data, error);
    if (results.hasError() || results.value().empty()) {
        return outcome;
    }
    // When several results come back, the last one is used, and it counts only if it is an object
    // with a bundleId.
    const nlohmann::json& record = results.value().back();
    if (!record.is_object() || !record.contains("bundleId")) {
        return outcome;
    }
    outcome.recordRead = true;
    outcome.trackName = StoreLookupService::stringField(record, "trackName").value_or("");
    outcome.formattedPrice = StoreLookupService::stringField(record, "formattedPrice").value_or("");
    std::string iconURL = StoreLookupService::stringField(record, "artworkUrl100").value_or("");
    // Falls back to the 512 artwork when the 100 one is missing or empty.
    if (iconURL.empty()) {
        iconURL = StoreLookupService::stringField(record, "artworkUrl512").value_or("");
    }
    // Without a name no icon is fetched, though recordRead is already set and the empty name is
    // kept.
    if (outcome.trackName.empty()) {
        return outcome;
    }
    outcome.icon =
        MAIconLoader::loadMaskedIcon(iconURL, CGSizeMake(kIconSide, kIconSide), scale, mask);
    // found needs both a name and a loaded icon.
    outcome.found = outcome.icon != nullptr;
    return outcome;
}

void CVProVersionBanner::lookupFinished(const LookupOutcome& outcome, CGSize size) {
    // Cleared first, so after a failed lookup the next loadProVersionData call can start another.
    loading_ = false;
    if (outcome.recordRead) {
        proTrackName_ = outcome.trackName;
    }
    if (!outcome.found) {
        return;
    }
    proIconImage_ = outcome.icon;
    auto container = composedBannerView(size, proTrackName_, proIconImage_, outcome.formattedPrice);
    // An opaque context at the screen scale, so the picture's pixels match what cachedPicture
    // checks on a later launch.
    UIGraphicsBeginImageContextWithOptions(size, true, UIScreen::mainScreen()->scale());
    ViewRenderer::renderInContext(*container, UIGraphicsGetCurrentContext());
    proVersionImage_ = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto jpeg = UIImageJPEGRepresentation(proVersionImage_, kJPEGQuality);
    const std::string path = filePathInLibrary(kCacheFileName);
    // A failed encode or write is only logged; the in-memory image is still used.
    if (!jpeg || !NSData::writeToFileAtomically(*jpeg, path)) {
        NSLog("CVProVersionBanner: cannot write %@", path);
    }
}

std::shared_ptr<UIView> CVProVersionBanner::composedBannerView(CGSize size,
                                                               const std::string& trackName,
                                                               const std::shared_ptr<UIImage>& icon,
                                                               const std::string& formattedPrice) {
    const CGFloat width = size.width;
    const CGFloat height = size.height;
    auto container = UIView::initWithFrame(CGRectMake(0, 0, width, height));
    container->setBackgroundColor(
        UIColor::colorWithRedGreenBlueAlpha(244 / 255.0, 244 / 255.0, 244 / 255.0, 1));
    container->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                   UIViewAutoresizingFlexibleRightMargin);

    // The icon is square, inset 5 points top and bottom and 12 from the left: for a height of 50
    // it is 40x40.
    auto iconView = UIImageView::initWithFrame(CGRectMake(12, 5, height - 10, height - 10));
    iconView->setContentMode(UIViewContentMode::ScaleAspectFit);
    iconView->setImage(icon);
    const CGFloat lineHeight = (height - 10) / 2;
    // Text starts at height + 10 and leaves 86 points on the right for the button: on 320x50 it
    // runs from x 60 with width 184.
    auto name = bannerLabel(CGRectMake(height + 10, 5, width - height - 86, lineHeight), trackName);
    auto slogan = bannerLabel(
        CGRectMake(height + 10, lineHeight + 5, width - height - 86, lineHeight), kSlogan);
    // The button is 56 wide, 12 from the right edge, half the banner's height and centred
    // vertically: on 320x50 it sits at (252, 12.5) and is 56x25.
    auto price = MAAppViewCell::makePriceButton(CGRectMake(width - 68, height / 4, 56, height / 2));
    price->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    // An empty price shows "Get"; any other price is shown uppercased.
    price->setTitleForState(formattedPrice.empty() ? "Get"
                                                   : NSString::uppercaseString(formattedPrice),
                            UIControlStateNormal);

    container->addSubview(iconView);
    container->addSubview(name);
    container->addSubview(slogan);
    container->addSubview(price);
    return container;
}

std::shared_ptr<UIView> CVProVersionBanner::bannerViewWithUpgradeProVersionForSize(CGSize size) {
    // Returns null until an image is loaded, so callers must handle an empty result.
    if (!proVersionImage_) {
        return nullptr;
    }
    const CGFloat screenWidth = UIScreen::mainScreen()->bounds().size.width;
    auto container = UIView::initWithFrame(CGRectMake(0, 0, screenWidth, size.height));
    // The image view is made once and reused, so a later call moves it from the previous container
    // into this one.
    auto pictureView = getUpgradeProVersionViewForSize(size);
    container->addSubview(pictureView);
    CGRect frame = pictureView->frame();
    // Centred horizontally: on a 375-point-wide screen, a 320-point picture sits at x 27.5.
    frame.origin.x = (screenWidth - frame.size.width) * 0.5;
    pictureView->setFrame(frame);
    pictureView->setImage(proVersionImage_);
    proVersionBannerSuperView_ = container;
    return container;
}

std::shared_ptr<UIImageView> CVProVersionBanner::getUpgradeProVersionViewForSize(CGSize size) {
    // The first size given fixes the view's frame; later sizes are ignored.
    if (upgradeProVersionView_) {
        return upgradeProVersionView_;
    }
    upgradeProVersionView_ = UIImageView::initWithFrame(CGRectMake(0, 0, size.width, size.height));
    upgradeProVersionView_->setBackgroundColor(UIColor::whiteColor());
    upgradeProVersionView_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                                UIViewAutoresizingFlexibleRightMargin);
    upgradeProVersionView_->setUserInteractionEnabled(true);
    std::weak_ptr<CVProVersionBanner> weak = self<CVProVersionBanner>();
    // A weak capture, because the view holds the recognizer, and a strong one would keep the
    // banner alive through its own view.
    auto tap = UITapGestureRecognizer::initWithTargetAction(weak, [weak](UIGestureRecognizer&) {
        if (auto banner = weak.lock()) {
            banner->onUpgradeProVersonTouched();
        }
    });
    tap->setNumberOfTapsRequired(1);
    upgradeProVersionView_->addGestureRecognizer(tap);
    return upgradeProVersionView_;
}

void CVProVersionBanner::onUpgradeProVersonTouched() {
    // With no action set, taps do nothing.
    if (tapAction_) {
        tapAction_();
    }
}
