/*
 * Lays out the free collage screen and answers its buttons. viewDidLoad builds the bottom bar and
 * the navigation items, then asks the photo loader for the chosen assets at screen size in pixels.
 * When the loader calls back, photosDidLoad checks how many photos arrived. addDavuVovPhotos then
 * builds the canvas and one card per photo, each placed by cardFramesForCanvasSizePhotoSizes. The
 * canvas is null until then, so the background setters and both renderers test it first. The
 * background chooser and the image editor get this screen as their delegate, and sharing renders
 * the canvas and hands it to the output sheet.
 */
#include "app/DavuVovEditViewController.h"

#include "app/BackImageChooseViewController.h"
#include "app/CollagePhotoLoader.h"
#include "app/FreeEditMixView.h"
#include "app/RZCommonConfig.h"
#include "app/categories/UIColor+Hex.h"
#include "app/categories/UIViewController+CollageBarItems.h"
#include "app/categories/UIViewController+NavigationTitle.h"
#include "app/output/MixImageOutput.h"
#include "editor/PEImageEditor.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/photos/PHImageRequestOptions.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>

namespace {
constexpr const char* kScreenGrey = "b5b5b5";
constexpr const char* kBarGrey = "4b4a4a";

CGSize screenSize() {
    return UIScreen::mainScreen()->bounds().size;
}
} // namespace

std::vector<CGRect>
DavuVovEditViewController::cardFramesForCanvasSizePhotoSizes(CGSize canvas,
                                                             const std::vector<CGSize>& photos) {
    std::vector<CGRect> frames;
    // No photos give no frames, which also keeps the division by the count below away from zero.
    if (photos.empty()) {
        return frames;
    }
    const double count = static_cast<double>(photos.size());
    // The steps share the canvas's height less a 10-point gap per card and one more, then add 10
    // back: for a 300 × 500 canvas and two photos, (500 − 30) / 2 + 10 = 245, so the cards start
    // at 30 and 275.
    const double step = (canvas.height - (10 * count + 10)) / count + 10;
    // Cards are the canvas's width less kCardInset on each side: 240 on that canvas.
    const double width = canvas.width - 2 * kCardInset;
    for (size_t i = 0; i < photos.size(); ++i) {
        const CGSize photo = photos[i];
        // A photo without width has no shape to keep: its card is square.
        double cardWidth = width;
        // For example, a 400 × 300 photo gets a card 240 wide and 240 × 300 / 400 = 180 high.
        double height = photo.width > 0 ? width * photo.height / photo.width : width;
        // A tall photo's card would run far past the canvas's bottom, where neither it nor
        // its middle (about which a pinch scales it) could be reached: it shrinks,
        // keeping its shape, to the canvas's height.
        if (height > canvas.height && canvas.height > 0) {
            // A 100 × 1000 photo on that canvas would be 2400 high, so its width becomes 240 × 500
            // / 2400 = 50 and its height 500.
            cardWidth *= canvas.height / height;
            height = canvas.height;
        }
        // A card thinner than a fingertip cannot be grabbed: it grows, keeping its shape,
        // until its short side is a fingertip wide, and a side that would then pass the
        // canvas less its insets stops there (the photo keeps its shape inside the card).
        const double shortSide = std::min(cardWidth, height);
        if (shortSide > 0 && shortSide < kCardMinimumSide) {
            // A 1000 × 100 photo would be 240 × 24, so grow is 44 / 24. Its width would reach 440
            // but stops at 240. Its height becomes 44, well under its cap of 500 − 60 = 440.
            const double grow = kCardMinimumSide / shortSide;
            cardWidth = std::min(cardWidth * grow, std::max(width, kCardMinimumSide));
            height =
                std::min(height * grow, std::max(canvas.height - 2 * kCardInset, kCardMinimumSide));
        }
        // Every card starts at the left inset; only its top moves down, by one step per index.
        frames.push_back(
            CGRectMake(kCardInset, kCardInset + step * static_cast<double>(i), cardWidth, height));
    }
    return frames;
}

void DavuVovEditViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle(NSLocalizedString("DavuVov", ""));
    NavigationTitle::useWhiteTitle(*this);
    view()->setBackgroundColor(Hex::colorWithHexString(kScreenGrey));
    // The card list is emptied before any card is made, so it holds only this load's cards.
    editViewArr_.clear();
    addBottomEditView();
    // The bar items come before the load because photosDidLoad enables the navigation item's right
    // button once the photos are laid out, and that button must exist by then.
    addBarButtonItems();
    getHighQualityPhotoFromPhasset();
    // Each visit starts with the chooser marking the first colour and no picture.
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObjectForKey("0", kBackGrandSelectedKey);
    defaults->setObjectForKey("nothing", kBackImageSelectedKey);
    defaults->synchronize();
}

void DavuVovEditViewController::addBottomEditView() {
    const CGSize screen = screenSize();
    bottomEditView_ = UIView::initWithFrame(
        CGRectMake(0, screen.height - kBottomBarHeight, screen.width, kBottomBarHeight));
    bottomEditView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                         UIViewAutoresizingFlexibleTopMargin);
    bottomEditView_->setBackgroundColor(Hex::colorWithHexString(kBarGrey));
    view()->addSubview(bottomEditView_);

    // Three buttons of a third each (less their gaps), each keeping to its third as the
    // bar stretches.
    const double third = (screen.width - 20) / 3;
    using Action = void (DavuVovEditViewController::*)();
    // Each entry pairs a button's picture, accessibility label and action with the side margin it
    // lets stretch. The left button keeps its left edge, the right one keeps its right edge, and
    // the middle one lets both float.
    struct Button {
        const char* image;
        const char* label;
        Action action;
        unsigned margins;
    };
    const Button buttons[] = {
        {"bg.png", "Background", &DavuVovEditViewController::chooseBackgrandImage,
         UIViewAutoresizingFlexibleRightMargin},
        {"edit.png", "Edit", &DavuVovEditViewController::editImage,
         UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin},
        {"addOrDelete.png", "Add or Delete", &DavuVovEditViewController::addOrDeleteImage,
         UIViewAutoresizingFlexibleLeftMargin},
    };
    const auto editor = self<DavuVovEditViewController>();
    for (size_t i = 0; i < 3; ++i) {
        const Button& entry = buttons[i];
        // x is 5 + (third + 5) × i. On a 320-point screen third is (320 − 20) / 3 = 100, so the
        // buttons start at 5, 110 and 215, leaving 5 points after the last.
        auto button = UIButton::initWithFrame(
            CGRectMake(5 + (third + 5) * static_cast<double>(i), 0, third, kBottomBarHeight));
        button->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                    UIViewAutoresizingFlexibleTopMargin | entry.margins);
        button->setImageForState(UIImage::imageNamed(entry.image), UIControlStateNormal);
        button->setAccessibilityLabel(entry.label);
        button->addTargetActionForControlEvents(editor, entry.action, UIControlEventTouchUpInside);
        bottomEditView_->addSubview(button);
    }
}

void DavuVovEditViewController::addBarButtonItems() {
    if (auto navigation = navigationController()) {
        // Without a navigation controller the tint is skipped, but the items are still added.
        navigation->navigationBar()->setTintColor(UIColor::whiteColor());
    }
    const auto editor = self<DavuVovEditViewController>();
    CollageBarItems::addBackAndShareItems(
        *this, weakAction(editor, &DavuVovEditViewController::goBack),
        weakAction(editor, &DavuVovEditViewController::shareMixPhoto));
}

void DavuVovEditViewController::getHighQualityPhotoFromPhasset() {
    // Earlier photos are dropped, so a second load cannot stack old and new.
    selectedPhotos_.clear();
    // The assets are copied out of the shared list at this moment, and a null list loads nothing.
    const AssetList assets = selectedAssets_ ? *selectedAssets_ : AssetList{};
    auto options = std::make_shared<PHImageRequestOptions>();
    options->setResizeMode(PHImageRequestOptionsResizeMode::Exact);
    // High-quality delivery asks for the finished image only, not a quicker degraded one first.
    options->setDeliveryMode(PHImageRequestOptionsDeliveryMode::HighQualityFormat);
    // The size is asked for in pixels: a screenful of points would leave a card's photo
    // blurred on a screen of more than one pixel per point.
    const double scale = UIScreen::mainScreen()->scale();
    // For example, a 375 × 667-point screen at scale 2 asks for 750 × 1334 pixels, and aspect fit
    // keeps each photo's shape within that box.
    const CGSize screen = screenSize();
    // The count asked for is kept in the callback, so photosDidLoad can weigh it against how many
    // photos arrived.
    const size_t requested = assets.size();
    loadingDataActivity_ = CollagePhotoLoader::loadPhotosForScreen(
        *this, assets, CGSizeMake(screen.width * scale, screen.height * scale),
        PHImageContentMode::AspectFit, options,
        weakCall(self<DavuVovEditViewController>(),
                 [requested](DavuVovEditViewController& editor, CollagePhotoLoader::Photos photos) {
                     // The loaded photos replace the list before the layout reads them.
                     editor.selectedPhotos_ = std::move(photos);
                     editor.photosDidLoad(requested);
                 }));
}

void DavuVovEditViewController::photosDidLoad(size_t requested) {
    // One readable photo is enough to arrange on a background.
    const auto editor = self<DavuVovEditViewController>();
    // The report gets the count that arrived, the count asked for and a minimum of one, with
    // goBack handed to it as an action. When it returns false nothing is laid out and the right
    // button stays disabled.
    if (!CollagePhotoLoader::reportUnreadablePhotos(
            editor, selectedPhotos_.size(), requested, 1,
            weakAction(editor, &DavuVovEditViewController::goBack))) {
        return;
    }
    addDavuVovPhotos();
    // Sharing is enabled only here, once there are cards to render.
    navigationItem()->rightBarButtonItem()->setEnabled(true);
}

void DavuVovEditViewController::addDavuVovPhotos() {
    const CGSize screen = screenSize();
    const bool portrait = screen.width < screen.height;
    // Below the navigation bar (with the status bar above it in portrait) and above the
    // bottom bar.
    const double top = portrait ? 74 : 42;
    // For example, a 375 × 667 portrait screen gives a canvas at (10, 74), 355 wide and 667 − 74 −
    // 50 = 543 high.
    contentsView_ =
        UIImageView::initWithFrame(CGRectMake(kCanvasInset, top, screen.width - 2 * kCanvasInset,
                                              screen.height - top - kBottomBarHeight));
    contentsView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                       UIViewAutoresizingFlexibleHeight |
                                       UIViewAutoresizingFlexibleTopMargin);
    contentsView_->setBackgroundColor(UIColor::whiteColor());
    // Clipping hides whatever part of a card lies past the canvas.
    contentsView_->setClipsToBounds(true);
    // An image view takes no touches by default, and without this none of the cards inside it
    // would get any.
    contentsView_->setUserInteractionEnabled(true);
    view()->addSubview(contentsView_);

    std::vector<CGSize> sizes;
    for (const auto& photo : selectedPhotos_) {
        sizes.push_back(photo->size());
    }
    // The frames are computed from the canvas's own bounds, so the cards fit the canvas rather
    // than the screen. There is one frame per size, hence one per photo, which keeps the index
    // into selectedPhotos_ below in range.
    const auto frames = cardFramesForCanvasSizePhotoSizes(contentsView_->bounds().size, sizes);
    for (size_t i = 0; i < frames.size(); ++i) {
        auto card = FreeEditMixView::initWithFrame(frames[i]);
        // Each card stretches with the canvas as it resizes.
        card->setAutoresizingMask(
            UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin |
            UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleBottomMargin);
        card->showImageView()->setImage(selectedPhotos_[i]);
        // Later cards lie above earlier ones.
        contentsView_->addSubview(card);
        editViewArr_.push_back(card);
    }
}

void DavuVovEditViewController::passSelectedColor(const std::string& color) {
    // A choice made before the photos have loaded has no canvas and is dropped.
    if (!contentsView_) {
        return;
    }
    // The picture is cleared so that the new colour shows.
    contentsView_->setImage(nullptr);
    contentsView_->setBackgroundColor(Hex::colorWithHexString(color));
}

void DavuVovEditViewController::passSelectedImage(const std::shared_ptr<UIImage>& image) {
    // As with a colour, a picture chosen before the canvas exists is dropped.
    if (!contentsView_) {
        return;
    }
    contentsView_->setImage(image);
}

void DavuVovEditViewController::chooseBackgrandImage() {
    auto chooser = BackImageChooseViewController::init();
    // This screen receives the chooser's colour or picture through passSelectedColor and
    // passSelectedImage.
    chooser->setValueDelegate(self<DavuVovEditViewController>());
    // Without a navigation controller the chooser is made but never shown.
    if (auto navigation = navigationController()) {
        navigation->pushViewControllerAnimated(chooser, true);
    }
}

void DavuVovEditViewController::editImage() {
    // Before the photos arrive there is no canvas to edit.
    if (auto image = getImageFromMixdView()) {
        presentImageEditorWithImage(image);
    }
}

std::shared_ptr<UIImage> DavuVovEditViewController::getImageFromMixdView() const {
    return contentsView_ ? MixImageOutput::imageByRenderingViewScaleOpaque(*contentsView_, 0, true)
                         : nullptr;
}

void DavuVovEditViewController::presentImageEditorWithImage(const std::shared_ptr<UIImage>& image) {
    auto editor = PEImageEditor::initWithImage(image);
    // The editor reports back to this screen through the PEImageEditorDelegate methods.
    editor->setDelegate(self<DavuVovEditViewController>());
    presentViewControllerAnimatedCompletion(editor, true, nullptr);
}

void DavuVovEditViewController::addOrDeleteImage() {
    // Photos are added and removed on the picker that pushed this screen, so this button only pops
    // back to it.
    goBack();
}

void DavuVovEditViewController::goBack() {
    // Without a navigation controller nothing happens.
    if (auto navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

std::shared_ptr<UIImage> DavuVovEditViewController::saveAndGetMixdImage() const {
    return contentsView_
               ? MixImageOutput::imageByRenderingViewScaleOpaque(*contentsView_, 1.0, false)
               : nullptr;
}

void DavuVovEditViewController::shareMixPhoto() {
    // Before the canvas exists the image is null.
    MixImageOutput::presentForImageFromViewController(saveAndGetMixdImage(),
                                                      self<UIViewController>());
}
