/*
 * Tests of the photo-collage editor screen: the fixture writes numbered JPEGs of distinct widths
 * into a photo library, pushes a MixPhotosEditViewController holding them onto a navigation
 * controller in a 375 by 667 window, and lets the loads finish or leaves them pending. Each test
 * then drives the editor by calling its style-selection delegate method directly, firing slider
 * value-changed events, switching modes with changeActionView, injecting touches or rotating the
 * shared application. It checks frames, transforms, layer radii, rendered pixels, presented alerts
 * and the saved picture. Because each photo's width is unique, a cell's image width shows which
 * photo it holds, and swaps and reordering can be traced through that width.
 */
#include "app/MixPhotosEditView.h"
#include "app/MixPhotosEditViewController.h"
#include "app/MixStyleCollectionViewCell.h"
#include "app/MixTemplateLayout.h"
#include "app/categories/UIColor+Hex.h"
#include "app/widgets/OVProgressHUD.h"
#include "harness/TouchGesture.h"
#include "harness/TouchInjector.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSIndexPath.h"
#include "platform/graphics/CGImage.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/AlertPanelView.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/app/ShownTips.h"

#include <gtest/gtest.h>
#include <pango/pango.h>

namespace {
// Fixture shared by every test below; open must be called before any helper, since the helpers all
// read the editor it creates.
class TemplateEditorTest : public PhotoLibraryTest {
protected:
    // The application outlives the test: leave it upright.
    void TearDown() override {
        // The rotation state lives on the process-wide UIApplication, so a test that ends turned
        // would otherwise start the next test in landscape.
        UIApplication::sharedApplication()->rotateToInterfaceOrientation(
            UIInterfaceOrientation::Portrait);
    }
    // `count` photos of distinct sizes, so each cell's photo can be told apart; the names
    // in `unreadable` hold no picture.
    // With `load` false the photos' loads are left waiting.
    void open(int count, const std::vector<std::string>& unreadable = {}, bool load = true) {
        // The list is handed to the editor as a shared pointer, so the editor and this function
        // refer to the same assets.
        auto assets = std::make_shared<MixPhotosEditViewController::AssetList>();
        for (int i = 0; i < count; ++i) {
            std::string name = "photo" + std::to_string(i) + ".jpg";
            // A name listed in `unreadable` still gets a file in the library, but its content is
            // the two bytes below, which are not a JPEG, so only decoding fails.
            bool broken = std::find(unreadable.begin(), unreadable.end(), name) != unreadable.end();
            // Photo i is (40 + 10 i) by 30 pixels times photoSizeFactor: photo0 is 40 by 30,
            // photo1 50 by 30 and photo2 60 by 30 at the default factor of 1.
            std::string path = libraryFile(
                name, broken ? std::vector<uint8_t>{'n', 'o'}
                             : photoJpeg((40 + 10 * i) * photoSizeFactor, 30 * photoSizeFactor));
            assets->push_back(PHAsset::assetWithFileLocalIdentifier(path, name));
        }
        // The library is reloaded after every file is written, so the assets created above resolve
        // to files that exist.
        PHPhotoLibrary::reloadLibrary();
        editor = MixPhotosEditViewController::init();
        // The assets are set before the push, so the editor already has its photos when its view
        // is loaded and laid out.
        editor->setSelectedAssets(assets);
        // A plain root controller sits under the editor, so popping the editor has somewhere to
        // return to; the too-few-photos test depends on this.
        navigation = UINavigationController::initWithRootViewController(UIViewController::init());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        navigation->pushViewControllerAnimated(editor, false);
        // With load false nothing here runs pending work, so the photos arrive only when a test
        // calls runUntilIdle, possibly after a rotation or mode change.
        if (load) {
            environment_.runUntilIdle();
            // The extra half second of simulated time follows the idle run, so timed work
            // scheduled once the photos land also gets to run before the test checks the screen.
            environment_.fastForwardBy(0.5);
        }
    }
    // Returns the style strip's cell at `row` of section 0, or null when the strip is gone or the
    // cell is not a MixStyleCollectionViewCell.
    std::shared_ptr<MixStyleCollectionViewCell> styleTile(long row) const {
        // Layout is forced first because cellForItemAtIndexPath gives only cells that are
        // currently laid out.
        editor->mixStyleCollection()->layoutIfNeeded();
        return std::dynamic_pointer_cast<MixStyleCollectionViewCell>(
            editor->mixStyleCollection()->cellForItemAtIndexPath(
                NSIndexPath::indexPathForItemInSection(row, 0)));
    }
    // Calls the selection delegate method directly instead of tapping, so the strip does not have
    // to be on screen or scrolled to the row.
    void chooseStyleRow(long row) {
        editor->collectionViewDidSelectItemAtIndexPath(
            *editor->mixStyleCollection(), NSIndexPath::indexPathForItemInSection(row, 0));
    }
    // Gathers the sliders among the direct subviews of boottomEditView in subview order; the tests
    // rely on that order being corner radius, cell scale, border.
    std::vector<std::shared_ptr<UISlider>> sliders() const {
        std::vector<std::shared_ptr<UISlider>> found;
        for (const auto& view : editor->boottomEditView()->subviews()) {
            if (auto slider = std::dynamic_pointer_cast<UISlider>(view)) {
                found.push_back(slider);
            }
        }
        return found;
    }
    // A point inside cell `index`'s outline, in window coordinates.
    CGPoint insideCell(size_t index) const {
        // at() throws on an index past the cells, so a missing cell fails the test instead of
        // reading out of range.
        const auto& cell = editor->editViewArr().at(index);
        CGRect bounds = cell->bounds();
        CGPoint centre = CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds));
        // Checks that the centre of the cell's bounds falls inside realCellArea, so a cell whose
        // outline misses its own centre is reported instead of silently receiving a touch meant
        // for a neighbour.
        EXPECT_TRUE(cell->realCellArea()->containsPoint(centre));
        // A nullptr target view converts into the window's coordinates, which is what the touch
        // injector expects.
        return cell->convertPointToView(centre, nullptr);
    }
    double photoWidth(size_t cell) const {
        // The width of the image a cell shows; photos differ in width, so this identifies which
        // photo is in the cell.
        return editor->editViewArr().at(cell)->imageview()->image()->size().width;
    }
    // The part of its photo cell `index` shows, in shares of the photo's width and height.
    CGRect shownPart(size_t index) const {
        const auto& cell = editor->editViewArr().at(index);
        const auto photo = cell->imageview();
        // The cell's bounds are converted into the image view's space, giving the visible window
        // onto the photo in the photo's own points.
        const CGRect shown = cell->convertRectToView(cell->bounds(), photo.get());
        const CGSize size = photo->bounds().size;
        // Dividing by the image view's size makes the result independent of zoom and cell size: an
        // image view 200 wide showing x 50 to 150 gives origin 0.25 and width 0.5.
        return CGRectMake(shown.origin.x / size.width, shown.origin.y / size.height,
                          shown.size.width / size.width, shown.size.height / size.height);
    }
    // Counts positions whose pixel values differ; a size mismatch is reported as a failure, and
    // the loops cover only the overlapping region so mismatched images are never read out of
    // range.
    static size_t differingPixels(const UIImage& before, const UIImage& after) {
        const CGImage &was = *before.cgImage(), &is = *after.cgImage();
        EXPECT_EQ(is.width(), was.width());
        EXPECT_EQ(is.height(), was.height());
        size_t differing = 0;
        for (size_t y = 0; y < std::min(is.height(), was.height()); ++y) {
            for (size_t x = 0; x < std::min(is.width(), was.width()); ++x) {
                differing += is.pixelAt(x, y) != was.pixelAt(x, y);
            }
        }
        return differing;
    }

    // How much larger than 40 + 10 i by 30 pixels the photos `open` makes are.
    size_t photoSizeFactor = 1;
    // 375 by 667 points: with a 64-point bar on top and 150 points of controls below, the collage
    // area is 453 points tall.
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    std::shared_ptr<MixPhotosEditViewController> editor;
    std::shared_ptr<UINavigationController> navigation;
};

TEST_F(TemplateEditorTest, PhotosLoadIntoStyleOneAndTheStripMarksRowZero) {
    open(2);
    // 64 + 453 = 517, where the 100-point style strip starts; the mode buttons fill 617 to 647,
    // and the labels below them end at 667.
    EXPECT_EQ(editor->backgrandView()->frame(), CGRectMake(0, 64, 375, 453));
    EXPECT_EQ(editor->contentView()->frame(), CGRectMake(0, 0, 375, 453));
    EXPECT_EQ(editor->mixStyleCollection()->frame(), CGRectMake(0, 517, 375, 100));
    EXPECT_EQ(editor->boardBtn()->frame(), CGRectMake(0, 617, 125, 30));
    EXPECT_EQ(editor->backImageBtn()->frame(), CGRectMake(250, 617, 125, 30));
    EXPECT_EQ(editor->selectedPhotos().size(), 2u);
    EXPECT_EQ(editor->editViewArr().size(), 2u);
    // The editor numbers styles from 1 while the strip numbers rows from 0, so style 1 is row 0;
    // the other tests show the same offset of one.
    EXPECT_EQ(editor->selectStoryBoardStyleIndex(), 1);
    EXPECT_EQ(MixPhotosEditViewController::currentStyleNumber(), 1);
    EXPECT_FALSE(editor->loadingDataActivity()->superview()) << "the overlay went away";
    EXPECT_EQ(editor->mixStyleCollection()->numberOfItemsInSection(0), 6);
    EXPECT_FALSE(styleTile(0)->selectedImageView()->isHidden());
    EXPECT_TRUE(styleTile(3)->selectedImageView()->isHidden());
    // The bar's title: a touch heavier than regular (which DejaVu draws with its book face),
    // white.
    const auto& title = navigation->navigationBar()->titleTextAttributes();
    ASSERT_TRUE(title.font);
    EXPECT_EQ(title.font->pointSize(), 18);
    // The weight is compared as a raw Pango weight number instead of by name, since the exact face
    // the font maps to decides the test.
    EXPECT_EQ(pango_font_description_get_weight(title.font->pangoFontDescription()), 443);
    EXPECT_TRUE(CGColorEqualToColor(title.foregroundColor->cgColor(), CGColorMake(1, 1, 1, 1)));
}

// The mode labels stand at the screen's foot: each one's line fits its frame, and no ink
// of theirs (the descender of "Background"'s g) reaches the screen's last point, upright
// or turned.
TEST_F(TemplateEditorTest, TheModeLabelsKeepTheirDescendersInsideTheScreen) {
    open(2);
    for (auto orientation :
         {UIInterfaceOrientation::Portrait, UIInterfaceOrientation::LandscapeLeft}) {
        // The window is laid out after each turn, so frames and the snapshot reflect the new
        // orientation.
        UIApplication::sharedApplication()->rotateToInterfaceOrientation(orientation);
        window->layoutIfNeeded();
        std::vector<std::shared_ptr<UILabel>> labels;
        for (const auto& view : editor->view()->subviews()) {
            if (auto label = std::dynamic_pointer_cast<UILabel>(view)) {
                labels.push_back(label);
            }
        }
        // Exactly three labels are expected among the editor view's direct subviews, one under
        // each mode button.
        ASSERT_EQ(labels.size(), 3u);
        // The snapshot is at scale 2, so every point is two pixel rows and columns; frame
        // coordinates are doubled below to find pixels.
        const auto shot = ViewRenderer::snapshotWindow(*window, 2);
        const auto& image = *shot->cgImage();
        for (const auto& label : labels) {
            SCOPED_TRACE(label->text());
            const CGRect frame = label->convertRectToView(label->bounds(), nullptr);
            EXPECT_LE(label->font()->lineHeight(), frame.size.height);
            EXPECT_EQ(CGRectGetMaxY(frame), window->bounds().size.height);
            // The screen's grey under white text: a light pixel is the text's.
            size_t lowestInk = 0;
            // Scans from the label's top to the image's bottom, beyond the label's frame, so ink
            // spilling below the frame is still caught.
            for (auto y = size_t(2 * frame.origin.y); y < image.height(); ++y) {
                for (auto x = size_t(2 * frame.origin.x); x < size_t(2 * CGRectGetMaxX(frame));
                     ++x) {
                    // Bits 8 to 15 of the pixel are read as one channel; above 0xa0 counts as
                    // light, which only white text produces on the grey screen.
                    if ((image.pixelAt(x, y) >> 8 & 0xff) > 0xa0) {
                        lowestInk = y;
                    }
                }
            }
            // The last point of the screen is its last two pixel rows; with 667 points the image
            // has 1334 rows and ink must stop above row 1332.
            EXPECT_LT(lowestInk, image.height() - 2) << "the ink's lowest pixel row";
        }
    }
}

TEST_F(TemplateEditorTest, ChoosingAStyleRebuildsTheCellsAndUndoesSwapsAndBorder) {
    open(3);
    // Row 2 is style 3, and the static selectedStyleRow and currentStyleNumber record the choice
    // alongside the instance's index.
    chooseStyleRow(2);
    EXPECT_EQ(editor->selectStoryBoardStyleIndex(), 3);
    EXPECT_EQ(MixPhotosEditViewController::selectedStyleRow(), 2);
    EXPECT_EQ(MixPhotosEditViewController::currentStyleNumber(), 3);
    EXPECT_FALSE(styleTile(2)->selectedImageView()->isHidden());
    EXPECT_TRUE(styleTile(0)->selectedImageView()->isHidden());
    ASSERT_EQ(editor->editViewArr().size(), 3u);

    // Swap two photos and shrink the collage; choosing the same style again undoes both.
    auto first = editor->editViewArr()[0]->imageview()->image();
    // The swap is simulated by handing cell 0 cell 1's image; the border is simulated by scaling
    // the content view, which is how the border slider acts.
    editor->editViewArr()[0]->imageview()->setImage(editor->editViewArr()[1]->imageview()->image());
    editor->contentView()->setTransform(CGAffineTransformMakeScale(0.5, 0.5));
    // Choosing the row already chosen is not ignored: the cells are rebuilt from the selected
    // photos in order and the content transform is reset.
    chooseStyleRow(2);
    EXPECT_EQ(editor->editViewArr().size(), 3u);
    // Three cells and three subviews means the old cells were removed from the content view, not
    // left under the new ones.
    EXPECT_EQ(editor->contentView()->subviews().size(), 3u) << "the old cells are gone";
    EXPECT_EQ(editor->editViewArr()[0]->imageview()->image(), first);
    EXPECT_EQ(editor->contentView()->transform(), CGAffineTransformIdentity);
}

TEST_F(TemplateEditorTest, SlidersShapeTheCellsAndTheCollageAndShowTheValuesInForce) {
    open(2);
    // Switching to Effect replaces the style strip with the slider panel; the strip pointer is
    // cleared, not just hidden.
    editor->changeActionView(*editor->effectBtn());
    EXPECT_FALSE(editor->mixStyleCollection());
    ASSERT_TRUE(editor->boottomEditView());
    auto rows = sliders();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], editor->borderSlider());

    // Each value is set and then the value-changed event is sent by hand, because setValue alone
    // triggers no action.
    rows[0]->setValue(30);
    rows[0]->sendActionsForControlEvents(UIControlEventValueChanged);
    rows[1]->setValue(0.5f);
    rows[1]->sendActionsForControlEvents(UIControlEventValueChanged);
    rows[2]->setValue(0.1f);
    rows[2]->sendActionsForControlEvents(UIControlEventValueChanged);
    for (const auto& cell : editor->editViewArr()) {
        EXPECT_EQ(cell->layer()->cornerRadius(), 30);
        // The second slider scales each cell about its centre, while the third scales the whole
        // content view, which is what gives the border.
        EXPECT_EQ(cell->transform(), CGAffineTransformMakeScale(0.5f, 0.5f));
    }
    EXPECT_EQ(editor->contentView()->transform(), CGAffineTransformMakeScale(0.1f, 0.1f));

    // Away and back: a new panel showing the values the collage has.
    auto firstPanel = editor->boottomEditView();
    // Going through the Background panel and back builds a fresh Effect panel; the values it shows
    // come from the collage, not from the discarded sliders.
    editor->changeActionView(*editor->backImageBtn());
    auto colourPanel = editor->boottomEditView();
    editor->changeActionView(*editor->effectBtn());
    EXPECT_FALSE(firstPanel->superview());
    EXPECT_FALSE(colourPanel->superview()) << "one panel at a time";
    rows = sliders();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->value(), 30);
    EXPECT_EQ(rows[1]->value(), 0.5f);
    EXPECT_EQ(rows[2]->value(), 0.1f);
    EXPECT_EQ(editor->editViewArr()[0]->layer()->cornerRadius(), 30);
    EXPECT_EQ(editor->contentView()->transform(), CGAffineTransformMakeScale(0.1f, 0.1f));

    // Format brings the strip back and drops the slider panel entirely.
    editor->changeActionView(*editor->boardBtn());
    EXPECT_TRUE(editor->mixStyleCollection());
    EXPECT_FALSE(editor->boottomEditView());

    // A style starts afresh, and the panel says so.
    chooseStyleRow(1);
    editor->changeActionView(*editor->effectBtn());
    rows = sliders();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->value(), 0);
    EXPECT_EQ(rows[1]->value(), 1);
    EXPECT_EQ(rows[2]->value(), 1);
    for (const auto& cell : editor->editViewArr()) {
        EXPECT_EQ(cell->layer()->cornerRadius(), 0);
        EXPECT_EQ(cell->transform(), CGAffineTransformIdentity);
    }
}

// The mode buttons go by the names written under them, so a scenario taps them by name.
TEST_F(TemplateEditorTest, TheModeButtonsAreFoundByTheirNames) {
    open(2);
    window->layoutIfNeeded();
    const std::pair<const char*, std::shared_ptr<UIButton>> modes[] = {
        {"Effect", editor->effectBtn()},
        {"Background", editor->backImageBtn()},
        {"Format", editor->boardBtn()},
    };
    // Each button is found by its label text, tapped at its tap point, and must show the strip
    // only for Format and the panel for the other two.
    for (const auto& [name, button] : modes) {
        SCOPED_TRACE(name);
        auto found = TouchInjector::viewsWithLabel(window, name);
        // Exactly one match per label, so a scenario tapping by name can never hit the wrong view.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found.front(), button);
        TouchInjector::tapAt(TouchInjector::tapPointOfView(*found.front()));
        EXPECT_EQ(editor->mixStyleCollection() != nullptr, button == editor->boardBtn());
        EXPECT_EQ(editor->boottomEditView() != nullptr, button != editor->boardBtn());
    }
}

TEST_F(TemplateEditorTest, ColourAndPatternButtonsPaintTheBackground) {
    open(2);
    editor->changeActionView(*editor->backImageBtn());
    ASSERT_TRUE(editor->boottomEditView());
    ASSERT_FALSE(editor->colorArr().empty());
    auto rows = editor->boottomEditView()->subviews();
    // The background panel has two rows: one button per entry of colorArr, then 45 pattern tiles.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->subviews().size(), editor->colorArr().size());
    EXPECT_EQ(rows[1]->subviews().size(), 45u);

    auto colorButton = std::static_pointer_cast<UIButton>(rows[0]->subviews()[1]);
    TouchInjector::tapAt(TouchInjector::tapPointOfView(*colorButton));
    // Colours are compared by description, so the background must equal the colour parsed from the
    // same hex string, not merely a similar one.
    EXPECT_EQ(editor->backgrandView()->backgroundColor()->description(),
              Hex::colorWithHexString(editor->colorArr()[1])->description());

    auto patternButton = std::static_pointer_cast<UIButton>(rows[1]->subviews()[0]);
    TouchInjector::tapAt(TouchInjector::tapPointOfView(*patternButton));
    // A pattern tile paints the background with a pattern colour, so a non-null patternImage is
    // enough to tell it from a flat colour.
    EXPECT_TRUE(editor->backgrandView()->backgroundColor()->patternImage().get());
}

TEST_F(TemplateEditorTest, ALongPressDragSwapsPhotosOnlyWhenDroppedOnAnotherCell) {
    open(2);
    ASSERT_EQ(editor->editViewArr().size(), 2u);
    const double first = photoWidth(0), second = photoWidth(1);
    // The two photos must differ in width, otherwise a swap could not be seen.
    ASSERT_NE(first, second);

    // Dropped on the pressed cell: nothing changes, and the drag leaves no trace.
    ASSERT_TRUE(
        TouchInjector::perform(TouchGesture::pressAndDrag(insideCell(0), insideCell(0), 0.6, 0.1)));
    EXPECT_EQ(photoWidth(0), first);
    EXPECT_EQ(photoWidth(1), second);
    // After each drop the floating copy must be gone and the source photo back to full opacity,
    // whatever the outcome.
    EXPECT_FALSE(editor->tempImageView());
    EXPECT_EQ(editor->editViewArr()[0]->imageview()->alpha(), 1.0);

    // Dropped on the other cell: the two photos change places.
    ASSERT_TRUE(
        TouchInjector::perform(TouchGesture::pressAndDrag(insideCell(0), insideCell(1), 0.6, 0.3)));
    EXPECT_EQ(photoWidth(0), second);
    EXPECT_EQ(photoWidth(1), first);
    EXPECT_FALSE(editor->tempImageView());
    EXPECT_EQ(editor->editViewArr()[0]->imageview()->alpha(), 1.0);

    // Dropped outside every cell: no swap, and the floating copy does not stay behind.
    CGPoint outside = editor->view()->convertPointToView(CGPointMake(10, 30), nullptr);
    ASSERT_TRUE(
        TouchInjector::perform(TouchGesture::pressAndDrag(insideCell(1), outside, 0.6, 0.3)));
    // No swap, so cell 1 still holds the photo it got from the previous swap.
    EXPECT_EQ(photoWidth(1), first);
    EXPECT_FALSE(editor->tempImageView());
    EXPECT_EQ(editor->editViewArr()[1]->imageview()->alpha(), 1.0);
}

TEST_F(TemplateEditorTest, RotationLaysTheCellsOutInTheNewAreaAndKeepsTheBorderScale) {
    open(2);
    // Row 1, style 2, is chosen before turning, so the test can check that the layout rebuilt
    // after the turn uses the same style.
    chooseStyleRow(1);
    const auto spanned = [&] {
        // Starting from CGRectNull makes the first union return the first cell's frame, so spanned
        // gives the bounding box of all cells.
        CGRect covered = CGRectNull;
        for (const auto& cell : editor->editViewArr()) {
            covered = CGRectUnion(covered, cell->frame());
        }
        return covered.size;
    };
    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::LandscapeLeft);
    // Turned, the collage keeps its upright shape and stays between the navigation bar
    // (64 points with the status bar) and the bottom controls (150), centred there.
    CGRect turned = editor->backgrandView()->frame();
    EXPECT_NEAR(turned.size.width / turned.size.height, 375.0 / 453.0, 1e-9);
    EXPECT_NEAR(turned.origin.y, 64, 1e-9);
    EXPECT_NEAR(CGRectGetMaxY(turned), 375 - 150, 1e-9);
    EXPECT_NEAR(CGRectGetMidX(turned), 667 / 2.0, 1e-9);
    CGSize area = editor->contentView()->bounds().size;
    EXPECT_EQ(area, turned.size);
    ASSERT_EQ(editor->editViewArr().size(), 2u);
    EXPECT_EQ(editor->contentView()->subviews().size(), 2u);
    EXPECT_EQ(editor->selectStoryBoardStyleIndex(), 2) << "the current style again";
    // The cells are laid out anew for the smaller area and together still span it, to within a
    // point.
    EXPECT_NEAR(spanned().width, area.width, 1);
    EXPECT_NEAR(spanned().height, area.height, 1);

    // Under a border scale the area still fills the background, centred, the cells fill
    // the area's own size, and the scale stays.
    editor->contentView()->setTransform(CGAffineTransformMakeScale(0.5, 0.5));
    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::Portrait);
    EXPECT_EQ(editor->backgrandView()->frame(), CGRectMake(0, 64, 375, 453));
    CGSize background = editor->backgrandView()->bounds().size;
    // The content view's bounds, not its frame, match the background, because its frame is shrunk
    // by the scale transform.
    EXPECT_EQ(editor->contentView()->bounds().size, background);
    EXPECT_EQ(editor->contentView()->center(),
              CGPointMake(background.width / 2, background.height / 2));
    EXPECT_NEAR(spanned().width, background.width, 1);
    EXPECT_NEAR(spanned().height, background.height, 1);
    EXPECT_EQ(editor->contentView()->transform(), CGAffineTransformMakeScale(0.5, 0.5));
}

// What the user made survives a turn and back: the swapped photos, the corner radius, the
// separation and the border, in the cells, in the slider panel and in the saved picture.
TEST_F(TemplateEditorTest, ATurnKeepsTheSwapsAndTheLookTheUserSet) {
    open(3);
    const double first = photoWidth(0), second = photoWidth(1), third = photoWidth(2);
    ASSERT_TRUE(
        TouchInjector::perform(TouchGesture::pressAndDrag(insideCell(0), insideCell(1), 0.6, 0.3)));
    ASSERT_EQ(photoWidth(0), second);
    editor->changeActionView(*editor->effectBtn());
    auto rows = sliders();
    ASSERT_EQ(rows.size(), 3u);
    // Corner radius 30, cell scale 0.8, border scale 0.9, applied to the three sliders in panel
    // order.
    const float set[] = {30, 0.8f, 0.9f};
    for (size_t i = 0; i < 3; ++i) {
        rows[i]->setValue(set[i]);
        rows[i]->sendActionsForControlEvents(UIControlEventValueChanged);
    }
    // The picture saved before the turn is the reference; after the round trip it must match pixel
    // for pixel.
    const auto before = editor->saveAndGetMixdImage();

    // Each check runs both turned and upright again, so the values survive the first relayout as
    // well as the second.
    for (auto orientation :
         {UIInterfaceOrientation::LandscapeLeft, UIInterfaceOrientation::Portrait}) {
        UIApplication::sharedApplication()->rotateToInterfaceOrientation(orientation);
        ASSERT_EQ(editor->editViewArr().size(), 3u);
        EXPECT_EQ(photoWidth(0), second);
        EXPECT_EQ(photoWidth(1), first);
        EXPECT_EQ(photoWidth(2), third);
        for (const auto& cell : editor->editViewArr()) {
            EXPECT_EQ(cell->layer()->cornerRadius(), 30);
            EXPECT_EQ(cell->transform(), CGAffineTransformMakeScale(0.8f, 0.8f));
        }
        EXPECT_EQ(editor->contentView()->transform(), CGAffineTransformMakeScale(0.9f, 0.9f));
    }
    // The panel built after the turn shows the values in force.
    editor->changeActionView(*editor->backImageBtn());
    editor->changeActionView(*editor->effectBtn());
    rows = sliders();
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i]->value(), set[i]) << i;
    }
    // Upright again, the picture saved is the one made before the turn.
    EXPECT_EQ(differingPixels(*before, *editor->saveAndGetMixdImage()), 0u);
}

// The zoom and the pan the user gave a photo in its cell survive a turn and back: the
// turned cell, of the same shape but smaller, shows the same part of the photo at the
// same zoom over its smallest, and the picture saved upright again is the one before.
TEST_F(TemplateEditorTest, ATurnKeepsEachPhotosZoomAndPanInItsCell) {
    open(3);
    // Two double taps zoom the first photo in, a drag across its cell pans it; the second
    // photo is left as it came.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(TouchInjector::doubleTapAt(insideCell(0)));
        environment_.fastForwardBy(0.5);
    }
    const CGPoint from = insideCell(0);
    ASSERT_TRUE(TouchInjector::perform(
        TouchGesture::drag(from, CGPointMake(from.x + 40, from.y + 30), 0.3)));
    environment_.fastForwardBy(1);
    const auto zoomed = editor->editViewArr()[0]->contentView();
    // The zoom is measured against the minimum zoom, because a smaller turned cell has a different
    // minimum but should keep the same ratio over it.
    const double zoom = zoomed->zoomScale() / zoomed->minimumZoomScale();
    ASSERT_GT(zoom, 1.4);
    // Cell 1 is recorded too, so an unzoomed photo is also checked to show the same part after the
    // turn.
    const CGRect first = shownPart(0), second = shownPart(1);
    // A nonzero origin proves the drag panned the photo away from its top-left corner, so keeping
    // the pan is really tested.
    ASSERT_GT(first.origin.x, 0.01) << "the drag moved the photo";
    ASSERT_GT(first.origin.y, 0.01);
    const auto before = editor->saveAndGetMixdImage();

    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::LandscapeLeft);
    environment_.fastForwardBy(1);
    ASSERT_EQ(editor->editViewArr().size(), 3u);
    const auto turned = editor->editViewArr()[0]->contentView();
    // The ratio is compared to 1e-9, so the relayout must restore the zoom exactly, not
    // approximately.
    EXPECT_NEAR(turned->zoomScale() / turned->minimumZoomScale(), zoom, 1e-9);
    for (const auto& [index, part] : {std::pair{size_t{0}, first}, std::pair{size_t{1}, second}}) {
        SCOPED_TRACE(index);
        const CGRect shown = shownPart(index);
        // Shares of the photo are compared, not points, because the turned cell is smaller and
        // shows the same part at fewer points.
        EXPECT_NEAR(shown.origin.x, part.origin.x, 1e-6);
        EXPECT_NEAR(shown.origin.y, part.origin.y, 1e-6);
        EXPECT_NEAR(shown.size.width, part.size.width, 1e-6);
        EXPECT_NEAR(shown.size.height, part.size.height, 1e-6);
    }

    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::Portrait);
    environment_.fastForwardBy(1);
    // Upright again, the saved picture must equal the one saved before turning, so zoom and pan
    // came back exactly.
    EXPECT_EQ(differingPixels(*before, *editor->saveAndGetMixdImage()), 0u);
}

TEST_F(TemplateEditorTest, PhotosKeepTheOrderTheyWereChosenIn) {
    open(3);
    ASSERT_EQ(editor->editViewArr().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Photo i is 40 + 10 i pixels wide before it is fitted to the screen.
        auto photo = editor->selectedPhotos()[i]->size();
        // The ratios are 40/30, 50/30 and 60/30 for photos 0 to 2; 0.02 allows for rounding when
        // the photos are fitted to the screen.
        EXPECT_NEAR(photo.width / photo.height, (40.0 + 10.0 * double(i)) / 30.0, 0.02);
    }
}

TEST_F(TemplateEditorTest, AnUnreadablePhotoIsLeftOutInsteadOfKeepingTheOverlay) {
    // Only the middle photo is unreadable, so the two that load are photo0 and photo2.
    open(3, {"photo1.jpg"});
    ASSERT_EQ(editor->selectedPhotos().size(), 2u);
    auto last = editor->selectedPhotos()[1]->size();
    // Photo2 is 60 by 30, ratio 2, now at index 1 because the unreadable photo was dropped.
    EXPECT_NEAR(last.width / last.height, 60.0 / 30.0, 0.02) << "the third photo moved up";
    EXPECT_FALSE(editor->loadingDataActivity()->superview());
    EXPECT_EQ(editor->editViewArr().size(), 2u) << "laid out as a two-photo collage";
    // The alert is presented by the navigation controller, not the editor, and still appears
    // although the collage was laid out.
    auto alert =
        std::dynamic_pointer_cast<UIAlertController>(navigation->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Some photos could not be read");
}

TEST_F(TemplateEditorTest, WithTooFewReadablePhotosTheScreenSaysSoAndGoesBack) {
    // Two of two unreadable, and one of two, both leave fewer readable photos than a collage
    // needs.
    const std::vector<std::vector<std::string>> cases = {{"photo0.jpg", "photo1.jpg"},
                                                         {"photo1.jpg"}};
    for (const auto& unreadable : cases) {
        SCOPED_TRACE(unreadable.size());
        // open replaces the editor and navigation controller, so each case starts on a fresh
        // screen.
        open(2, unreadable);
        EXPECT_TRUE(editor->editViewArr().empty());
        EXPECT_FALSE(editor->loadingDataActivity()->superview());
        auto alert =
            std::dynamic_pointer_cast<UIAlertController>(navigation->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), "Too few photos could be read for a collage");
        // The right bar button, the share action, stays disabled because there is nothing to
        // share.
        EXPECT_FALSE(editor->navigationItem()->rightBarButtonItem()->isEnabled())
            << "no collage to share";
        auto panel = std::dynamic_pointer_cast<AlertPanelView>(alert->view());
        ASSERT_TRUE(panel);
        // buttonRectForTitle gives the OK button's rect in the panel's coordinates, or nothing if
        // the panel has no such button.
        auto ok = panel->buttonRectForTitle("OK");
        ASSERT_TRUE(ok);
        TouchInjector::tapAt(panel->convertPointToView(
            CGPointMake(CGRectGetMidX(*ok), CGRectGetMidY(*ok)), nullptr));
        environment_.fastForwardBy(1);
        // After OK and a second of animation the editor is no longer on top, so the screen went
        // back.
        EXPECT_NE(navigation->topViewController(), editor);
    }
}

TEST_F(TemplateEditorTest, ATurnBeforeThePhotosArriveLeavesThemToFillTheTurnedArea) {
    // Loads are left pending, so the turn happens while the editor has no cells yet.
    open(2, {}, false);
    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::LandscapeLeft);
    environment_.runUntilIdle();
    ASSERT_EQ(editor->editViewArr().size(), 2u);
    CGRect covered =
        CGRectUnion(editor->editViewArr()[0]->frame(), editor->editViewArr()[1]->frame());
    EXPECT_NEAR(covered.size.width, editor->backgrandView()->frame().size.width, 1);
    EXPECT_LT(covered.size.width, 667) << "the turned collage keeps its upright shape";
    // No log line may mention a photo that cannot be read: the turn must not make the pending
    // loads look like failures.
    for (const auto& line : log_) {
        EXPECT_EQ(line.find("cannot be read"), std::string::npos) << line;
    }
}

TEST_F(TemplateEditorTest, ADragWhoseCellsWereRebuiltSwapsNothing) {
    open(2);
    const double first = photoWidth(0), second = photoWidth(1);
    bool lifted = false;
    // performAsync starts the gesture and returns, calling the lambda when the finger lifts, so
    // the test can act mid-drag.
    ASSERT_TRUE(TouchInjector::performAsync(
        TouchGesture::pressAndDrag(insideCell(0), insideCell(1), 0.6, 0.4),
        [&lifted] { lifted = true; }));
    // At 0.7 seconds the press has turned into a drag, which the floating copy confirms.
    environment_.fastForwardBy(0.7);
    ASSERT_TRUE(editor->tempImageView()) << "the drag is under way";
    // Choosing a style mid-drag rebuilds the cells, so the drop lands on cells the drag did not
    // start from and must swap nothing.
    chooseStyleRow(0);
    environment_.fastForwardBy(1);
    // lifted proves the gesture ended before the checks, so the unchanged widths are the result of
    // the drop.
    ASSERT_TRUE(lifted);
    EXPECT_EQ(photoWidth(0), first);
    EXPECT_EQ(photoWidth(1), second);
    EXPECT_FALSE(editor->tempImageView());
}

TEST_F(TemplateEditorTest, TheFinishedPictureIsTheOpaqueBackgroundAtScreenScale) {
    open(2);
    // A clear background would give a transparent picture if alpha were kept; the format check
    // shows it is not.
    editor->backgrandView()->setBackgroundColor(UIColor::clearColor());
    auto picture = editor->saveAndGetMixdImage();
    ASSERT_TRUE(picture);
    // The size is the background's 375 by 453 points, while the pixel format has no alpha channel.
    EXPECT_EQ(picture->size(), CGSizeMake(375, 453));
    EXPECT_EQ(picture->cgImage()->format(), CGImagePixelFormat::RGB24);
}

TEST_F(TemplateEditorTest, ChangingModeBeforeThePhotosArriveStillLaysThemOut) {
    open(2, {}, false);
    // The mode changes before the photos arrive, so the layout must not depend on the style strip
    // being on screen.
    editor->changeActionView(*editor->effectBtn());
    environment_.runUntilIdle();
    EXPECT_EQ(editor->editViewArr().size(), 2u);
    editor->changeActionView(*editor->boardBtn());
    // Back on Format, the rebuilt strip marks row 0, the style the late layout used.
    EXPECT_FALSE(styleTile(0)->selectedImageView()->isHidden());
}

TEST_F(TemplateEditorTest, TheCollageIsOfferedOnlyOnceItsPhotosAreLaidOut) {
    open(2, {}, false);
    window->layoutIfNeeded();
    // Before the photos arrive no view is labelled Share, so the share action is not offered.
    EXPECT_TRUE(TouchInjector::viewsWithLabel(window, "Share").empty())
        << "Share waits for the photos";
    // Asked all the same, the editor has only its bare background: it says so, and
    // offers nothing to save.
    EventLog::clear();
    editor->shareMixPhoto();
    // Called anyway, shareMixPhoto presents nothing and shows one tip instead.
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    EXPECT_EQ(shownTips(), std::vector<std::string>{"There is no picture yet"});

    // The photos arrive and the tip goes.
    environment_.runUntilIdle();
    // Three seconds of simulated time after the photos arrive is enough for the tip to go and
    // Share to appear.
    environment_.fastForwardBy(3);
    auto share = TouchInjector::viewsWithLabel(window, "Share");
    ASSERT_EQ(share.size(), 1u);
    TouchInjector::tapAt(TouchInjector::tapPointOfView(*share.front()));
    environment_.fastForwardBy(1);
    auto sheet =
        std::dynamic_pointer_cast<UIAlertController>(navigation->presentedViewController());
    ASSERT_TRUE(sheet);
    // Sharing a laid-out collage presents an action sheet, not an alert.
    EXPECT_EQ(sheet->preferredStyle(), UIAlertControllerStyle::ActionSheet);
}

TEST_F(TemplateEditorTest, PhotosHaveAPixelForEveryScreenPixelOfTheirCells) {
    // Photos far larger than the screen: what matters is how much of them is decoded.
    photoSizeFactor = 40;
    open(5);
    const double scale = UIScreen::mainScreen()->scale();
    // Every style in turn, because each style gives cells different sizes and so needs different
    // decode sizes.
    for (long row = 0; row < MixTemplateLayout::kStyleCount; ++row) {
        SCOPED_TRACE(row);
        chooseStyleRow(row);
        ASSERT_EQ(editor->editViewArr().size(), 5u);
        for (const auto& cell : editor->editViewArr()) {
            // A photo covering its cell with as many pixels across and down as the cell has
            // on the screen is shown without being enlarged.
            const auto photo = cell->imageview()->image()->cgImage();
            const CGSize area = cell->frame().size;
            // The + 1 allows a pixel of rounding; a cell 187.5 points wide at scale 2 needs at
            // least 374 pixels of photo.
            EXPECT_GE(double(photo->width()) + 1, area.width * scale);
            EXPECT_GE(double(photo->height()) + 1, area.height * scale);
        }
    }
}

TEST_F(TemplateEditorTest, TheColourRowIsFilledUprightAndTurned) {
    open(2);
    for (auto orientation :
         {UIInterfaceOrientation::Portrait, UIInterfaceOrientation::LandscapeLeft}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        // The Background panel is chosen again after each turn, so the colour row is measured as
        // built for that orientation.
        UIApplication::sharedApplication()->rotateToInterfaceOrientation(orientation);
        // The panel is built for the screen as it is when it is chosen.
        editor->changeActionView(*editor->backImageBtn());
        window->layoutIfNeeded();
        auto colourRow =
            std::dynamic_pointer_cast<UIScrollView>(editor->boottomEditView()->subviews().front());
        ASSERT_TRUE(colourRow);
        // The row spans the screen's current width, 375 upright or 667 turned.
        EXPECT_EQ(colourRow->frame().size.width, UIScreen::mainScreen()->bounds().size.width);
        CGRect tiles = CGRectNull;
        for (const auto& tile : colourRow->subviews()) {
            tiles = CGRectUnion(tiles, tile->frame());
        }
        EXPECT_EQ(tiles.origin.x, 0);
        // The tiles start at 0 and reach at least the row's right edge, so no gap shows beside the
        // colours.
        EXPECT_GE(CGRectGetMaxX(tiles), colourRow->frame().size.width)
            << "no empty stretch beside the colours";
        // Were the tiles to end early, the screen's grey would show, not the panel's black.
        EXPECT_TRUE(colourRow->backgroundColor()->isEqual(*editor->view()->backgroundColor()));
    }
}
} // namespace
