/*
 * Runs the photo picker: an album menu in the title, a grid of the current album's photos, and a
 * strip of chosen photos with a Make button. viewDidLoad builds the views and lists the albums in
 * the background. The first album's photos then load, also in the background, and choosing another
 * album from the dropdown repeats that load. Tapping a grid photo appends its asset and thumbnail
 * at the same index of selectedAssets_ and selectedPhotos_, and a strip badge removes that index
 * from both before the strip is rebuilt from them. Make pushes a template or free editor that
 * shares the same asset list.
 */
#include "app/ImagePickerViewController.h"

#include "app/DavuVovEditViewController.h"
#include "app/MixPhotosEditViewController.h"
#include "app/PhotosPickerCollectionViewCell.h"
#include "app/PhotosSelectedView.h"
#include "app/RZCommonConfig.h"
#include "app/categories/NSObject+x.h"
#include "app/categories/UIColor+Hex.h"
#include "app/categories/UIView+UIViewx.h"
#include "app/output/MixImageOutput.h"
#include "app/widgets/CCDropdownTitleView.h"
#include "app/widgets/DMDropdownView.h"
#include "app/widgets/OVProgressHUD.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHCollectionList.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHImageManager.h"
#include "platform/photos/PHImageRequestOptions.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>
#include <numbers>

namespace {
constexpr const char* kPickerCellIdentifier = "imagePickerCell";
constexpr const char* kAlbumCellIdentifier = "MyReuseIdentifier";
constexpr const char* kCounterKey = "gallery.select.%d Photos Selected";
// The distance from one pick's left edge to the next: a 100-point thumbnail plus a 3-point gap.
constexpr double kStripStep = 103;
// The space before the strip's first pick, and after its last.
constexpr double kStripMargin = 3;

} // namespace

std::string ImagePickerViewController::counterText(size_t count) {
    // The count is padded with spaces, so 3 gives "  3 ".
    std::string argument = NSString::stringWithFormat("  %ld ", static_cast<long>(count));
    std::string format = NSLocalizedString(kCounterKey, "");
    // Only a format with one text directive and no other fits the argument; the key
    // itself (no translation) or a translation made for a number is not used as one.
    size_t directive = format.find('%');
    // The key itself holds %d, so with no translation the first directive is not %@ and the
    // fallback is used: three photos read "  3 Photos Selected".
    bool fits = directive != std::string::npos && format.compare(directive, 2, "%@") == 0 &&
                format.find('%', directive + 2) == std::string::npos;
    if (!fits) {
        return NSString::stringWithFormat("%@Photos Selected", argument);
    }
    // The padded count fills the translation's single %@.
    return NSString::stringWithFormat(format, argument);
}

// ---------------------------------------------------------------------------------------
// Building the screen

void ImagePickerViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(Hex::colorWithHexString("4b4a4a"));
    // Without a navigation controller the bar colours are skipped.
    if (auto navigation = navigationController()) {
        auto bar = navigation->navigationBar();
        bar->setBarTintColor(Hex::colorWithHexString("#35c5d2"));
        bar->setTintColor(UIColor::whiteColor());
    }
    switchTitleView_ = CCDropdownTitleView::titleView();
    switchTitleView_->setAutoresizingMask(
        UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight |
        UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    navigationItem()->setTitleView(switchTitleView_);
    // The title view's button opens and closes the album menu.
    switchTitleView_->titleButton()->addTargetActionForControlEvents(
        self<ImagePickerViewController>(), &ImagePickerViewController::onTitleMenuButtonTouched,
        UIControlEventTouchUpInside);

    // addEmptyLabel reads the grid's frame, so it must come after addPhotosCollectionView.
    addScrollView();
    addPhotosCollectionView();
    addEmptyLabel();
    addBarButtonItem();

    RZCommonConfig::shareInstance()->initAdvertise();
    // selectedAssets_ is dereferenced without a check, here and at every choice, so it must hold a
    // list before the view loads. Clearing it empties the very list that an editor given this
    // pointer reads.
    selectedAssets_->clear();
    selectedPhotos_.clear();
    loadPhotosList();
}

void ImagePickerViewController::loadPhotosList() {
    // Listing the library touches every folder: never on the main thread.
    struct Found {
        std::vector<std::shared_ptr<PHAssetCollection>> albums;
        std::string problem;
    };
    // Both closures share this: the background one fills it and the main-thread one moves its
    // contents out.
    auto found = std::make_shared<Found>();
    std::weak_ptr<ImagePickerViewController> weak = self<ImagePickerViewController>();
    x::asyncTaskReturnOnMain(
        [found] {
            found->albums = fetchPhotosList();
            // A folder error is kept as text, so showEmptyReason can show it in place of the
            // general messages.
            if (auto error = PHPhotoLibrary::libraryFolderError()) {
                found->problem = error->localizedDescription();
            }
        },
        [weak, found] {
            // A picker closed during the listing is gone by now, and nothing is done.
            auto picker = weak.lock();
            if (!picker) {
                return;
            }
            picker->photoList_ = std::move(found->albums);
            picker->libraryProblem_ = std::move(found->problem);
            // With no albums the grid stays empty and the label gives the reason.
            if (picker->photoList_.empty()) {
                picker->showEmptyReason();
                return;
            }
            // The first listed album is shown first; fetchPhotosList puts recently added there
            // when it exists.
            picker->currentAlbumCollection_ = picker->photoList_.front();
            picker->switchTitleView_->setTitle(picker->currentAlbumCollection_->localizedTitle());
            picker->loadPhotosForCurrentAlbumCollection();
        });
}

void ImagePickerViewController::addScrollView() {
    CGRect screen = UIScreen::mainScreen()->bounds();
    double W = screen.size.width, H = screen.size.height;

    // On a 375 × 667 screen the counter sits at y 522, Make from 519 to 557, and the strip from
    // 557 to 657, leaving 10 points below. The counter is 150 narrower than the screen, which
    // leaves room for Make at its right.
    countLabel_ = UILabel::initWithFrame(CGRectMake(0, H - 145, W - 150, 30));
    countLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                     UIViewAutoresizingFlexibleRightMargin |
                                     UIViewAutoresizingFlexibleTopMargin);
    countLabel_->layer()->setCornerRadius(8);
    countLabel_->setTextColor(UIColor::whiteColor());
    countLabel_->setFont(UIFont::systemFontOfSizeWeight(15, 0.2));
    countLabel_->setText(counterText(0));
    view()->addSubview(countLabel_);

    mixEnterBtn_ = UIButton::initWithFrame(CGRectMake(W - 100, H - 148, 90, 38));
    mixEnterBtn_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                      UIViewAutoresizingFlexibleWidth |
                                      UIViewAutoresizingFlexibleTopMargin);
    mixEnterBtn_->setBackgroundImageForState(UIImage::imageNamed("make.png"), UIControlStateNormal);
    mixEnterBtn_->setTitleForState(NSLocalizedString("Make", ""), UIControlStateNormal);
    mixEnterBtn_->setClipsToBounds(true);
    mixEnterBtn_->addTargetActionForControlEvents(
        self<ImagePickerViewController>(),
        &ImagePickerViewController::EnterMixPhotosEditViewController, UIControlEventTouchUpInside);
    // Make starts disabled and half transparent, and comes alive only once two photos are chosen.
    setMakeEnabled(false, 0.5);
    view()->addSubview(mixEnterBtn_);

    selectedScrView_ = UIScrollView::initWithFrame(CGRectMake(0, H - 110, W, 100));
    selectedScrView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                          UIViewAutoresizingFlexibleTopMargin);
    selectedScrView_->setScrollEnabled(true);
    selectedScrView_->setBackgroundColor(Hex::colorWithHexString("4b4a4a"));
    view()->addSubview(selectedScrView_);
}

void ImagePickerViewController::addPhotosCollectionView() {
    CGRect screen = UIScreen::mainScreen()->bounds();
    double W = screen.size.width, H = screen.size.height;
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setSectionInset(UIEdgeInsetsMake(2, 0, 0, 0));
    layout->setMinimumInteritemSpacing(2);
    layout->setMinimumLineSpacing(2);
    // Four cells fit across the screen's shorter side with three 2-point gaps: on a 375-point side
    // each is (375 − 6) / 4 = 92.25, and 4 × 92.25 + 6 = 375.
    const double side = (std::min(W, H) - 6) * 0.25;
    layout->setItemSize(CGSizeMake(side, side));
    // Below the status and navigation bars, which stand at the top on every screen.
    const double top = UINavigationBar::kStatusBarHeight + UINavigationBar::kHeight;
    // The grid runs from below the bars to 150 points above the bottom, where the counter, Make
    // and the strip lie.
    photosCollection_ = UICollectionView::initWithFrameCollectionViewLayout(
        CGRectMake(0, top, W, H - 150 - top), layout);
    photosCollection_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                           UIViewAutoresizingFlexibleHeight |
                                           UIViewAutoresizingFlexibleTopMargin);
    // The 50-point bottom inset lets the last row scroll further up than the grid's bottom edge.
    photosCollection_->setContentInset(UIEdgeInsetsMake(0, 0, 50, 0));
    photosCollection_->setBackgroundColor(UIColor::whiteColor());
    photosCollection_->setTag(1);
    photosCollection_->registerClassForCellWithReuseIdentifier<PhotosPickerCollectionViewCell>(
        kPickerCellIdentifier);
    // This picker is both data source and delegate, answering through the collectionView methods
    // below.
    photosCollection_->setDataSource(self<ImagePickerViewController>());
    photosCollection_->setDelegate(self<ImagePickerViewController>());
    view()->addSubview(photosCollection_);
}

void ImagePickerViewController::addEmptyLabel() {
    CGRect grid = photosCollection_->frame();
    // The label covers the grid, 20 points in from each side, and resizes as the grid does.
    emptyLabel_ = UILabel::initWithFrame(CGRectInset(grid, 20, 0));
    emptyLabel_->setAutoresizingMask(photosCollection_->autoresizingMask());
    emptyLabel_->setNumberOfLines(0);
    emptyLabel_->setTextAlignment(NSTextAlignment::Center);
    emptyLabel_->setTextColor(Hex::colorWithHexString("4b4a4a"));
    emptyLabel_->setFont(UIFont::systemFontOfSize(17));
    // The label takes no touches, so the grid under it still gets them.
    emptyLabel_->setUserInteractionEnabled(false);
    emptyLabel_->setHidden(true);
    view()->addSubview(emptyLabel_);
}

void ImagePickerViewController::showEmptyReason() {
    // Photos in the grid always hide the label, whatever problem was recorded.
    if (!assetArray_.empty()) {
        emptyLabel_->setHidden(true);
        return;
    }
    // A reason from the library comes before the general messages: no albums at all, or an album
    // with no photos.
    if (!libraryProblem_.empty()) {
        emptyLabel_->setText(libraryProblem_);
    } else if (photoList_.empty()) {
        emptyLabel_->setText(NSLocalizedString("The photo library cannot be shown.", ""));
    } else {
        emptyLabel_->setText(NSLocalizedString("No photos in this album.", ""));
    }
    emptyLabel_->setHidden(false);
}

void ImagePickerViewController::showUnreadablePhotoAlert(const std::string& reason) {
    auto alert = UIAlertController::alertControllerWithTitleMessagePreferredStyle(
        NSLocalizedString("This photo cannot be opened", ""), reason,
        UIAlertControllerStyle::Alert);
    // The alert's only button closes it.
    alert->addAction(UIAlertAction::actionWithTitleStyleHandler(
        NSLocalizedString("OK", ""), UIAlertActionStyle::Cancel, nullptr));
    presentViewControllerAnimatedCompletion(alert, true, nullptr);
}

void ImagePickerViewController::addBarButtonItem() {
    // The back item's action goes through weakAction, bound to this picker.
    auto back = UIBarButtonItem::initWithImageStyleTargetAction(
        UIImage::imageNamed("back.png"), UIBarButtonItemStyle::Plain, self<NSObject>(),
        weakAction(self<ImagePickerViewController>(), &ImagePickerViewController::goBack));
    back->setAccessibilityLabel("Back");
    navigationItem()->setLeftBarButtonItem(back);
}

void ImagePickerViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The flag is cleared right after the ad is shown, so one setting gives one ad.
    if (defaults->boolForKey(kShouldShowFullScreenAdKey)) {
        RZCommonConfig::shareInstance()->showInterstitialAdInViewController(
            self<UIViewController>());
        defaults->setBoolForKey(false, kShouldShowFullScreenAdKey);
        defaults->synchronize();
    }
}

void ImagePickerViewController::goBack() {
    // The picker leaves by dismissal, not by popping, with an empty completion.
    dismissViewControllerAnimatedCompletion(true, [] {});
}

void ImagePickerViewController::EnterMixPhotosEditViewController() {
    std::shared_ptr<UIViewController> editor;
    // A mixStyle_ of 0 opens the template editor and 1 the free editor. Any other value makes no
    // editor, and nothing is pushed.
    if (mixStyle_ == 0) {
        auto templateEditor = MixPhotosEditViewController::init();
        // Each editor gets the picker's own asset list pointer, not a copy.
        templateEditor->setSelectedAssets(selectedAssets_);
        editor = templateEditor;
    } else if (mixStyle_ == 1) {
        auto freeEditor = DavuVovEditViewController::init();
        freeEditor->setSelectedAssets(selectedAssets_);
        editor = freeEditor;
    }
    if (editor && navigationController()) {
        navigationController()->pushViewControllerAnimated(editor, true);
    }
}

// ---------------------------------------------------------------------------------------
// Albums

std::vector<std::shared_ptr<PHAssetCollection>> ImagePickerViewController::fetchPhotosList() {
    std::vector<std::shared_ptr<PHAssetCollection>> list;
    // The order sets both the menu's rows and the first album shown: recently added first, then
    // the whole library, then the user's top-level albums.
    auto recent = PHAssetCollection::fetchAssetCollectionsWithTypeSubtypeOptions(
        PHAssetCollectionType::SmartAlbum, PHAssetCollectionSubtype::SmartAlbumRecentlyAdded,
        nullptr);
    if (auto first = recent.firstObject()) {
        list.push_back(first);
    }
    auto library = PHAssetCollection::fetchAssetCollectionsWithTypeSubtypeOptions(
        PHAssetCollectionType::SmartAlbum, PHAssetCollectionSubtype::SmartAlbumUserLibrary,
        nullptr);
    // Only the last user-library collection fetched is listed.
    if (auto last = library.lastObject()) {
        list.push_back(last);
    }
    for (const auto& collection :
         PHCollectionList::fetchTopLevelUserCollectionsWithOptions(nullptr)) {
        // Top-level entries that are not asset collections, such as folders, fail the cast and are
        // left out.
        if (auto album = std::dynamic_pointer_cast<PHAssetCollection>(collection)) {
            list.push_back(album);
        }
    }
    return list;
}

ImagePickerViewController::AssetList
ImagePickerViewController::getAssetFromPhotoCollectionAscending(
    const std::shared_ptr<PHAssetCollection>& collection, bool ascending) {
    auto options = std::make_shared<PHFetchOptions>();
    // Photos sort by creation date; this file always passes ascending, so the oldest come first.
    options->setSortDescriptors(
        {NSSortDescriptor::sortDescriptorWithKeyAscending("creationDate", ascending)});
    AssetList assets;
    for (const auto& asset : PHAsset::fetchAssetsInAssetCollectionOptions(collection, options)) {
        // Everything but video is kept.
        if (asset->mediaType() != PHAssetMediaType::Video) {
            assets.push_back(asset);
        }
    }
    return assets;
}

void ImagePickerViewController::loadPhotosForCurrentAlbumCollection() {
    // Before any album is chosen there is nothing to load.
    if (!currentAlbumCollection_) {
        return;
    }
    auto host = navigationController() ? navigationController()->view() : view();
    loadingDataActivity_ = OVProgressHUD::initWithView(host);
    view()->addSubview(loadingDataActivity_);
    // The progress view removes itself when hidden, so each load leaves no view behind.
    loadingDataActivity_->setRemoveFromSuperViewOnHide(true);
    loadingDataActivity_->show(true);
    // The album is captured now so that the completion can compare it with the current one later.
    auto collection = currentAlbumCollection_;
    auto loaded = std::make_shared<AssetList>();
    std::weak_ptr<ImagePickerViewController> weak = self<ImagePickerViewController>();
    x::asyncTaskReturnOnMain(
        [collection, loaded] { *loaded = getAssetFromPhotoCollectionAscending(collection, true); },
        [weak, loaded, collection, hud = loadingDataActivity_] {
            hud->hide(true);
            auto picker = weak.lock();
            // A slower load of an album switched away from must not fill the grid.
            if (picker && picker->currentAlbumCollection_ == collection) {
                picker->assetArray_ = std::move(*loaded);
                picker->photosCollection_->reloadData();
                // The label is updated after the grid reloads, so it reflects the new album.
                picker->showEmptyReason();
            }
        });
}

void ImagePickerViewController::onTitleMenuButtonTouched() {
    CGRect bounds = view()->bounds();
    // Five albums give a 220-point menu. Thirty on a 667-point view would need 30 × 44 = 1320 and
    // are capped at 466.9.
    double menuHeight =
        std::min(static_cast<double>(photoList_.size()) * 44, bounds.size.height * 0.7);
    auto navigation = navigationController();
    // Under a translucent bar the menu starts 64 points down.
    double top = navigation && navigation->navigationBar()->isTranslucent() ? 64 : 0;
    // The table is made once and only resized on later taps. It is reloaded each time, so a menu
    // opened before the albums arrived shows them the next time.
    if (menuTableView_) {
        menuTableView_->setFrame(CGRectMake(0, 0, bounds.size.width, menuHeight));
    } else {
        menuTableView_ = UITableView::initWithFrameStyle(
            CGRectMake(0, 0, bounds.size.width, menuHeight), UITableViewStyle::Plain);
        menuTableView_->setDelegate(self<ImagePickerViewController>());
        menuTableView_->setDataSource(self<ImagePickerViewController>());
        menuTableView_->setRowHeight(44);
        menuTableView_->setBackgroundColor(UIColor::whiteColor());
    }
    menuTableView_->reloadData();
    // The dropdown is made once and holds the table as its content.
    if (!dropdownView_) {
        dropdownView_ = DMDropdownView::init();
        dropdownView_->setMenuContentView(menuTableView_);
        dropdownView_->setMenuBackgroundColor(UIColor::whiteColor());
        dropdownView_->setTitleViewImageView(switchTitleView_->imageView());
    }
    // The same title button opens a closed menu and closes an open one.
    if (dropdownView_->isOpen()) {
        dropdownView_->hide();
    } else {
        dropdownView_->showInViewWithFrame(
            view(), CGRectMake(0, top, bounds.size.width, bounds.size.height + top));
    }
}

long ImagePickerViewController::tableViewNumberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(photoList_.size());
}

std::shared_ptr<UITableViewCell>
ImagePickerViewController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                          const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kAlbumCellIdentifier);
    if (!cell) {
        cell = UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyle::Default,
                                                             kAlbumCellIdentifier);
    }
    // A row past the list's end shows a blank title.
    auto index = static_cast<size_t>(indexPath.row());
    cell->textLabel()->setText(index < photoList_.size() ? photoList_[index]->localizedTitle()
                                                         : "");
    cell->setAccessoryType(UITableViewCellAccessoryType::None);
    cell->setBackgroundColor(UIColor::whiteColor());
    return cell;
}

void ImagePickerViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                                                 const NSIndexPath& indexPath) {
    // The row is deselected at once, so no highlight stays when the menu opens again.
    tableView.deselectRowAtIndexPathAnimated(indexPath, false);
    if (dropdownView_) {
        dropdownView_->hide();
    }
    auto index = static_cast<size_t>(indexPath.row());
    // A stale row past the list's end only closes the menu.
    if (index >= photoList_.size()) {
        return;
    }
    currentAlbumCollection_ = photoList_[index];
    switchTitleView_->setTitle(currentAlbumCollection_->localizedTitle());
    // The title changes at once, but the photos load after a delay equal to the dropdown's
    // animation duration, or with no delay when there is no dropdown.
    double delay = dropdownView_ ? dropdownView_->animationDuration() : 0;
    dispatch_after(delay, dispatch_get_main_queue(),
                   weakAction(self<ImagePickerViewController>(),
                              &ImagePickerViewController::loadPhotosForCurrentAlbumCollection));
}

// ---------------------------------------------------------------------------------------
// The grid and the choice

long ImagePickerViewController::collectionViewNumberOfItemsInSection(UICollectionView&, long) {
    return static_cast<long>(assetArray_.size());
}

std::shared_ptr<UICollectionViewCell>
ImagePickerViewController::collectionViewCellForItemAtIndexPath(UICollectionView& collectionView,
                                                                const NSIndexPath& indexPath) {
    auto cell = std::static_pointer_cast<PhotosPickerCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(kPickerCellIdentifier,
                                                                          indexPath));
    // An index past the end gives a null asset, which is shown with no tick.
    auto index = static_cast<size_t>(indexPath.row());
    const auto asset = index < assetArray_.size() ? assetArray_[index] : nullptr;
    // A reused cell may come with another photo's tick.
    cell->selectedImageView()->setHidden(!asset || !isChosen(*asset));
    cell->displayCellForAsset(asset);
    return cell;
}

void ImagePickerViewController::collectionViewDidSelectItemAtIndexPath(
    UICollectionView& collectionView, const NSIndexPath& indexPath) {
    // The limit is checked before anything else, so at kMaximumPhotos even a tap on a chosen photo
    // only shows the alert.
    if (selectedAssets_->size() >= kMaximumPhotos) {
        auto alert = UIAlertController::alertControllerWithTitleMessagePreferredStyle(
            NSLocalizedString("Remind info", ""),
            NSString::stringWithFormat(NSLocalizedString("You can choose %@ photos at most", ""),
                                       "5"),
            UIAlertControllerStyle::Alert);
        alert->addAction(UIAlertAction::actionWithTitleStyleHandler(
            NSLocalizedString("cancel", ""), UIAlertActionStyle::Cancel, nullptr));
        presentViewControllerAnimatedCompletion(alert, true, nullptr);
        return;
    }
    auto index = static_cast<size_t>(indexPath.row());
    // A tap on an index the grid no longer has does nothing.
    if (index >= assetArray_.size()) {
        return;
    }
    // The cell is null when it is off screen; the thumbnail is then fetched at a fallback size.
    auto cell = std::dynamic_pointer_cast<PhotosPickerCollectionViewCell>(
        collectionView.cellForItemAtIndexPath(indexPath));
    // A cell already marked broken shows its reason again without another fetch.
    if (cell && cell->isBroken()) {
        showUnreadablePhotoAlert(cell->brokenReason());
        return;
    }
    auto thumbnail = cell ? cell->imageView()->image() : nullptr;
    if (!thumbnail || (cell && cell->isDegraded())) {
        // The thumbnail has not arrived yet: fetch it now rather than keep a missing picture.
        auto options = std::make_shared<PHImageRequestOptions>();
        // With a synchronous request the handler runs before the call returns, which is why it may
        // write to thumbnail and failure by reference.
        options->setSynchronous(true);
        options->setResizeMode(PHImageRequestOptionsResizeMode::Exact);
        double scale = UIScreen::mainScreen()->scale();
        // For example, a 92.25-point cell at scale 2 asks for 184.5 × 184.5 pixels. Without a
        // cell, 100 × 100 points are used.
        CGSize size = cell ? cell->frame().size : CGSizeMake(100, 100);
        std::string failure;
        PHImageManager::defaultManager()
            ->requestImageForAssetTargetSizeContentModeOptionsResultHandler(
                assetArray_[index], CGSizeMake(size.width * scale, size.height * scale),
                PHImageContentMode::AspectFill, options,
                [&thumbnail, &failure](const std::shared_ptr<UIImage>& image,
                                       const PlistValue::Dictionary& info) {
                    thumbnail = image;
                    // The error text, if the info holds one, becomes the reason shown on the cell
                    // and in the alert.
                    if (auto error = info.find(PHImageErrorKey); error != info.end()) {
                        failure = error->second.stringValue();
                    }
                });
        // With no image the photo is marked broken, the alert is shown and nothing is chosen.
        if (!thumbnail) {
            NSLog("The photo %@ cannot be read; it is not chosen",
                  assetArray_[index]->localIdentifier());
            if (cell) {
                cell->showBroken(failure);
            }
            showUnreadablePhotoAlert(failure);
            return;
        }
        if (cell) {
            cell->imageView()->setImage(thumbnail);
        }
    }
    if (cell) {
        cell->selectedImageView()->setHidden(false);
    }
    // The asset and its thumbnail are appended together, so each index names the same pick in both
    // lists.
    selectedAssets_->push_back(assetArray_[index]);
    selectedPhotos_.push_back(thumbnail);
    // Make works from the second pick on.
    if (selectedAssets_->size() >= 2) {
        setMakeEnabled(true, 1.0);
    }
    loadSelectedViewData();
}

bool ImagePickerViewController::isChosen(const PHAsset& asset) const {
    // Albums fetch their own records of a photo: the same photo in another album is
    // another object with the same identifier.
    return std::any_of(selectedAssets_->begin(), selectedAssets_->end(),
                       [&](const std::shared_ptr<PHAsset>& chosen) {
                           return chosen->localIdentifier() == asset.localIdentifier();
                       });
}

void ImagePickerViewController::setMakeEnabled(bool enabled, double disabledAlpha) {
    // A disabled Make is dimmed to the given alpha and takes no touches; an enabled one is fully
    // opaque.
    mixEnterBtn_->setAlpha(enabled ? 1.0 : disabledAlpha);
    mixEnterBtn_->setUserInteractionEnabled(enabled);
}

void ImagePickerViewController::loadSelectedViewData() {
    size_t count = selectedAssets_->size();
    countLabel_->setText(counterText(count));
    // The strip is rebuilt from scratch each time, so every thumbnail's tag is its present index.
    UIViewx::clearSubviews(*selectedScrView_);
    const auto picker = self<ImagePickerViewController>();
    // Each delete badge stands out of its thumbnail's corner: the strip ends a margin past
    // the last badge, not at the last thumbnail, or scrolled to its end it cuts that badge.
    double picksEnd = 0;
    for (size_t i = 0; i < selectedPhotos_.size(); ++i) {
        auto thumbnail = PhotosSelectedView::initWithFrame(
            CGRectMake(kStripMargin + kStripStep * static_cast<double>(i), 3, 100, 100));
        thumbnail->imageView()->setImage(selectedPhotos_[i]);
        // deleteSelectedImage reads this tag to know which pick to remove.
        thumbnail->deleteBtn()->setTag(static_cast<long>(i));
        thumbnail->deleteBtn()->addTargetActionForControlEvents(
            picker, &ImagePickerViewController::deleteSelectedImage, UIControlEventTouchUpInside);
        selectedScrView_->addSubview(thumbnail);
        // The badge's frame is converted into strip coordinates and joined with the thumbnail's,
        // so picksEnd is the farthest right either reaches.
        picksEnd = std::max(
            picksEnd,
            CGRectGetMaxX(CGRectUnion(thumbnail->frame(),
                                      thumbnail->convertRectToView(thumbnail->deleteBtn()->frame(),
                                                                   selectedScrView_.get()))));
    }
    // Two picks whose badges stay inside end at 206, giving a width of 209; no picks give 0.
    const double contentWidth = picksEnd > 0 ? picksEnd + kStripMargin : 0;
    selectedScrView_->setContentSize(CGSizeMake(contentWidth, 0));
    // The strip never scrolls past its picks: a full strip shows its last pick whole, and
    // one that lost a pick leaves no blank space after its last.
    const double farthest = std::max(0.0, contentWidth - selectedScrView_->bounds().size.width);
    // Five such picks end at 3 + 412 + 100 = 515, giving a width of 518, so a 375-wide strip can
    // scroll to 143 and a full strip goes straight there. Otherwise the present offset is kept,
    // clamped between 0 and farthest.
    const double offset = count >= kMaximumPhotos
                              ? farthest
                              : std::clamp(selectedScrView_->contentOffset().x, 0.0, farthest);
    UIViewAnimation::animateWithDurationDelayOptionsAnimationsCompletion(
        0.5, 0, 0, [&] { selectedScrView_->setContentOffset(CGPointMake(offset, 0)); }, nullptr);
}

void ImagePickerViewController::deleteSelectedImage(const UIButton& button) {
    // The target gets the button as a const reference; the cast returns a shared pointer that the
    // animation and its completion can hold and change.
    auto pressed = std::const_pointer_cast<UIButton>(button.self<UIButton>());
    // One removal per button: a second tap during the half turn must not remove another.
    if (!pressed->isUserInteractionEnabled()) {
        return;
    }
    pressed->setUserInteractionEnabled(false);
    std::weak_ptr<ImagePickerViewController> weak = self<ImagePickerViewController>();
    // The badge turns half a turn, π radians, in 0.3 seconds, and the removal waits for the
    // animation's completion.
    UIViewAnimation::animateWithDurationDelayOptionsAnimationsCompletion(
        0.3, 0, 0, [&] { pressed->setTransform(CGAffineTransformMakeRotation(std::numbers::pi)); },
        weakCall(weak, [pressed](ImagePickerViewController& picker, bool) {
            UIViewx::clearSubviews(*picker.selectedScrView_);
            auto index = static_cast<size_t>(pressed->tag());
            // The tag was this badge's index when the strip was built, and an index past the end
            // removes nothing.
            if (index < picker.selectedPhotos_.size()) {
                // Erasing the same index from both lists keeps each thumbnail paired with its
                // asset.
                picker.selectedPhotos_.erase(picker.selectedPhotos_.begin() +
                                             static_cast<long>(index));
                picker.selectedAssets_->erase(picker.selectedAssets_->begin() +
                                              static_cast<long>(index));
            }
            // Below two picks, Make is disabled and dimmed to 0.4.
            if (picker.selectedAssets_->size() < 2) {
                picker.setMakeEnabled(false, 0.4);
            }
            picker.loadSelectedViewData();
            picker.countLabel_->setText(counterText(picker.selectedAssets_->size()));
            // The grid is reloaded so that the removed photo loses its tick.
            picker.photosCollection_->reloadData();
        }));
}
