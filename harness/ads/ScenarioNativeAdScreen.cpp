/*
 * Lays native ads out on a white screen in the engine's native ad views, one app-install view and
 * one content view, each built by the same helpers. Each show call builds a fresh ad view, with
 * labels and pictures for the ad's assets that it registers with that view, then hands the ad to
 * the view and adds the view to the screen. The screen keeps the view so that the next ad of the
 * same kind replaces it.
 */
#include "harness/ads/ScenarioNativeAdScreen.h"

#include "ads/formats/public/ZADNativeAdImage.h"
#include "ads/formats/public/ZADNativeAppInstallAd.h"
#include "ads/formats/public/ZADNativeAppInstallAdView.h"
#include "ads/formats/public/ZADNativeContentAd.h"
#include "ads/formats/public/ZADNativeContentAdView.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// An ad view stays centred as the screen's width changes.
constexpr unsigned kCentredAcross =
    UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin;

// Adds the label to `in` before returning it, so a caller only has to register it with the ad
// view. It allows two lines.
std::shared_ptr<UILabel> nativeScreenLabel(UIView& in, const CGRect& frame, const std::string& text,
                                           double size, bool bold = false) {
    auto label = UILabel::initWithFrame(frame);
    label->setText(text);
    label->setFont(bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size));
    label->setNumberOfLines(2);
    in.addSubview(label);
    return label;
}

// The ad's picture, when it has one.
std::shared_ptr<UIImageView> nativeScreenPicture(UIView& in, const CGRect& frame,
                                                 const std::shared_ptr<ZADNativeAdImage>& image) {
    auto picture = UIImageView::initWithFrame(frame);
    picture->setContentMode(UIViewContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    // A missing image leaves the view empty but still in place, so the layout of the other assets
    // does not change.
    picture->setImage(image ? image->image() : nullptr);
    in.addSubview(picture);
    return picture;
}

// The call to action is a styled label, not a control, and it sits at the same frame in both kinds
// of ad view.
std::shared_ptr<UILabel> nativeScreenButton(UIView& in, const std::string& text) {
    auto button = nativeScreenLabel(in, ScenarioNativeAdScreen::kCallToActionFrame, text, 14, true);
    button->setTextAlignment(NSTextAlignment::Center);
    button->setTextColor(UIColor::whiteColor());
    button->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(0.05, 0.55, 0.35, 1));
    return button;
}

} // namespace

std::string ScenarioNativeAdScreen::starRatingText(double rating) {
    // Written as a negation so that NaN, like 0 or less, gives an empty string.
    if (!(rating > 0)) {
        return "";
    }
    // A rating of 4.5 gives whole 4: four full stars, one open star and " 4.5". A rating of 7 is
    // held to 5: five full stars and " 5.0". A rating of 0.4 gives five open stars and " 0.4".
    const double held = std::min(rating, 5.0);
    const int whole = static_cast<int>(std::floor(held));
    std::string stars;
    for (int star = 0; star < 5; ++star) {
        stars += star < whole ? "\u2605" : "\u2606";
    }
    char number[16];
    std::snprintf(number, sizeof number, " %.1f", held);
    return stars + number;
}

// Uses the view's width at call time. On a screen 375 points wide, x is (375-300)/2 = 37.5. The
// autoresizing mask set later keeps the view centred after that.
CGRect ScenarioNativeAdScreen::adFrameAtTop(double top) {
    return CGRectMake((view()->bounds().size.width - kAdSize.width) / 2, top, kAdSize.width,
                      kAdSize.height);
}

std::shared_ptr<ScenarioNativeAdScreen> ScenarioNativeAdScreen::init() {
    auto screen = make<ScenarioNativeAdScreen>();
    screen->view()->setBackgroundColor(UIColor::whiteColor());
    return screen;
}

void ScenarioNativeAdScreen::showAppInstallAd(const std::shared_ptr<ZADNativeAppInstallAd>& ad) {
    // Takes the previous app-install view off the screen, so repeated ads do not stack at the same
    // top.
    if (appInstallView_) {
        appInstallView_->removeFromSuperview();
    }
    auto adView = ZADNativeAppInstallAdView::initWithFrame(adFrameAtTop(kAppInstallTop));
    adView->setBackgroundColor(UIColor::colorWithWhiteAlpha(0.93, 1));
    adView->setIconView(nativeScreenPicture(*adView, CGRectMake(10, 10, 48, 48), ad->icon()));
    adView->setHeadlineView(
        nativeScreenLabel(*adView, CGRectMake(68, 10, 180, 22), ad->headline(), 16, true));
    adView->setBodyView(
        nativeScreenLabel(*adView, CGRectMake(68, 34, 222, 36), ad->body().value_or(""), 12));
    // Only the first image is shown. With no images the picture stays empty.
    adView->setImageView(
        nativeScreenPicture(*adView, CGRectMake(10, 76, 190, 72),
                            ad->images().empty() ? nullptr : ad->images().front()));
    adView->setPriceView(
        nativeScreenLabel(*adView, CGRectMake(210, 76, 80, 18), ad->price().value_or(""), 12));
    // Under the price, only when the ad has a rating.
    if (const std::string stars = starRatingText(ad->starRating()); !stars.empty()) {
        auto rating = nativeScreenLabel(*adView, CGRectMake(210, 94, 80, 18), stars, 12);
        rating->setNumberOfLines(1);
        rating->setTextColor(UIColor::colorWithRedGreenBlueAlpha(0.85, 0.55, 0.05, 1));
        adView->setStarRatingView(rating);
    }
    adView->setCallToActionView(nativeScreenButton(*adView, ad->callToAction()));
    // The asset views are all registered before the ad is handed to the view.
    adView->setNativeAppInstallAd(ad);
    adView->setAutoresizingMask(kCentredAcross);
    view()->addSubview(adView);
    // Keeping the view here is what lets appInstallView() return it and lets the next call remove
    // it.
    appInstallView_ = adView;
}

void ScenarioNativeAdScreen::showContentAd(const std::shared_ptr<ZADNativeContentAd>& ad) {
    if (contentView_) {
        contentView_->removeFromSuperview();
    }
    auto adView = ZADNativeContentAdView::initWithFrame(adFrameAtTop(kContentTop));
    adView->setBackgroundColor(UIColor::colorWithWhiteAlpha(0.93, 1));
    adView->setLogoView(nativeScreenPicture(*adView, CGRectMake(10, 10, 48, 48), ad->logo()));
    adView->setHeadlineView(
        nativeScreenLabel(*adView, CGRectMake(68, 10, 180, 22), ad->headline(), 16, true));
    adView->setBodyView(nativeScreenLabel(*adView, CGRectMake(68, 34, 222, 36), ad->body(), 12));
    adView->setImageView(
        nativeScreenPicture(*adView, CGRectMake(10, 76, 190, 72),
                            ad->images().empty() ? nullptr : ad->images().front()));
    adView->setAdvertiserView(
        nativeScreenLabel(*adView, CGRectMake(210, 80, 80, 24), ad->advertiser().value_or(""), 12));
    // A content ad may have no call to action, so "Open" fills the button. Missing advertiser and
    // logo values leave their label or picture empty.
    adView->setCallToActionView(nativeScreenButton(*adView, ad->callToAction().value_or("Open")));
    adView->setNativeContentAd(ad);
    adView->setAutoresizingMask(kCentredAcross);
    view()->addSubview(adView);
    contentView_ = adView;
}
