/*
 * The editing screen of a template collage. viewDidLoad builds the style strip, the mode buttons
 * and labels, the white background with its collage area, and the bar items, then asks for the
 * chosen photos. The load callback stores them, resets arrangement_ (the photo index for each cell
 * index) to the chosen order and builds the cells of style 1 in the collage area. The three mode
 * buttons swap the bottom area between the style strip, the look sliders and the background
 * colours and patterns. A long-press drag swaps two cells' photos in arrangement_, and a turn
 * rebuilds the current style's cells with each cell's zoom and pan carried over. The marked strip
 * row and the current style number are file-level values shared by every instance of this screen.
 */
#include "app/MixPhotosEditViewController.h"

#include "app/AppResetStage.h"
#include "app/CollagePhotoLoader.h"
#include "app/ColorList.h"
#include "app/MixPhotosEditView.h"
#include "app/MixStyleCollectionViewCell.h"
#include "app/MixTemplateLayout.h"
#include "app/categories/UIColor+Hex.h"
#include "app/categories/UIViewController+CollageBarItems.h"
#include "app/categories/UIViewController+NavigationTitle.h"
#include "app/output/MixImageOutput.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSIndexPath.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/graphics/CGAffineTransform.h"
#include "platform/photos/PHImageRequestOptions.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>
#include <numeric>

namespace {
// The reuse identifier registered at addStyleCollection and dequeued in
// collectionViewCellForItemAtIndexPath; both must use this same string.
constexpr const char* kStyleCellIdentifier = "MixStyleCell";
constexpr const char* kSliderTint = "#35c5d2";
constexpr const char* kEditScreenGrey = "4b4a4a";
// The side in points of the floating copy that follows the finger during a long-press drag.
constexpr double kFloatingCopySide = 100;

// Shared by every screen of this kind, as the strip's mark and a relayout need them.
long sharedSelectedStyleRow = 0;
// Styles count from 1 while strip rows count from 0: selecting row r sets this to r + 1.
long sharedCurrentStyleNumber = 1;

// The style strip or a panel (100) above the mode buttons and their labels (50).
constexpr double kBottomControlsHeight = 150;
constexpr double kModeLabelFontSize = 15;

// Read anew on every call, so after a turn the width and height come back swapped.
CGSize editScreenSize() {
    return UIScreen::mainScreen()->bounds().size;
}

// The frame every bottom panel and the style strip share.
CGRect bottomPanelFrame() {
    CGSize screen = editScreenSize();
    // For example, on a 320 × 568 screen the panel starts at y = 418 and is 320 × 100, which
    // leaves the last 50 points for the mode buttons and labels.
    return CGRectMake(0, screen.height - kBottomControlsHeight, screen.width, 100);
}

// The collage's place on a screen of `screen` points: the space between the navigation
// bar and the bottom controls. Upright the collage fills it; turned, that space is wide
// and low, and the collage keeps its upright shape, as large as fits, centred in it, so
// that the picture a user makes does not change shape with the screen.
CGRect collageFrame(CGSize screen) {
    // The height taken at the top by the status bar and the navigation bar together.
    const double top = UINavigationBar::kStatusBarHeight + UINavigationBar::kHeight;
    const CGRect space = CGRectMake(0, top, screen.width,
                                    std::max(0.0, screen.height - top - kBottomControlsHeight));
    // The upright shape comes from the smaller and larger screen sides, so it is the same
    // whichever way the screen is turned.
    const double uprightWidth = std::min(screen.width, screen.height);
    const double uprightHeight =
        std::max(0.0, std::max(screen.width, screen.height) - top - kBottomControlsHeight);
    // A screen too small for any collage gets the raw space, which also keeps the division below
    // from dividing by zero.
    if (uprightWidth <= 0 || uprightHeight <= 0) {
        return space;
    }
    // Take a turned 568 × 320 screen with top height T. The space is 568 wide and 170 − T high,
    // while the upright collage is 320 wide and 418 − T high. The height ratio is below 1 and the
    // width ratio is above it, so the height ratio wins, and the collage is centred across the
    // width.
    const double fit = std::min(space.size.width / uprightWidth, space.size.height / uprightHeight);
    const double width = uprightWidth * fit, height = uprightHeight * fit;
    return CGRectMake(space.origin.x + (space.size.width - width) / 2,
                      space.origin.y + (space.size.height - height) / 2, width, height);
}

// What a photo is decoded at, in pixels: enough to cover the upright collage (the larger
// of its two shapes) at the screen's scale, and so any cell of any style, which all lie
// within it.
CGSize photoRequestSize() {
    const CGSize screen = editScreenSize();
    // The current screen size is put upright first, so the decode size is the same in both
    // orientations.
    const CGSize upright = collageFrame(CGSizeMake(std::min(screen.width, screen.height),
                                                   std::max(screen.width, screen.height)))
                               .size;
    const double scale = UIScreen::mainScreen()->scale();
    // Points times the screen scale gives pixels.
    return CGSizeMake(upright.width * scale, upright.height * scale);
}

// The mode buttons and their labels stretch with the screen, each keeping to its third.
unsigned modeResizing(long tag) {
    // Indexed by tag: the left third keeps its left edge, the middle one floats between both
    // margins, and the right third keeps its right edge. The only callers here pass tags 0 to 2.
    const unsigned sideMargins[] = {UIViewAutoresizingFlexibleRightMargin,
                                    UIViewAutoresizingFlexibleLeftMargin |
                                        UIViewAutoresizingFlexibleRightMargin,
                                    UIViewAutoresizingFlexibleLeftMargin};
    return UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin | sideMargins[tag];
}

// The mode buttons' names, shown under them and told to accessibility, by tag.
constexpr const char* kModeNameKeys[] = {"Format", "title.effect", "background"};

// Bottom panels and the strip stretch across the width and stay pinned to the bottom edge.
constexpr unsigned kBottomPanelResizing =
    UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin;
} // namespace

// The static accessors read the file-level values shared by every instance, not this instance's
// state.
long MixPhotosEditViewController::selectedStyleRow() {
    return sharedSelectedStyleRow;
}
long MixPhotosEditViewController::currentStyleNumber() {
    return sharedCurrentStyleNumber;
}
// Puts back the values a fresh process starts with: the strip mark on row 0 and style 1.
void MixPhotosEditViewController::resetForTesting() {
    sharedSelectedStyleRow = 0;
    sharedCurrentStyleNumber = 1;
}

namespace {
// Registers resetForTesting with ProcessResets under kAppResetStage at static initialisation.
const ProcessResets::Registration
    kMixPhotosEditViewControllerReset(kAppResetStage,
                                      &MixPhotosEditViewController::resetForTesting);
} // namespace

// The order matters: the collage area and the strip must exist before the photo request, because
// the load callback builds cells in contentView_ and reloads the strip. The strip mark goes back
// to row 0 here, while the style number is set to 1 only once the photos have loaded.
void MixPhotosEditViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    sharedSelectedStyleRow = 0;
    view()->setBackgroundColor(Hex::colorWithHexString(kEditScreenGrey));
    setTitle(NSLocalizedString("ZevaraDer", ""));
    NavigationTitle::useWhiteTitle(*this);
    addStyleCollection();
    addModeButtons();
    addBackgroundView();
    addBarButtonItems();
    addModeLabels();
    // The cell list starts empty, so the first layout's cells are the only ones in it.
    editViewArr_.clear();
    getHighQualityPhotoFromPhasset();
}

void MixPhotosEditViewController::addStyleCollection() {
    // A horizontal strip of square thumbnails with 5 points above and below them and 3 points
    // between them.
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setScrollDirection(UICollectionViewScrollDirection::Horizontal);
    layout->setItemSize(CGSizeMake(MixStyleCollectionViewCell::kThumbnailSide,
                                   MixStyleCollectionViewCell::kThumbnailSide));
    layout->setSectionInset(UIEdgeInsetsMake(5, 0, 5, 0));
    layout->setMinimumInteritemSpacing(3);
    layout->setMinimumLineSpacing(3);
    // It takes the same frame as the slider and background panels; changeActionView keeps only one
    // of them on screen at a time.
    mixStyleCollection_ =
        UICollectionView::initWithFrameCollectionViewLayout(bottomPanelFrame(), layout);
    mixStyleCollection_->setAutoresizingMask(kBottomPanelResizing);
    mixStyleCollection_->registerClassForCellWithReuseIdentifier<MixStyleCollectionViewCell>(
        kStyleCellIdentifier);
    // This controller answers both roles: the item count, the tiles and the selection are handled
    // at the end of this file.
    mixStyleCollection_->setDataSource(self<MixPhotosEditViewController>());
    mixStyleCollection_->setDelegate(self<MixPhotosEditViewController>());
    view()->addSubview(mixStyleCollection_);
}

void MixPhotosEditViewController::addModeButtons() {
    CGSize screen = editScreenSize();
    double third = screen.width / 3;
    // These starting images match what changeActionView sets for style mode: the board blue, the
    // other two white.
    const char* images[] = {"board_blue.png", "effect_white.png", "bg.png"};
    const auto editor = self<MixPhotosEditViewController>();
    // Pointers to the three fields, so the loop can store each new button in its field by tag.
    std::shared_ptr<UIButton>* buttons[] = {&boardBtn_, &effectBtn_, &backImageBtn_};
    for (long tag = 0; tag < 3; ++tag) {
        // Each button is a third of the width and 30 high, starting 50 above the bottom, in the
        // band below the bottom panel.
        auto button =
            UIButton::initWithFrame(CGRectMake(third * tag, screen.height - 50, third, 30));
        button->setAutoresizingMask(modeResizing(tag));
        button->setTag(tag);
        button->setImageForState(UIImage::imageNamed(images[tag]), UIControlStateNormal);
        button->setAccessibilityLabel(NSLocalizedString(kModeNameKeys[tag], ""));
        // All three buttons go to changeActionView, which tells them apart by tag.
        button->addTargetActionForControlEvents(
            editor, &MixPhotosEditViewController::changeActionView, UIControlEventTouchUpInside);
        view()->addSubview(button);
        *buttons[tag] = button;
    }
}

void MixPhotosEditViewController::addModeLabels() {
    CGSize screen = editScreenSize();
    double third = screen.width / 3;
    for (long i = 0; i < 3; ++i) {
        // Labels take the last 20 points, just below the buttons, which end 20 above the bottom.
        auto label = UILabel::initWithFrame(CGRectMake(third * i, screen.height - 20, third, 20));
        label->setAutoresizingMask(modeResizing(i));
        label->setText(NSLocalizedString(kModeNameKeys[i], ""));
        // The label ends at the screen's foot: a line of the usual 17 points fills all of
        // its 20, the descenders on the screen's last row of pixels, where a bottom edge
        // of the screen cuts them; one of 15 leaves them a point and more.
        label->setFont(UIFont::systemFontOfSize(kModeLabelFontSize));
        label->setTextColor(UIColor::whiteColor());
        label->setTextAlignment(NSTextAlignment::Center);
        view()->addSubview(label);
    }
}

void MixPhotosEditViewController::addBackgroundView() {
    // Placed anew on every turn (didRotateFromInterfaceOrientation), not by resizing.
    backgrandView_ = UIView::initWithFrame(collageFrame(editScreenSize()));
    backgrandView_->setBackgroundColor(UIColor::whiteColor());
    backgrandView_->setUserInteractionEnabled(true);
    // The collage area fills the background. The cells are added to it, and the border slider
    // scales it down so the background shows around it.
    contentView_ = UIScrollView::initWithFrame(backgrandView_->bounds());
    backgrandView_->addSubview(contentView_);
    view()->addSubview(backgrandView_);
}

void MixPhotosEditViewController::addBarButtonItems() {
    const auto editor = self<MixPhotosEditViewController>();
    // Back pops this screen; share renders the collage and presents it (see shareMixPhoto).
    CollageBarItems::addBackAndShareItems(
        *this, weakAction(editor, &MixPhotosEditViewController::back),
        weakAction(editor, &MixPhotosEditViewController::shareMixPhoto));
}

void MixPhotosEditViewController::getHighQualityPhotoFromPhasset() {
    // Any earlier photos are dropped before a new request is made.
    selectedPhotos_.clear();
    // A null asset list is treated as empty.
    AssetList assets = selectedAssets_ ? *selectedAssets_ : AssetList{};
    auto options = std::make_shared<PHImageRequestOptions>();
    // Fast keeps each photo's own shape: cut to the collage's, it would lose what a cell
    // of another shape shows.
    options->setResizeMode(PHImageRequestOptionsResizeMode::Fast);
    options->setDeliveryMode(PHImageRequestOptionsDeliveryMode::HighQualityFormat);
    // Lets Photos download assets that are not stored on the device.
    options->setNetworkAccessAllowed(true);
    // The requested count is captured so photosDidLoad can compare what loaded with what was asked
    // for.
    const size_t requested = assets.size();
    // The returned activity is kept in loadingDataActivity_ for as long as this controller holds
    // it.
    loadingDataActivity_ = CollagePhotoLoader::loadPhotosForScreen(
        *this, assets, photoRequestSize(), PHImageContentMode::AspectFill, options,
        weakCall(
            self<MixPhotosEditViewController>(),
            [requested](MixPhotosEditViewController& editor, CollagePhotoLoader::Photos photos) {
                // The order matters: arrangeInChosenOrder sizes arrangement_ from selectedPhotos_,
                // and photosDidLoad builds the cells from both.
                editor.selectedPhotos_ = std::move(photos);
                editor.arrangeInChosenOrder();
                editor.photosDidLoad(requested);
            }));
}

void MixPhotosEditViewController::photosDidLoad(size_t requested) {
    const auto editor = self<MixPhotosEditViewController>();
    // The check gets the loaded count, the requested count, the layout's minimum photo count and
    // the back action. A false return stops here, before any cell is built or the share item is
    // enabled.
    if (!CollagePhotoLoader::reportUnreadablePhotos(
            editor, selectedPhotos_.size(), requested,
            static_cast<size_t>(MixTemplateLayout::kMinimumImageCount),
            weakAction(editor, &MixPhotosEditViewController::back))) {
        return;
    }
    // The strip is gone while another mode is on; it loads its tiles when it comes back.
    if (mixStyleCollection_) {
        mixStyleCollection_->reloadData();
    }
    // The first layout is style 1, the same value stored next. The strip's mark is already on row
    // 0 from viewDidLoad.
    resetViewByStyleIndexImageCount(1, static_cast<long>(selectedPhotos_.size()));
    sharedCurrentStyleNumber = 1;
    // The right bar item becomes usable only here, once the cells exist.
    navigationItem()->rightBarButtonItem()->setEnabled(true);
}

// The style may have no layout (a null result). Then no cells are made, but the content size is
// still set.
void MixPhotosEditViewController::resetViewByStyleIndexImageCount(long style, long imageCount) {
    selectStoryBoardStyleIndex_ = style;
    auto layout = MixTemplateLayout::layoutWithStyleIndexImageCount(style, imageCount);
    // The area's own size: under a border scale its frame is the scaled one, and cells laid
    // out in that would shrink twice.
    CGSize area = contentView_->bounds().size;
    if (layout) {
        const auto editor = self<MixPhotosEditViewController>();
        // Cell i shows selectedPhotos_[arrangement_[i]]. arrangement_.at throws std::out_of_range
        // if a layout gives more cells than there are photos.
        auto cells = layout->cellsWithAreaSizePhotoCount(area, selectedPhotos_.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            auto cell = MixPhotosEditView::initWithFrame(cells[i].frame());
            // Keeps a zoomed photo inside the cell's frame.
            cell->setClipsToBounds(true);
            // The tag is the cell's index in both editViewArr_ and arrangement_.
            cell->setTag(static_cast<long>(i));
            cell->setRealCellArea(cells[i].realCellArea());
            cell->setTapDelegate(editor);
            cell->setImageViewData(selectedPhotos_[arrangement_.at(i)]);
            // New cells take the look in force, so a relayout or a new style keeps the slider
            // values. The separation scale shrinks each cell about its centre, which opens the
            // gaps between cells.
            cell->layer()->setCornerRadius(look_.cornerRadius);
            cell->setTransform(CGAffineTransformMakeScale(look_.separation, look_.separation));
            editViewArr_.push_back(cell);
            contentView_->addSubview(cell);
            // The press is put on the cell's photo view rather than the cell, because longPress
            // reads recognizer.view() as a UIImageView. It begins after half a second.
            auto press = UILongPressGestureRecognizer::initWithTargetAction(
                editor, weakAction(editor, &MixPhotosEditViewController::longPress));
            press->setMinimumPressDuration(0.5);
            cell->imageview()->addGestureRecognizer(press);
        }
    }
    // A content size equal to the area means the area itself never scrolls.
    contentView_->setContentSize(area);
}

// Identity order: cell i shows photo i, so three photos give {0, 1, 2}.
void MixPhotosEditViewController::arrangeInChosenOrder() {
    arrangement_.resize(selectedPhotos_.size());
    std::iota(arrangement_.begin(), arrangement_.end(), size_t{0});
}

// Removes every subview of the area, cells and any floating drag copy alike, since that copy is
// added to contentView_ too.
void MixPhotosEditViewController::removeCells() {
    for (const auto& subview : contentView_->subviews()) {
        subview->removeFromSuperview();
    }
    editViewArr_.clear();
    // A drag still going on has lost its cell: its end must not swap anything.
    tempImageView_.reset();
}

void MixPhotosEditViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation) {
    // The background is placed for the new screen size; collageFrame keeps the collage upright in
    // shape.
    backgrandView_->setFrame(collageFrame(editScreenSize()));
    // Resizing would stretch a scaled view's scaled frame; the collage area is set to fill
    // the background again, under the border scale it keeps.
    CGSize background = backgrandView_->bounds().size;
    // Bounds and centre are set rather than the frame, so the border transform on contentView_
    // stays as it is. The centre is in the background's own coordinates.
    contentView_->setBounds(CGRectMake(0, 0, background.width, background.height));
    contentView_->setCenter(CGPointMake(background.width / 2, background.height / 2));
    // Without photos there are no cells to lay out again.
    if (!selectedPhotos_.empty()) {
        relayoutCurrentStyle();
    }
}

void MixPhotosEditViewController::relayoutCurrentStyle() {
    // The zoom and pan the user gave each photo go to its cell in the new layout, as its
    // place in the arrangement does.
    std::vector<MixPhotosEditView::PhotoPlacement> placements;
    // Placements are taken in editViewArr_ order, which is cell-index order, so they can be given
    // back by index after the rebuild.
    for (const auto& cell : editViewArr_) {
        placements.push_back(cell->photoPlacement());
    }
    removeCells();
    // arrangement_ is left as it is, so each cell index gets the same photo in the new layout.
    resetViewByStyleIndexImageCount(sharedCurrentStyleNumber,
                                    static_cast<long>(selectedPhotos_.size()));
    // The min keeps the loop within both lists if the rebuilt layout has a different number of
    // cells.
    for (size_t i = 0; i < std::min(placements.size(), editViewArr_.size()); ++i) {
        editViewArr_[i]->setPhotoPlacement(placements[i]);
    }
}

// The tag tells which mode button was pressed; a tag outside the mode range changes nothing.
void MixPhotosEditViewController::changeActionView(const UIButton& sender) {
    long tag = sender.tag();
    if (tag < kStyleMode || tag > kBackgroundMode) {
        return;
    }
    // Each button shows its highlighted image only when its own mode is the one chosen.
    boardBtn_->setImageForState(
        UIImage::imageNamed(tag == kStyleMode ? "board_blue.png" : "board.png"),
        UIControlStateNormal);
    effectBtn_->setImageForState(
        UIImage::imageNamed(tag == kSliderMode ? "effect.png" : "effect_white.png"),
        UIControlStateNormal);
    backImageBtn_->setImageForState(
        UIImage::imageNamed(tag == kBackgroundMode ? "bg_blue.png" : "bg.png"),
        UIControlStateNormal);
    // Only one bottom area shows at a time, and each is built anew; the sliders show the
    // values in force.
    if (boottomEditView_) {
        boottomEditView_->removeFromSuperview();
        boottomEditView_.reset();
    }
    if (mixStyleCollection_) {
        mixStyleCollection_->removeFromSuperview();
        mixStyleCollection_.reset();
    }
    // The strip is built anew and reloaded, so its tiles reflect the current photo count and the
    // shared mark.
    if (tag == kStyleMode) {
        addStyleCollection();
        mixStyleCollection_->reloadData();
    } else if (tag == kSliderMode) {
        // The sliders start at the look_ values in force.
        addLableAndSliderInBoottomVIew();
    } else {
        addColorAndBackImageBoottomScrView();
    }
}

void MixPhotosEditViewController::addLableAndSliderInBoottomVIew() {
    // The current screen width; the panel's contents are placed in fractions of it.
    double W = editScreenSize().width;
    boottomEditView_ = UIView::initWithFrame(bottomPanelFrame());
    boottomEditView_->setBackgroundColor(UIColor::whiteColor());
    boottomEditView_->setAutoresizingMask(kBottomPanelResizing);
    view()->addSubview(boottomEditView_);

    using Change = void (MixPhotosEditViewController::*)(const UISlider&);
    // One slider row: its y inside the panel, its icon, its slider's range and starting value, and
    // the action it calls.
    struct Row {
        double y;
        const char* icon;
        float minimum, maximum, initial;
        Change change;
    };
    // Rows sit 30 points apart. On a 320-wide screen each icon is at x = 40 and each slider starts
    // at x = 80 and is about 213 wide.
    const Row rows[] = {
        {10, "radius.png", 0, 100, look_.cornerRadius,
         &MixPhotosEditViewController::changeCornerRadius},
        {40, "separation.png", 0.1f, 1.0f, look_.separation,
         &MixPhotosEditViewController::changeSeparation},
        {70, "border", 0.1f, 1.0f, look_.border, &MixPhotosEditViewController::changeBorder},
    };
    const auto editor = self<MixPhotosEditViewController>();
    for (const Row& row : rows) {
        auto icon = UIImageView::initWithFrame(CGRectMake(W / 8, row.y, 20, 20));
        icon->setImage(UIImage::imageNamed(row.icon));
        boottomEditView_->addSubview(icon);
        auto slider = UISlider::initWithFrame(CGRectMake(W / 4, row.y, W / 1.5, 20));
        slider->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        slider->setMinimumValue(row.minimum);
        slider->setMaximumValue(row.maximum);
        slider->setValue(row.initial);
        slider->setMinimumTrackTintColor(Hex::colorWithHexString(kSliderTint));
        slider->setThumbImageForState(UIImage::imageNamed("round.png"), UIControlStateNormal);
        slider->setThumbImageForState(UIImage::imageNamed("round.png"), UIControlStateHighlighted);
        slider->addTargetActionForControlEvents(editor, row.change, UIControlEventValueChanged);
        boottomEditView_->addSubview(slider);
        // Member-pointer equality picks out the border row, whose slider is kept in borderSlider_.
        if (row.change == &MixPhotosEditViewController::changeBorder) {
            borderSlider_ = slider;
        }
    }
}

void MixPhotosEditViewController::addColorAndBackImageBoottomScrView() {
    double W = editScreenSize().width;
    boottomEditView_ = UIView::initWithFrame(bottomPanelFrame());
    boottomEditView_->setBackgroundColor(UIColor::blackColor());
    boottomEditView_->setAutoresizingMask(kBottomPanelResizing);
    view()->addSubview(boottomEditView_);
    const auto editor = self<MixPhotosEditViewController>();

    // The colour row takes the panel's top 40 points. Its tiles are 30 wide, so 12 colours make
    // 360 points of content, which scrolls on a 320-wide screen.
    auto colorRow = UIScrollView::initWithFrame(CGRectMake(0, 5, W, 40));
    colorRow->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    // Where the tiles end before the row does (a short list, a wide screen), the row shows
    // the screen's own grey, not the panel's black.
    colorRow->setBackgroundColor(Hex::colorWithHexString(kEditScreenGrey));
    // The colour strings come from the bundle colour list under this controller's name. Each
    // tile's tag is its index, which changeBackColor reads back.
    colorArr_ = loadBundleColorList("MixPhotosEditViewController");
    colorRow->setContentSize(CGSizeMake(30.0 * static_cast<double>(colorArr_.size()), 0));
    for (size_t i = 0; i < colorArr_.size(); ++i) {
        auto button = UIButton::initWithFrame(CGRectMake(30.0 * static_cast<double>(i), 0, 30, 40));
        button->setTag(static_cast<long>(i));
        button->setBackgroundColor(Hex::colorWithHexString(colorArr_[i]));
        button->addTargetActionForControlEvents(
            editor, &MixPhotosEditViewController::changeBackColor, UIControlEventTouchUpInside);
        colorRow->addSubview(button);
    }
    boottomEditView_->addSubview(colorRow);

    // The pattern row sits 55 points down. Its tags run from 1 to kPatternCount and pick
    // pt_n_thumb.jpg here and pt_n.jpg in changeBackImage.
    auto patternRow = UIScrollView::initWithFrame(CGRectMake(0, 55, W, 40));
    patternRow->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    patternRow->setContentSize(CGSizeMake(30.0 * kPatternCount, 0));
    for (int n = 1; n <= kPatternCount; ++n) {
        auto button = UIButton::initWithFrame(CGRectMake(30.0 * (n - 1), 0, 30, 40));
        button->setTag(n);
        button->setImageForState(
            UIImage::imageNamed(NSString::stringWithFormat("pt_%d_thumb.jpg", n)),
            UIControlStateNormal);
        button->addTargetActionForControlEvents(
            editor, &MixPhotosEditViewController::changeBackImage, UIControlEventTouchUpInside);
        patternRow->addSubview(button);
    }
    boottomEditView_->addSubview(patternRow);
}

// The new radius goes to every cell now; cells built later take it from look_.
void MixPhotosEditViewController::changeCornerRadius(const UISlider& slider) {
    look_.cornerRadius = slider.value();
    for (const auto& cell : editViewArr_) {
        cell->layer()->setCornerRadius(look_.cornerRadius);
    }
}

// One value scales both axes: 1 fills each cell's frame, and 0.1 leaves a tenth of it, centred.
void MixPhotosEditViewController::changeSeparation(const UISlider& slider) {
    look_.separation = slider.value();
    for (const auto& cell : editViewArr_) {
        cell->setTransform(CGAffineTransformMakeScale(look_.separation, look_.separation));
    }
}

// Scales the whole collage area inside the background, whose colour or pattern shows as the
// border. This is why cell layout reads the area's bounds.
void MixPhotosEditViewController::changeBorder(const UISlider& slider) {
    look_.border = slider.value();
    contentView_->setTransform(CGAffineTransformMakeScale(look_.border, look_.border));
}

void MixPhotosEditViewController::changeBackColor(const UIButton& sender) {
    long tag = sender.tag();
    // A tag outside the loaded colour list changes nothing.
    if (tag < 0 || static_cast<size_t>(tag) >= colorArr_.size()) {
        return;
    }
    backgrandView_->setBackgroundColor(
        Hex::colorWithHexString(colorArr_[static_cast<size_t>(tag)]));
}

void MixPhotosEditViewController::changeBackImage(const UIButton& sender) {
    // Tag n picks pt_n.jpg. A missing image is logged, and the background is still set from the
    // result.
    auto pattern = UIImage::imageNamed(NSString::stringWithFormat("pt_%ld.jpg", sender.tag()));
    if (!pattern) {
        NSLog("MixPhotosEditViewController: the pattern pt_%ld.jpg is missing", sender.tag());
    }
    backgrandView_->setBackgroundColor(UIColor::colorWithPatternImage(pattern));
}

// The recognizer sits on a cell's photo view, so that view is the photo being dragged.
void MixPhotosEditViewController::longPress(UILongPressGestureRecognizer& recognizer) {
    auto pressed = std::dynamic_pointer_cast<UIImageView>(recognizer.view());
    if (!pressed) {
        return;
    }
    // The pressed photo is dimmed in every state; endDrag brings it back to full opacity.
    pressed->setAlpha(0.4);
    auto state = recognizer.state();
    if (state == UIGestureRecognizerState::Began) {
        // Any copy left from an earlier drag is removed before the new one is made.
        if (tempImageView_) {
            tempImageView_->removeFromSuperview();
        }
        tempImageView_ =
            UIImageView::initWithFrame(CGRectMake(0, 0, kFloatingCopySide, kFloatingCopySide));
        tempImageView_->setUserInteractionEnabled(true);
        tempImageView_->setImage(pressed->image());
        contentView_->addSubview(tempImageView_);
    }
    // No copy, for example after a turn's removeCells during a drag: nothing moves, and nothing is
    // swapped.
    if (!tempImageView_) {
        return;
    }
    // The finger's position in the collage area, where the copy lives and from which each cell
    // converts it.
    CGPoint location = recognizer.locationInView(contentView_.get());
    if (state != UIGestureRecognizerState::Failed) {
        tempImageView_->setCenter(location);
    }
    if (state == UIGestureRecognizerState::Ended) {
        // Only the topmost cell under the finger takes the photo: where outlines meet, a
        // second swap would put one photo in two cells and lose the other.
        for (auto cell = editViewArr_.rbegin(); cell != editViewArr_.rend(); ++cell) {
            // The outline is in the cell's own coordinates, so the point is converted before the
            // test.
            CGPoint inCell = (*cell)->convertPointFromView(location, contentView_.get());
            auto area = (*cell)->realCellArea();
            if (area && area->containsPoint(inCell)) {
                // Dropping a photo on its own cell reaches swapPhotos, which returns without
                // change.
                swapPhotos(*pressed, **cell);
                break;
            }
        }
    }
    // Every ending state removes the copy and restores the pressed photo's opacity.
    if (state == UIGestureRecognizerState::Ended || state == UIGestureRecognizerState::Cancelled ||
        state == UIGestureRecognizerState::Failed) {
        endDrag(*pressed);
    }
}

void MixPhotosEditViewController::swapPhotos(const UIImageView& pressed,
                                             MixPhotosEditView& target) {
    // The source is found by the identity of its photo view, the destination by the identity of
    // the cell itself.
    auto source = std::find_if(editViewArr_.begin(), editViewArr_.end(), [&](const auto& cell) {
        return cell->imageview().get() == &pressed;
    });
    auto destination = std::find_if(editViewArr_.begin(), editViewArr_.end(),
                                    [&](const auto& cell) { return cell.get() == &target; });
    if (source == editViewArr_.end() || destination == editViewArr_.end() ||
        source == destination) {
        return;
    }
    const auto from = static_cast<size_t>(source - editViewArr_.begin());
    const auto to = static_cast<size_t>(destination - editViewArr_.begin());
    // For example, dragging cell 0 onto cell 2 turns {0, 1, 2} into {2, 1, 0}, so cell 0 now shows
    // photo 2.
    std::swap(arrangement_.at(from), arrangement_.at(to));
    // Each photo covers its new cell as a layout would show it there, in its own shape: a
    // turn's relayout then changes nothing the user sees.
    (*source)->setImageViewData(selectedPhotos_[arrangement_[from]]);
    (*destination)->setImageViewData(selectedPhotos_[arrangement_[to]]);
}

void MixPhotosEditViewController::endDrag(UIView& pressed) {
    if (tempImageView_) {
        tempImageView_->removeFromSuperview();
        tempImageView_.reset();
    }
    pressed.setAlpha(1.0);
}

std::shared_ptr<UIImage> MixPhotosEditViewController::saveAndGetMixdImage() const {
    // Renders the background view, so the colour or pattern and the border around the area are in
    // the image.
    return MixImageOutput::imageByRenderingViewScaleOpaque(*backgrandView_, 0, true);
}

void MixPhotosEditViewController::shareMixPhoto() {
    MixImageOutput::presentForImageFromViewController(saveAndGetMixdImage(),
                                                      self<UIViewController>());
}

void MixPhotosEditViewController::back() {
    // Outside a navigation controller, back does nothing.
    if (auto navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

void MixPhotosEditViewController::tapWithEditView(const MixPhotosEditView&) {
    // The cells report every hit test; nothing on this screen hides in answer to it.
}

long MixPhotosEditViewController::collectionViewNumberOfItemsInSection(UICollectionView&, long) {
    // The strip shows the same number of tiles whatever the photo count.
    return MixTemplateLayout::kStyleCount;
}

std::shared_ptr<UICollectionViewCell>
MixPhotosEditViewController::collectionViewCellForItemAtIndexPath(UICollectionView& collectionView,
                                                                  const NSIndexPath& indexPath) {
    // The static cast relies on the cell class registered under this identifier in
    // addStyleCollection.
    auto cell = std::static_pointer_cast<MixStyleCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(kStyleCellIdentifier,
                                                                          indexPath));
    // Each tile is drawn from its row and the photo count; the mark shows only on the shared
    // selected row.
    cell->displayImageAtIndexTag(indexPath.row(), static_cast<long>(selectedPhotos_.size()));
    cell->selectedImageView()->setHidden(indexPath.row() != sharedSelectedStyleRow);
    return cell;
}

void MixPhotosEditViewController::collectionViewDidSelectItemAtIndexPath(
    UICollectionView& collectionView, const NSIndexPath& indexPath) {
    // Old cells go first, then the style number, arrangement and look are reset and the border
    // scale cleared before the build. The mark moves last. For example, row 2 gives style 3.
    long row = indexPath.row();
    removeCells();
    sharedCurrentStyleNumber = row + 1;
    // A style starts afresh: the photos in the order they were chosen, the look as at first.
    arrangeInChosenOrder();
    look_ = CollageLook();
    contentView_->setTransform(CGAffineTransformIdentity);
    resetViewByStyleIndexImageCount(row + 1, static_cast<long>(selectedPhotos_.size()));
    sharedSelectedStyleRow = row;
    collectionView.reloadData();
}
