/*
 * Tests the photo picker screen against a fixture photo library. The fixture writes image files
 * into album folders and reloads the library. It then sets the picker as root of a navigation
 * controller in a 375 x 667 window and runs the test clock past the loading overlay. Taps are
 * injected at window coordinates of grid cells or strip delete badges. The tests then read back
 * the grid, count label, Make button, selected strip and any alert shown. Album switches go
 * through the title menu and its table view, with fixed clock steps for each animation.
 */
#include "app/DavuVovEditViewController.h"
#include "app/ImagePickerViewController.h"
#include "app/MixPhotosEditViewController.h"
#include "app/PhotosPickerCollectionViewCell.h"
#include "app/PhotosSelectedView.h"
#include "app/output/MixImageOutput.h"
#include "app/widgets/DMDropdownView.h"
#include "harness/TouchInjector.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewLayoutAttributes.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/UIWindow.h"
#include "services/advertise/CVAdvertiseController.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/PhotoFixtures.h"

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <algorithm>
#include <filesystem>

namespace {
class PickerTest : public PhotoLibraryTest {
protected:
    // Six photos in one album, taken a day apart, a video and a text file beside them.
    void makeLibrary() {
        // Photo i is stamped on day 6 - i, so photo0 is the newest and photo5 the oldest; with
        // oldest first, item 0 of the album is photo5 and item 5 is photo0.
        for (int i = 0; i < 6; ++i) {
            libraryFile("Holidays/photo" + std::to_string(i) + ".jpg",
                        photoJpeg(40, 30, 0, "2026:01:0" + std::to_string(6 - i) + " 10:00:00"));
        }
        // A video in the same folder, which the album must leave out of its assets.
        libraryFile("Holidays/clip.mov", videoBytes());
        // Five bytes that are not a JPEG despite the extension; the album must leave this file out
        // as well.
        libraryFile("Holidays/notes.jpg", {'h', 'e', 'l', 'l', 'o'});
        // A second album holding a single portrait photo, used for album switches.
        libraryFile("Work/plan.jpg", photoJpeg(30, 40));
        // Files written after the last load are seen only after this reload.
        PHPhotoLibrary::reloadLibrary();
    }
    // mixStyle picks the editor that Make opens (0 gives MixPhotosEditViewController, 1 gives
    // DavuVovEditViewController). Each call builds a fresh picker and navigation controller and
    // replaces the window's root, so nothing chosen before survives.
    void open(int32_t mixStyle = 0) {
        picker = ImagePickerViewController::init();
        picker->setMixStyle(mixStyle);
        navigation = UINavigationController::initWithRootViewController(picker);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        environment_.runUntilIdle();
        // The fixed step covers the overlay's fade, so tests can read the grid right after open
        // returns.
        environment_.fastForwardBy(0.5); // the loading overlay fades away
    }
    // The item's frame is in the grid's coordinates; converting its centre to the window (null
    // target view) gives the point TouchInjector taps. Running until idle lets the tap's handlers
    // finish before the caller checks counts or alerts.
    void chooseItem(long item) {
        auto frame = picker->photosCollection()
                         ->layoutAttributesForItemAtIndexPath(
                             NSIndexPath::indexPathForItemInSection(item, 0))
                         ->frame();
        CGPoint centre = picker->photosCollection()->convertPointToView(
            CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)), nullptr);
        TouchInjector::tapAt(centre);
        environment_.runUntilIdle();
    }
    void showAlbum(const std::string& title) {
        // The menu lists the same albums as photoList, row for row, so the row index is the
        // album's index.
        picker->onTitleMenuButtonTouched();
        environment_.fastForwardBy(1);
        // Every album with the title is selected, with no break; a title that matches none selects
        // nothing and leaves the current album showing.
        for (size_t i = 0; i < picker->photoList().size(); ++i) {
            if (picker->photoList()[i]->localizedTitle() == title) {
                picker->tableViewDidSelectRowAtIndexPath(
                    *picker->menuTableView(),
                    NSIndexPath::indexPathForRowInSection(static_cast<long>(i), 0));
            }
        }
        // Two steps, 1 s and then 0.5 s, let the menu close and the new grid settle before the
        // caller reads it.
        environment_.fastForwardBy(1);
        environment_.fastForwardBy(0.5);
    }

    // Null when the grid returns no cell for the item or one of another class.
    std::shared_ptr<PhotosPickerCollectionViewCell> cellAt(long item) {
        return std::dynamic_pointer_cast<PhotosPickerCollectionViewCell>(
            picker->photosCollection()->cellForItemAtIndexPath(
                NSIndexPath::indexPathForItemInSection(item, 0)));
    }
    // The alert a tap put up, once it has come in.
    std::shared_ptr<UIAlertController> alertShown() {
        // One second lets the presentation finish; the cast yields null when nothing or something
        // other than an alert is presented.
        environment_.fastForwardBy(1);
        return std::dynamic_pointer_cast<UIAlertController>(navigation->presentedViewController());
    }

    // Sized to the default screen; the screen-size test replaces it for each screen it configures.
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    std::shared_ptr<ImagePickerViewController> picker;
    std::shared_ptr<UINavigationController> navigation;
};

TEST_F(PickerTest, LayoutOnTheDefaultScreen) {
    makeLibrary();
    open();
    auto grid = picker->photosCollection();
    // The grid starts at 64, where the navigation bar ends, and leaves 150 points under it for the
    // controls: 667 - 64 - 150 = 453.
    EXPECT_EQ(grid->frame(), CGRectMake(0, 64, 375, 453)); // y 64 to 517
    auto cell =
        grid->layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItemInSection(1, 0));
    // Four columns of 92.25 with three 2-point gaps fill 375 exactly: 4 x 92.25 + 3 x 2 = 375, so
    // item 1 starts at 92.25 + 2 = 94.25.
    EXPECT_EQ(cell->frame(), CGRectMake(94.25, 2, 92.25, 92.25));
    EXPECT_EQ(picker->countLabel()->frame(), CGRectMake(0, 522, 225, 30));
    EXPECT_EQ(picker->mixEnterBtn()->frame(), CGRectMake(275, 519, 90, 38));
    EXPECT_EQ(picker->selectedScrView()->frame(), CGRectMake(0, 557, 375, 100));
    // The counter text starts with two spaces.
    EXPECT_EQ(picker->countLabel()->text(), "  0 Photos Selected");
    EXPECT_EQ(picker->countLabel()->font()->pointSize(), 15);
    EXPECT_EQ(
        pango_font_description_get_weight(picker->countLabel()->font()->pangoFontDescription()),
        487);
    // With nothing chosen the Make button is dimmed and ignores taps.
    EXPECT_EQ(picker->mixEnterBtn()->alpha(), 0.5);
    EXPECT_FALSE(picker->mixEnterBtn()->isUserInteractionEnabled());
    EXPECT_EQ(picker->adViewBottomOffsetFromSuperViewBottom(), 150.0f);
}

// On every screen the grid starts where the navigation bar ends, its squares a quarter of
// the screen's short side.
TEST_F(PickerTest, TheGridStartsBelowTheNavigationBarOnEveryScreen) {
    makeLibrary();
    // The other tests of the program play on the default screen.
    struct DefaultScreenAfter {
        ~DefaultScreenAfter() { UIScreen::configureMainScreen(CGSizeMake(375, 667), 2); }
    } defaultScreenAfter;
    struct Case {
        CGSize screen;
        CGRect grid;
        double side;
    };
    // Side = (short side - 6) / 4: (375 - 6) / 4 = 92.25 and (768 - 6) / 4 = 190.5. Grid height =
    // screen height - 64 - 150: 453, 554 and 161.
    const Case cases[] = {
        {CGSizeMake(375, 667), CGRectMake(0, 64, 375, 453), 92.25},
        {CGSizeMake(1024, 768), CGRectMake(0, 64, 1024, 554), 190.5},
        {CGSizeMake(667, 375), CGRectMake(0, 64, 667, 161), 92.25},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.screen.width << "x" << test.screen.height);
        UIScreen::configureMainScreen(test.screen, 2);
        // The fixture's window was built for the default screen, so each case makes one the size
        // of the configured screen before open.
        window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
        open();
        const auto grid = picker->photosCollection();
        EXPECT_EQ(grid->frame(), test.grid);
        // The grid's top is checked against the bar's real bottom, not only against the number 64.
        EXPECT_EQ(CGRectGetMaxY(navigation->navigationBar()->frame()), grid->frame().origin.y);
        EXPECT_EQ(
            grid->layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItemInSection(0, 0))
                ->frame()
                .size,
            CGSizeMake(test.side, test.side));
    }
}

TEST_F(PickerTest, AlbumsInMenuOrderAndAssetsOldestFirstWithoutVideos) {
    makeLibrary();
    open();
    std::vector<std::string> titles;
    for (const auto& album : picker->photoList()) {
        titles.push_back(album->localizedTitle());
    }
    // The two library-wide collections come first, then the folder albums.
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Recently Added", "All Photos", "Holidays", "Work"}));
    showAlbum("Holidays");
    // Six photos remain once the video and the five-byte file are left out.
    ASSERT_EQ(picker->assetArray().size(), 6u); // the video and the text file left out
    // Oldest first: photo5, stamped earliest, leads and photo0 ends the list.
    EXPECT_EQ(picker->assetArray().front()->localIdentifier(), "Holidays/photo5.jpg");
    EXPECT_EQ(picker->assetArray().back()->localIdentifier(), "Holidays/photo0.jpg");
}

TEST_F(PickerTest, ChoosingUpToFivePhotos) {
    makeLibrary();
    open();
    showAlbum("Holidays");
    chooseItem(0);
    // One pick is not enough to make a collage; the button turns on at two.
    EXPECT_FALSE(picker->mixEnterBtn()->isUserInteractionEnabled());
    chooseItem(1);
    EXPECT_TRUE(picker->mixEnterBtn()->isUserInteractionEnabled());
    EXPECT_EQ(picker->mixEnterBtn()->alpha(), 1.0);
    chooseItem(2);
    EXPECT_EQ(picker->countLabel()->text(), "  3 Photos Selected");
    // Tapping an already chosen photo adds it again rather than removing it, so this makes the
    // fourth pick.
    chooseItem(2); // the same photo again is a second choice
    chooseItem(4);
    // Five is the limit; selectedAssets is held by pointer while selectedPhotos is a plain list,
    // and both grow together.
    ASSERT_EQ(picker->selectedAssets()->size(), 5u);
    EXPECT_EQ(picker->selectedPhotos().size(), 5u);
    for (const auto& photo : picker->selectedPhotos()) {
        EXPECT_TRUE(photo); // never a missing picture
    }
    // Five picks are wider than the 375-point strip: it shows its end, the fifth whole with
    // its delete badge.
    EXPECT_EQ(picker->selectedScrView()->contentOffset(), CGPointMake(146, 0));
    // Each pick adds 103 points to a 6-point base: 5 x 103 + 6 = 521, and the end offset is 521 -
    // 375 = 146.
    EXPECT_EQ(picker->selectedScrView()->contentSize(), CGSizeMake(521, 0));
    // One strip view for each pick, in pick order.
    EXPECT_EQ(picker->selectedScrView()->subviews().size(), 5u);

    // A sixth is refused with the reminder; the count stays 5.
    chooseItem(5);
    // The sixth tap brings up the reminder alert instead of a sixth pick.
    auto alert = alertShown();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Remind info");
    EXPECT_EQ(alert->message(), "You can choose 5 photos at most");
    EXPECT_EQ(picker->selectedAssets()->size(), 5u);
}

TEST_F(PickerTest, DeletingFromTheStrip) {
    makeLibrary();
    open();
    showAlbum("Holidays");
    chooseItem(0);
    chooseItem(1);
    auto strip = picker->selectedScrView();
    // Each strip view's delete button carries its index as tag, so the first view's tag is 0.
    auto first = std::dynamic_pointer_cast<PhotosSelectedView>(strip->subviews().at(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->deleteBtn()->tag(), 0);
    TouchInjector::tapAt(TouchInjector::tapPointOfView(*first->deleteBtn()));
    // 0.3 s lets the removal finish before the counts are read.
    environment_.fastForwardBy(0.3);
    ASSERT_EQ(picker->selectedAssets()->size(), 1u);
    // Item 0 was photo5 and item 1 photo4, so deleting the first pick leaves photo4.
    EXPECT_EQ(picker->selectedAssets()->front()->localIdentifier(), "Holidays/photo4.jpg");
    EXPECT_EQ(picker->mixEnterBtn()->alpha(), 0.4); // not the first 0.5
    EXPECT_FALSE(picker->mixEnterBtn()->isUserInteractionEnabled());
    // Back under two picks the button ignores taps again, and the counter follows the list.
    EXPECT_EQ(picker->countLabel()->text(), "  1 Photos Selected");
}

// A full strip scrolled to its end that loses a pick scrolls back no further than its new
// end: no blank space after the last pick.
TEST_F(PickerTest, DeletingFromAFullStripLeavesNoBlankSpace) {
    makeLibrary();
    open();
    showAlbum("Holidays");
    for (int item = 0; item < 5; ++item) {
        chooseItem(item);
    }
    auto strip = picker->selectedScrView();
    auto last = std::dynamic_pointer_cast<PhotosSelectedView>(strip->subviews().at(4));
    ASSERT_TRUE(last);
    TouchInjector::tapAt(TouchInjector::tapPointOfView(*last->deleteBtn()));
    environment_.fastForwardBy(0.5);
    ASSERT_EQ(picker->selectedAssets()->size(), 4u);
    // Four picks: 4 x 103 + 6 = 418 wide, and the offset drops to 418 - 375 = 43 so the last pick
    // stays at the right edge.
    EXPECT_EQ(strip->contentSize(), CGSizeMake(418, 0));
    EXPECT_EQ(strip->contentOffset(), CGPointMake(418 - 375, 0));
}

// Each delete badge stands out of its thumbnail's top right corner; a strip scrolled to its
// end shows the last one whole, a margin inside the screen's edge, as the first has one
// before it.
TEST_F(PickerTest, AFullStripShowsItsLastDeleteBadgeWhole) {
    makeLibrary();
    open();
    showAlbum("Holidays");
    for (int item = 0; item < 5; ++item) {
        chooseItem(item);
    }
    environment_.fastForwardBy(0.5);
    auto strip = picker->selectedScrView();
    auto last = std::dynamic_pointer_cast<PhotosSelectedView>(strip->subviews().at(4));
    ASSERT_TRUE(last);
    // The badge rectangle in window coordinates, to compare with the screen's bounds.
    const CGRect badge = last->deleteBtn()->convertRectToView(last->deleteBtn()->bounds(), nullptr);
    const CGRect screen = window->bounds();
    EXPECT_TRUE(CGRectContainsRect(screen, badge))
        << badge.origin.x << "+" << badge.size.width << " in " << screen.size.width;
    // Three points are left between the badge's right edge and the screen's.
    EXPECT_EQ(CGRectGetMaxX(screen) - CGRectGetMaxX(badge), 3);
}

// The chosen photos keep their ticks through album switches, in every album that holds
// them, and a photo deleted from the strip loses its tick.
TEST_F(PickerTest, TicksFollowTheChosenPhotosInEveryAlbum) {
    makeLibrary();
    open();
    // Collects the identifiers of every item whose cell exists and shows its tick, sorted so the
    // order of cells does not matter.
    const auto ticked = [&] {
        std::vector<std::string> chosen;
        for (long item = 0; item < long(picker->assetArray().size()); ++item) {
            auto cell = cellAt(item);
            // cellAt may return null; such items count as not ticked.
            if (cell && !cell->selectedImageView()->isHidden()) {
                chosen.push_back(picker->assetArray()[size_t(item)]->localIdentifier());
            }
        }
        std::sort(chosen.begin(), chosen.end());
        return chosen;
    };
    using Names = std::vector<std::string>;
    showAlbum("Holidays");
    chooseItem(0);
    chooseItem(2);
    // Items 0 and 2 of Holidays are photo5 and photo3.
    EXPECT_EQ(ticked(), (Names{"Holidays/photo3.jpg", "Holidays/photo5.jpg"}));
    showAlbum("Work");
    EXPECT_EQ(picker->selectedAssets()->size(), 2u);
    // Switching albums keeps the two picks but shows no tick in an album that holds neither.
    EXPECT_EQ(ticked(), Names{});
    chooseItem(0);
    EXPECT_EQ(ticked(), Names{"Work/plan.jpg"});
    EXPECT_EQ(picker->selectedAssets()->size(), 3u);
    showAlbum("Holidays");
    // Back in Holidays the earlier ticks are drawn again from the kept picks.
    EXPECT_EQ(ticked(), (Names{"Holidays/photo3.jpg", "Holidays/photo5.jpg"}));
    showAlbum("All Photos");
    // All Photos holds every chosen photo, so all three show their ticks.
    EXPECT_EQ(ticked(), (Names{"Holidays/photo3.jpg", "Holidays/photo5.jpg", "Work/plan.jpg"}));

    auto first =
        std::dynamic_pointer_cast<PhotosSelectedView>(picker->selectedScrView()->subviews().at(0));
    ASSERT_TRUE(first);
    TouchInjector::tapAt(TouchInjector::tapPointOfView(*first->deleteBtn()));
    environment_.fastForwardBy(0.5);
    // Only the deleted photo loses its tick; the other two stay.
    EXPECT_EQ(ticked(), (Names{"Holidays/photo3.jpg", "Work/plan.jpg"}));
}

TEST_F(PickerTest, MakeOpensTheEditorOfTheKindWithTheSharedList) {
    makeLibrary();
    // open runs for each style, so each pass starts with a new picker and no picks.
    for (int style : {0, 1}) {
        open(style);
        showAlbum("Holidays");
        chooseItem(0);
        chooseItem(1);
        // Two picks have enabled Make; tapping it pushes the editor onto the navigation stack.
        TouchInjector::tapAt(TouchInjector::tapPointOfView(*picker->mixEnterBtn()));
        environment_.fastForwardBy(1);
        if (style == 0) {
            auto editor = std::dynamic_pointer_cast<MixPhotosEditViewController>(
                navigation->topViewController());
            ASSERT_TRUE(editor);
            EXPECT_EQ(editor->selectedAssets(), picker->selectedAssets()); // shared, not copied
        } else {
            EXPECT_TRUE(std::dynamic_pointer_cast<DavuVovEditViewController>(
                navigation->topViewController()));
        }
    }
}

// An ad controller with an interstitial always ready; it counts presentations.
class ReadyAdvertiser : public CVAdvertiseController {
public:
    // Every controller passed to showInterstitial, in call order.
    std::vector<std::shared_ptr<UIViewController>> shownFrom;
    // Always reports an interstitial as loaded, so only the flag decides whether one is shown.
    bool showInterstitialLoadingState() override { return true; }
    void showInterstitial(const std::shared_ptr<UIViewController>& controller) override {
        shownFrom.push_back(controller);
    }
};

TEST_F(PickerTest, TheFullScreenAdFlagAsksForOneInterstitialAndIsCleared) {
    auto advertiser = std::make_shared<ReadyAdvertiser>();
    // The picker reaches the ad controller through this shared instance.
    CVAdvertiseController::installShareInstance(advertiser);
    open();
    EXPECT_TRUE(advertiser->shownFrom.empty()); // no flag, no interstitial
    NSUserDefaults::standardUserDefaults()->setBoolForKey(true, kShouldShowFullScreenAdKey);
    // Hiding and showing the picker again drives its appearance callbacks with the flag now set.
    picker->beginAppearanceTransition(false, false);
    picker->endAppearanceTransition();
    picker->beginAppearanceTransition(true, false);
    picker->endAppearanceTransition();
    // Exactly one interstitial, presented from the picker itself.
    ASSERT_EQ(advertiser->shownFrom.size(), 1u);
    EXPECT_EQ(advertiser->shownFrom[0], picker);
    // The picker clears the flag once it has asked for the interstitial.
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey(kShouldShowFullScreenAdKey));
    // Later tests run without this ad controller.
    CVAdvertiseController::installShareInstance(nullptr);
}

TEST_F(PickerTest, AChoiceBeforeItsThumbnailArrivedNeverKeepsAMissingPicture) {
    makeLibrary();
    // Stamped earliest of all, so it is item 0 of Holidays.
    libraryFile("Holidays/broken.jpg", [] {
        // Its header is whole (it is listed); its picture data stops halfway.
        auto bytes = photoJpeg(400, 300, 0, "2026:01:01 09:00:00");
        // Keeping two thirds leaves the header readable but the picture data unfinished.
        bytes.resize(bytes.size() * 2 / 3);
        return bytes;
    }());
    PHPhotoLibrary::reloadLibrary();
    open();
    // The same steps as showAlbum, spelled out here.
    picker->onTitleMenuButtonTouched();
    environment_.fastForwardBy(1);
    for (size_t i = 0; i < picker->photoList().size(); ++i) {
        if (picker->photoList()[i]->localizedTitle() == "Holidays") {
            picker->tableViewDidSelectRowAtIndexPath(
                *picker->menuTableView(), NSIndexPath::indexPathForRowInSection(long(i), 0));
        }
    }
    environment_.fastForwardBy(1);
    environment_.fastForwardBy(0.5);
    // The grid's cells have asked for their thumbnails; none has been decoded yet.
    long broken = -1;
    for (size_t i = 0; i < picker->assetArray().size(); ++i) {
        if (picker->assetArray()[i]->localIdentifier() == "Holidays/broken.jpg") {
            broken = static_cast<long>(i);
        }
    }
    ASSERT_GE(broken, 0);
    // Any item other than the broken one serves as the good photo.
    long good = broken == 0 ? 1 : 0;
    // Unlike chooseItem this does not run the queues after the tap, so thumbnail decoding is still
    // pending when the tap is handled.
    auto tapCell = [&](long item) {
        auto frame = picker->photosCollection()
                         ->layoutAttributesForItemAtIndexPath(
                             NSIndexPath::indexPathForItemInSection(item, 0))
                         ->frame();
        TouchInjector::tapAt(picker->photosCollection()->convertPointToView(
            CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)), nullptr));
    };
    // Chosen while its thumbnail is still pending, the good photo still gives a picture that is
    // not null.
    tapCell(good); // a good photo, its thumbnail still pending
    ASSERT_EQ(picker->selectedPhotos().size(), 1u);
    EXPECT_TRUE(picker->selectedPhotos()[0]);
    // The broken photo adds nothing, so the counter stays at one.
    tapCell(broken); // the broken one: refused, nothing added
    EXPECT_EQ(picker->selectedAssets()->size(), 1u);
    EXPECT_EQ(picker->countLabel()->text(), "  1 Photos Selected");
}

TEST_F(PickerTest, PhotosOfAnyShapeFillTheirSquaresCutNotStretched) {
    // A 4:1 photo and a 1:4 photo, alone in the Shapes album.
    libraryFile("Shapes/wide.jpg", photoJpeg(400, 100, 0, "2026:01:01 10:00:00"));
    libraryFile("Shapes/tall.jpg", photoJpeg(100, 400, 0, "2026:01:02 10:00:00"));
    PHPhotoLibrary::reloadLibrary();
    open();
    showAlbum("Shapes");
    ASSERT_EQ(picker->assetArray().size(), 2u);
    chooseItem(0);
    chooseItem(1);
    for (long item : {0, 1}) {
        SCOPED_TRACE(item);
        auto cell = cellAt(item);
        ASSERT_TRUE(cell);
        // Aspect fill with clipping crops the photo to the square instead of stretching it.
        EXPECT_EQ(cell->imageView()->contentMode(), UIViewContentMode::ScaleAspectFill);
        EXPECT_TRUE(cell->imageView()->clipsToBounds());
        auto image = cell->imageView()->image();
        ASSERT_TRUE(image);
        // The middle of the photo, at the cell's pixel size: square, as the cell.
        EXPECT_EQ(image->cgImage()->width(), image->cgImage()->height());

        // Strip views follow pick order, so view 0 holds item 0 and view 1 holds item 1.
        auto strip = std::dynamic_pointer_cast<PhotosSelectedView>(
            picker->selectedScrView()->subviews().at(size_t(item)));
        ASSERT_TRUE(strip);
        EXPECT_EQ(strip->imageView()->contentMode(), UIViewContentMode::ScaleAspectFill);
        EXPECT_TRUE(strip->imageView()->clipsToBounds());
    }
}

TEST_F(PickerTest, AnEmptyGridSaysWhy) {
    // A folder outside the fixture's library, for library paths that cannot hold photos.
    TempFolder elsewhere;
    // A plain file, used as a library path in the second case.
    const std::string file = elsewhere.write("library.jpg", "a file");
    const struct {
        std::string library; // empty: the test's library, with an empty album
        std::string said;
    } cases[] = {
        {elsewhere.file("gone"),
         "The photo library folder " + elsewhere.file("gone") + " does not exist."},
        {file, "The photo library " + file + " is a file, not a folder."},
        {"", "No photos in this album."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        // The last case makes an empty folder album in the fixture's own library and points the
        // library back at it.
        if (c.library.empty()) {
            std::filesystem::create_directories(library_.file("Empty"));
            PHPhotoLibrary::configure(library_.path(), PHAccessAnswer::Granted);
        } else {
            PHPhotoLibrary::configure(c.library, PHAccessAnswer::Granted);
        }
        // Each case opens a new picker against the library just configured.
        open();
        ASSERT_TRUE(picker->emptyLabel());
        EXPECT_FALSE(picker->emptyLabel()->isHidden());
        EXPECT_EQ(picker->emptyLabel()->text(), c.said);
        // The label sits on the picker's own view.
        EXPECT_EQ(picker->emptyLabel()->superview(), picker->view());
    }
    // Photos hide it again.
    libraryFile("Empty/photo.jpg", photoJpeg(40, 30));
    // The library is again the fixture's own after the last case, so the new file in Empty is
    // found on reload.
    PHPhotoLibrary::reloadLibrary();
    open();
    showAlbum("Empty");
    ASSERT_EQ(picker->assetArray().size(), 1u);
    EXPECT_TRUE(picker->emptyLabel()->isHidden());
}

TEST_F(PickerTest, APhotoThatCannotBeReadShowsABrokenCellAndSaysSoWhenTapped) {
    makeLibrary();
    // Its header claims 10000 x 10000 pixels; the file holds a few hundred bytes.
    libraryFile("Holidays/huge.jpg",
                jpegWithSize(photoJpeg(40, 30, 0, "2026:01:01 09:00:00"), 10000, 10000));
    PHPhotoLibrary::reloadLibrary();
    open();
    showAlbum("Holidays");
    // Stamped earliest, so it is item 0.
    ASSERT_EQ(picker->assetArray().front()->localIdentifier(), "Holidays/huge.jpg");
    auto cell = cellAt(0);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->isBroken());
    EXPECT_FALSE(cell->brokenLabel()->isHidden());
    EXPECT_FALSE(cell->imageView()->image());
    EXPECT_FALSE(cell->brokenReason().empty());

    chooseItem(0);
    auto alert = alertShown();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "This photo cannot be opened");
    // The alert repeats the reason the cell recorded.
    EXPECT_EQ(alert->message(), cell->brokenReason());
    // A photo that cannot be read is never added, and the counter stays at zero.
    EXPECT_TRUE(picker->selectedAssets()->empty());
    EXPECT_EQ(picker->countLabel()->text(), "  0 Photos Selected");

    // A cell given a good photo again shows no sign.
    cell->displayCellForAsset(picker->assetArray().at(1));
    EXPECT_FALSE(cell->isBroken());
}

TEST_F(PickerTest, APhotoBeyondTheDecodersLimitIsInTheAlbumAsOneThatCannotBeOpened) {
    makeLibrary();
    // 30000 x 20000 is 600 million pixels, more than the decoders take.
    libraryFile("Holidays/panorama.jpg",
                jpegWithSize(photoJpeg(40, 30, 0, "2026:01:01 09:00:00"), 30000, 20000));
    PHPhotoLibrary::reloadLibrary();
    open();
    showAlbum("Holidays");
    ASSERT_EQ(picker->assetArray().front()->localIdentifier(), "Holidays/panorama.jpg");
    // The asset still reports the width in its header even though no decoder takes the picture.
    EXPECT_EQ(picker->assetArray().front()->pixelWidth(), 30000u);
    auto cell = cellAt(0);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->isBroken());
    EXPECT_FALSE(cell->brokenLabel()->isHidden());
    // The reason names the size as the cause.
    EXPECT_NE(cell->brokenReason().find("too large"), std::string::npos) << cell->brokenReason();
}

TEST(PickerCounter, AMissingTranslationShowsSafeText) {
    // A temporary home for this test.
    TestHome home;
    EXPECT_EQ(ImagePickerViewController::counterText(3), "  3 Photos Selected");
    NSBundle::setMainBundlePath(home.path()); // a bundle without string tables
    // Without string tables the counter falls back to the same text as with them.
    EXPECT_EQ(ImagePickerViewController::counterText(2), "  2 Photos Selected");
}
} // namespace
