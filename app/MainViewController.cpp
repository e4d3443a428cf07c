#include "app/MainViewController.h"

#include "app/ImagePickerViewController.h"
#include "app/SettingsViewController.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>

namespace {
constexpr unsigned kAllFlexible =
    UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth |
    UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleTopMargin |
    UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleBottomMargin;
constexpr unsigned kCaptionMask =
    UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight |
    UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin;

// Each row: a button 100 points high, its caption 30 under it, 130 from one row's top to
// the next.
constexpr double kButtonSide = 100;
constexpr double kCaptionHeight = 30;
constexpr double kRowPitch = 130;
constexpr double kRowHeight = kButtonSide + kCaptionHeight;
constexpr double kRowsHeight = 2 * kRowPitch + kRowHeight;
// What the rows leave free: the status bar above, and along the foot the banner a phone
// shows (50 points high).
constexpr double kStatusBarHeight = 20;
constexpr double kBannerHeight = 50;

// Whether a screen of `size` is too short for the three rows one above another between the
// status bar and the banner (a phone held sideways): they stand side by side instead.
bool sideBySide(CGSize size) {
    return size.height - kStatusBarHeight - kBannerHeight < kRowsHeight;
}

// Where button `i` stands on a screen of `size`: one above another, the first a fifth and a
// half down the screen, or as high as the banner needs on a short screen; side by side, each
// in a third of the width, in the middle of the height the bar and the banner leave.
CGRect buttonFrame(size_t i, CGSize size) {
    const auto index = static_cast<double>(i);
    if (!sideBySide(size)) {
        const double top = std::min(size.height / 5.5, size.height - kBannerHeight - kRowsHeight);
        return CGRectMake(size.width * 0.5 - kButtonSide / 2, top + kRowPitch * index, kButtonSide,
                          kButtonSide);
    }
    const double free = size.height - kStatusBarHeight - kBannerHeight;
    const double top = kStatusBarHeight + std::max(0.0, (free - kRowHeight) / 2);
    const double centre = size.width * (2 * index + 1) / 6;
    return CGRectMake(centre - kButtonSide / 2, top, kButtonSide, kButtonSide);
}

// Each caption right under its button: the screen's width across, or its button's third
// of it when they stand side by side.
CGRect captionFrame(size_t i, CGSize size) {
    const CGRect button = buttonFrame(i, size);
    if (!sideBySide(size)) {
        return CGRectMake(0, CGRectGetMaxY(button), size.width, kCaptionHeight);
    }
    const double third = size.width / 3;
    return CGRectMake(third * static_cast<double>(i), CGRectGetMaxY(button), third, kCaptionHeight);
}

const char* const kCaptionKeys[] = {"ZevaraDer", "DavuVov", "user.Settings"};
} // namespace

void MainViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    addBackImageAndButton();
    addLabel();
}

void MainViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // A turn while another screen covered the menu reached that screen only.
    layOutRows();
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
}

void MainViewController::addBackImageAndButton() {
    backImageView_ = UIImageView::initWithFrame(view()->frame());
    backImageView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                        UIViewAutoresizingFlexibleHeight);
    backImageView_->setImage(UIImage::imageNamed("mainBG.png"));
    backImageView_->setUserInteractionEnabled(true);
    view()->addSubview(backImageView_);

    const char* const images[] = {"boardMix.png", "davuVov.png", "setting.png"};
    const long tags[] = {kTemplateTag, kFreeTag, 0};
    const auto menu = self<MainViewController>();
    for (int i = 0; i < 3; ++i) {
        auto button = UIButton::initWithFrame(CGRectZero);
        button->setAutoresizingMask(kAllFlexible);
        button->setImageForState(UIImage::imageNamed(images[i]), UIControlStateNormal);
        button->setTag(tags[i]);
        // Named like its caption, so that a finger (or a screen reader) finds it by name.
        button->setAccessibilityLabel(NSLocalizedString(kCaptionKeys[i], ""));
        if (tags[i] != 0) {
            button->addTargetActionForControlEvents(
                menu, &MainViewController::judgeAuthorizationStatus, UIControlEventTouchUpInside);
        } else {
            button->addTargetActionForControlEvents(menu, &MainViewController::enterSettingVC,
                                                    UIControlEventTouchUpInside);
        }
        backImageView_->addSubview(button);
        buttons_.push_back(button);
    }
    layOutRows();
}

void MainViewController::addLabel() {
    for (int i = 0; i < 3; ++i) {
        auto caption = UILabel::initWithFrame(CGRectZero);
        caption->setAutoresizingMask(kCaptionMask);
        caption->setNumberOfLines(0);
        caption->setTextAlignment(NSTextAlignment::Center);
        caption->setTextColor(UIColor::whiteColor());
        caption->setText(NSLocalizedString(kCaptionKeys[i], ""));
        backImageView_->addSubview(caption);
        captions_.push_back(caption);
    }
    layOutRows();
}

void MainViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) {
    BaseViewController::didRotateFromInterfaceOrientation(orientation);
    layOutRows();
}

void MainViewController::layOutRows() {
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setFrame(buttonFrame(i, size));
    }
    for (size_t i = 0; i < captions_.size(); ++i) {
        captions_[i]->setFrame(captionFrame(i, size));
    }
}

void MainViewController::judgeAuthorizationStatus(const UIButton& button) {
    int64_t tag = button.tag();
    switch (PHPhotoLibrary::authorizationStatus()) {
    case PHAuthorizationStatus::NotDetermined: {
        std::weak_ptr<MainViewController> weak = self<MainViewController>();
        PHPhotoLibrary::requestAuthorization([weak, tag](PHAuthorizationStatus status) {
            // The answer may come on any thread; the screens are the main thread's.
            dispatch_async(dispatch_get_main_queue(),
                           weakCall(weak, [tag, status](MainViewController& menu) {
                               if (status == PHAuthorizationStatus::Authorized &&
                                   !PHPhotoLibrary::authorizationIsKept()) {
                                   menu.showUnkeptAccessAlertThenEnter(tag);
                               } else if (status == PHAuthorizationStatus::Authorized) {
                                   menu.enterPhotoAlbum(tag);
                               } else {
                                   menu.showDenialAlert();
                               }
                           }));
        });
        break;
    }
    case PHAuthorizationStatus::Restricted:
    case PHAuthorizationStatus::Denied:
        showDenialAlert();
        break;
    default:
        enterPhotoAlbum(tag);
        break;
    }
}

void MainViewController::showDenialAlert() {
    auto alert = UIAlertController::alertControllerWithTitleMessagePreferredStyle(
        "",
        NSLocalizedString(
            "You disabled access, please go to Settings-> Privacy->Photos to set up access", ""),
        UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitleStyleHandler(
        NSLocalizedString("OK", ""), UIAlertActionStyle::Default, nullptr));
    presentViewControllerAnimatedCompletion(alert, true, nullptr);
}

void MainViewController::showUnkeptAccessAlertThenEnter(int64_t tag) {
    auto alert = UIAlertController::alertControllerWithTitleMessagePreferredStyle(
        NSLocalizedString("Photo access could not be saved", ""),
        NSLocalizedString("You can use your photos now, but you will be asked again the next "
                          "time the app starts.",
                          ""),
        UIAlertControllerStyle::Alert);
    std::weak_ptr<MainViewController> weak = self<MainViewController>();
    alert->addAction(UIAlertAction::actionWithTitleStyleHandler(
        NSLocalizedString("OK", ""), UIAlertActionStyle::Default,
        weakCall(weak, [tag](MainViewController& menu, const std::shared_ptr<UIAlertAction>&) {
            menu.enterPhotoAlbum(tag);
        })));
    presentViewControllerAnimatedCompletion(alert, true, nullptr);
}

void MainViewController::enterPhotoAlbum(int64_t tag) {
    auto picker = ImagePickerViewController::init();
    if (tag == kTemplateTag) {
        picker->setMixStyle(0);
    } else if (tag == kFreeTag) {
        picker->setMixStyle(1);
    }
    auto navigation = UINavigationController::initWithRootViewController(picker);
    presentViewControllerAnimatedCompletion(navigation, true, [] {});
}

void MainViewController::enterSettingVC() {
    if (auto navigation = navigationController()) {
        navigation->pushViewControllerAnimated(SettingsViewController::init(), true);
    }
}
