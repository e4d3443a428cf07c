/*
 * Tests the free-collage editor screen: the pure card-layout function, the screen built from
 * photo-library assets, how unreadable photos are handled, the background chooser, the pictures
 * made for sharing and editing, and the routes back. FreeCollageTest::open writes JPEG fixtures
 * into the test photo library, creates the editor with those assets, and pushes it onto a
 * navigation controller in a new window sized to the main screen. It then runs tasks until idle
 * and a further half second, so loading has finished before any test checks. The helpers tap views
 * found by their label using injected touches, find the alert presented on the navigation
 * controller, and open the background chooser.
 */
#include "app/BackImageChooseViewController.h"
#include "app/DavuVovEditViewController.h"
#include "app/FreeEditMixView.h"
#include "app/RZCommonConfig.h"
#include "app/categories/UIColor+Hex.h"
#include "app/widgets/OVProgressHUD.h"
#include "editor/_PEImageEditorViewController.h"
#include "harness/TouchInjector.h"
#include "platform/dispatch/GlobalThreadPool.h"
#include "platform/foundation/NSIndexPath.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/CGImage.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/uikit/AlertPanelView.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/PhotoFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
class FreeCollageTest : public PhotoLibraryTest {
protected:
    // Brings back the 375 x 667 screen at scale 2, since one test makes the screen 724 points
    // high.
    void TearDown() override { UIScreen::configureMainScreen(CGSizeMake(375, 667), 2); }

    // Photos of distinct shapes, (40 + 10 i) x 30 pixels times `factor` (photo0.jpg is
    // `firstFactor` times as large again); the names in `unreadable` hold no picture.
    void open(int count, const std::vector<std::string>& unreadable = {}, size_t firstFactor = 1) {
        auto assets = std::make_shared<DavuVovEditViewController::AssetList>();
        for (int i = 0; i < count; ++i) {
            const std::string name = "photo" + std::to_string(i) + ".jpg";
            // A broken photo's file holds two bytes and no image.
            const bool broken =
                std::find(unreadable.begin(), unreadable.end(), name) != unreadable.end();
            // Only photo0 takes firstFactor. For example, 60 makes it 2400 x 1800 pixels while
            // photo1 stays 50 x 30.
            const size_t factor = i == 0 ? firstFactor : 1;
            const std::string path =
                libraryFile(name, broken ? std::vector<uint8_t>{'n', 'o'}
                                         : photoJpeg((40 + 10 * i) * factor, 30 * factor));
            // The assets keep the photo0, photo1, … order, and the tests expect selectedPhotos to
            // follow it.
            assets->push_back(PHAsset::assetWithFileLocalIdentifier(path, name));
        }
        // The library is reloaded so that it sees the files just written before the editor asks
        // for them.
        PHPhotoLibrary::reloadLibrary();
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        window = UIWindow::initWithFrame(CGRectMake(0, 0, screen.width, screen.height));
        editor = DavuVovEditViewController::init();
        editor->setSelectedAssets(assets);
        navigation = UINavigationController::initWithRootViewController(UIViewController::init());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        navigation->pushViewControllerAnimated(editor, false);
        environment_.runUntilIdle();
        // runUntilIdle finishes the queued loading work; the extra half second lets timed work,
        // such as the loading overlay's removal, complete.
        environment_.fastForwardBy(0.5);
    }
    double aspect(size_t photo) const {
        const CGSize size = editor->selectedPhotos().at(photo)->size();
        // The ratio is compared rather than pixel size, so a photo decoded at a different
        // resolution still matches.
        return size.width / size.height;
    }
    std::shared_ptr<UIAlertController> alert() const {
        return std::dynamic_pointer_cast<UIAlertController>(navigation->presentedViewController());
    }
    void tapLabelled(const std::string& label) {
        auto views = TouchInjector::viewsWithLabel(window, label);
        // An ASSERT inside a void helper only leaves the helper, so the caller carries on after a
        // failure.
        ASSERT_EQ(views.size(), 1u) << label;
        TouchInjector::tapAt(TouchInjector::tapPointOfView(*views.front()));
        environment_.fastForwardBy(1);
    }
    std::shared_ptr<BackImageChooseViewController> openChooser() {
        tapLabelled("Background");
        auto chooser = std::dynamic_pointer_cast<BackImageChooseViewController>(
            navigation->topViewController());
        EXPECT_TRUE(chooser);
        if (chooser) {
            // valueDelegate is weak, so it is locked and its raw pointer compared with the editor
            // seen as a PassValueDelegate.
            EXPECT_EQ(chooser->valueDelegate().lock().get(),
                      static_cast<PassValueDelegate*>(editor.get()));
        }
        return chooser;
    }

    // A real tap on the chooser's colour tile `tag`.
    void tapTile(BackImageChooseViewController& chooser, long tag) {
        // Colour tiles are UIButton subviews of colorScrView, picked out by their tag.
        for (const auto& view : chooser.colorScrView()->subviews()) {
            auto tile = std::dynamic_pointer_cast<UIButton>(view);
            if (tile && tile->tag() == tag) {
                TouchInjector::tapAt(TouchInjector::tapPointOfView(*tile));
                environment_.fastForwardBy(1);
                return;
            }
        }
        // FAIL here only ends the helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
        // the test.
        FAIL() << "no tile " << tag;
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<DavuVovEditViewController> editor;
    std::shared_ptr<UINavigationController> navigation;
};

// Cards are inset 30 points and at most 295 wide on a 355 canvas, with 44 points as the smallest
// side. In the first case each step is 560 / 3 + 10 ≈ 196.67. The 400 x 300 photo becomes 295 x
// 221.25, and the 300 x 600 one becomes 295 x 590.
TEST(FreeCollageCards, StackDownTheCanvasAtEvenStepsKeepingEachPhotosShape) {
    struct Case {
        CGSize canvas;
        std::vector<CGSize> photos;
        std::vector<CGRect> frames;
    };
    // (600 - 40) / 3, the part of the step that is not fixed. It is not exact, so the frames are
    // compared within a tolerance.
    const double third = 560.0 / 3;
    const Case cases[] = {
        // 600 points high: steps of (600 - 40) / 3 + 10.
        {CGSizeMake(355, 600),
         {CGSizeMake(400, 300), CGSizeMake(300, 600), CGSizeMake(590, 295)},
         {CGRectMake(30, 30, 295, 221.25), CGRectMake(30, 30 + third + 10, 295, 590),
          CGRectMake(30, 30 + 2 * (third + 10), 295, 147.5)}},
        {CGSizeMake(355, 543), {CGSizeMake(100, 100)}, {CGRectMake(30, 30, 295, 295)}},
        {CGSizeMake(355, 543), {}, {}},
        // A photo without width gets a square card rather than a division by zero, a
        // fingertip wide at least.
        {CGSizeMake(100, 200), {CGSizeMake(0, 50)}, {CGRectMake(30, 30, 44, 44)}},
        // A panorama would be a line too thin to grab: its card is a fingertip high and
        // stops at the canvas's width; a tall strip on a narrow canvas likewise.
        {CGSizeMake(355, 543), {CGSizeMake(20000, 100)}, {CGRectMake(30, 30, 295, 44)}},
        {CGSizeMake(90, 543), {CGSizeMake(100, 400)}, {CGRectMake(30, 30, 44, 176)}},
        {CGSizeMake(90, 100), {CGSizeMake(1, 400)}, {CGRectMake(30, 30, 44, 44)}},
        // A tall photo's card shrinks to the canvas's height, keeping its shape; a tall
        // panorama's then grows to a fingertip wide and stops at the canvas less its
        // insets, as the wide one does.
        {CGSizeMake(355, 543), {CGSizeMake(300, 1000)}, {CGRectMake(30, 30, 162.9, 543)}},
        {CGSizeMake(355, 543), {CGSizeMake(100, 20000)}, {CGRectMake(30, 30, 44, 483)}},
    };
    // Several cases have one photo, so the trace gives the photo count, not which case failed.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.photos.size());
        const auto frames =
            DavuVovEditViewController::cardFramesForCanvasSizePhotoSizes(test.canvas, test.photos);
        ASSERT_EQ(frames.size(), test.frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_NEAR(frames[i].origin.x, test.frames[i].origin.x, 1e-9);
            EXPECT_NEAR(frames[i].origin.y, test.frames[i].origin.y, 1e-9);
            EXPECT_NEAR(frames[i].size.width, test.frames[i].size.width, 1e-9);
            EXPECT_NEAR(frames[i].size.height, test.frames[i].size.height, 1e-9);
        }
    }
}

// The screen is 724 high. The canvas starts at 74 and the bottom bar takes 50, so 724 - 74 - 50 =
// 600 points of canvas.
TEST_F(FreeCollageTest, ThreePhotosLieAsCardsOnAWhiteCanvasAboveTheBottomBar) {
    // A screen whose canvas is 600 points high.
    UIScreen::configureMainScreen(CGSizeMake(375, 724), 2);
    // Non-default chooser choices are stored first, so the reset to "0" and "nothing" checked at
    // the end is shown to come from opening the screen.
    NSUserDefaults::standardUserDefaults()->setObjectForKey("5", kBackGrandSelectedKey);
    NSUserDefaults::standardUserDefaults()->setObjectForKey("3", kBackImageSelectedKey);
    open(3);
    EXPECT_EQ(editor->title(), "DavuVov");
    EXPECT_TRUE(editor->view()->backgroundColor()->isEqual(*Hex::colorWithHexString("b5b5b5")));
    EXPECT_EQ(editor->bottomEditView()->frame(), CGRectMake(0, 674, 375, 50));
    const auto buttons = editor->bottomEditView()->subviews();
    ASSERT_EQ(buttons.size(), 3u);
    // Three bar buttons of 355 / 3 each, starting at 5 with 5-point gaps. The last one ends at 5 +
    // 3 × 118.33 + 10 = 370, leaving 5 points on the right.
    const double b = 355.0 / 3;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(buttons[i]->frame().origin.x, 5 + (b + 5) * double(i), 1e-9);
        EXPECT_NEAR(buttons[i]->frame().size.width, b, 1e-9);
    }

    const auto canvas = editor->contentsView();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->frame(), CGRectMake(10, 74, 355, 600));
    EXPECT_TRUE(canvas->clipsToBounds());
    EXPECT_TRUE(canvas->backgroundColor()->isEqual(*UIColor::whiteColor()));
    ASSERT_EQ(editor->editViewArr().size(), 3u);
    // These are the same tops as the first case of the layout test.
    const double tops[] = {30, 30 + 560.0 / 3 + 10, 30 + 2 * (560.0 / 3 + 10)};
    for (size_t i = 0; i < 3; ++i) {
        const auto& card = editor->editViewArr()[i];
        EXPECT_EQ(card->superview(), canvas);
        EXPECT_EQ(canvas->subviews()[i], card) << "later cards lie above earlier ones";
        EXPECT_NEAR(card->frame().origin.y, tops[i], 1e-6);
        EXPECT_EQ(card->frame().size.width, 295);
        // Each card is 295 wide, so its height is 295 divided by the photo's aspect ratio.
        EXPECT_NEAR(card->frame().size.height, 295 / aspect(i), 1e-6);
        EXPECT_EQ(card->showImageView()->image(), editor->selectedPhotos()[i]);
    }
    EXPECT_FALSE(editor->loadingDataActivity()->superview()) << "the overlay went away";
    EXPECT_TRUE(editor->navigationItem()->rightBarButtonItem()->isEnabled());
    EXPECT_FALSE(alert());
    // The chooser starts each visit at the first colour and no picture.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey(kBackGrandSelectedKey), "0");
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey(kBackImageSelectedKey),
              "nothing");
}

TEST_F(FreeCollageTest, PhotosKeepTheirAssetsOrderWhateverOrderTheyLoadIn) {
    // On threads, the first photo (by far the largest) is likely to be read last.
    GlobalThreadPool::shared().setManualStepping(false);
    open(3, {}, 60);
    GlobalThreadPool::shared().setManualStepping(true);
    ASSERT_EQ(editor->selectedPhotos().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The expected ratios are 40/30, 50/30 and 60/30, in asset order, whichever photo finished
        // loading first.
        EXPECT_NEAR(aspect(i), (40.0 + 10.0 * double(i)) / 30.0, 0.02) << i;
    }
}

TEST_F(FreeCollageTest, AnUnreadablePhotoIsLeftOutAndTheUserTold) {
    open(3, {"photo1.jpg"});
    ASSERT_EQ(editor->selectedPhotos().size(), 2u);
    // With photo1 left out, index 1 holds photo2, whose 60 x 30 shape gives a ratio of 2.
    EXPECT_NEAR(aspect(1), 60.0 / 30.0, 0.02) << "the third photo moved up";
    EXPECT_EQ(editor->editViewArr().size(), 2u);
    EXPECT_FALSE(editor->loadingDataActivity()->superview());
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), "Some photos could not be read");
    EXPECT_TRUE(editor->navigationItem()->rightBarButtonItem()->isEnabled());
}

TEST_F(FreeCollageTest, WithNoReadablePhotoTheScreenSaysSoAndGoesBack) {
    open(2, {"photo0.jpg", "photo1.jpg"});
    EXPECT_FALSE(editor->contentsView());
    EXPECT_FALSE(editor->loadingDataActivity()->superview());
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), "Too few photos could be read for a collage");
    // The right bar button is disabled when no photo could be read.
    EXPECT_FALSE(editor->navigationItem()->rightBarButtonItem()->isEnabled());
    auto panel = std::dynamic_pointer_cast<AlertPanelView>(alert()->view());
    ASSERT_TRUE(panel);
    auto ok = panel->buttonRectForTitle("OK");
    ASSERT_TRUE(ok);
    // The centre of the panel's OK button, converted to window coordinates (a null view means the
    // window), receives a real tap.
    TouchInjector::tapAt(
        panel->convertPointToView(CGPointMake(CGRectGetMidX(*ok), CGRectGetMidY(*ok)), nullptr));
    environment_.fastForwardBy(1);
    EXPECT_NE(navigation->topViewController(), editor);
}

TEST_F(FreeCollageTest, TheChoosersColourClearsAPictureAndAPictureKeepsTheColour) {
    open(2);
    auto chooser = openChooser();
    ASSERT_TRUE(chooser);
    // Index 1 of colorArr is the colour of the tile tagged 1.
    const std::string firstColour = chooser->colorArr()[1];
    ASSERT_NO_FATAL_FAILURE(tapTile(*chooser, 1));
    EXPECT_EQ(navigation->topViewController(), editor) << "the chooser went back";
    const auto canvas = editor->contentsView();
    EXPECT_TRUE(canvas->backgroundColor()->isEqual(*Hex::colorWithHexString(firstColour)));

    chooser = openChooser();
    ASSERT_TRUE(chooser);
    // The chooser's selection method is called directly. Item 2 is expected to give the picture
    // FreeImageBackground3.jpg.
    chooser->collectionViewDidSelectItemAtIndexPath(*chooser->backImageCollection(),
                                                    NSIndexPath::indexPathForItemInSection(2, 0));
    environment_.fastForwardBy(1);
    EXPECT_EQ(canvas->image(), UIImage::imageNamed("FreeImageBackground3.jpg"));
    EXPECT_TRUE(canvas->image());
    EXPECT_TRUE(canvas->backgroundColor()->isEqual(*Hex::colorWithHexString(firstColour)))
        << "the colour stays beneath the picture";

    chooser = openChooser();
    ASSERT_TRUE(chooser);
    ASSERT_NO_FATAL_FAILURE(tapTile(*chooser, 2));
    EXPECT_FALSE(canvas->image()) << "a colour clears the picture";
    EXPECT_TRUE(
        canvas->backgroundColor()->isEqual(*Hex::colorWithHexString(chooser->colorArr()[2])));
}

TEST_F(FreeCollageTest, TheSharedPictureIsTheCanvasAtOnePixelAPointWithTransparency) {
    open(2);
    // The shared picture matches the canvas in points at scale 1 and keeps an alpha channel.
    auto picture = editor->saveAndGetMixdImage();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), editor->contentsView()->frame().size);
    EXPECT_EQ(picture->scale(), 1.0);
    EXPECT_EQ(picture->cgImage()->format(), CGImagePixelFormat::ARGB32Premultiplied);
    tapLabelled("Share");
    auto sheet = alert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->preferredStyle(), UIAlertControllerStyle::ActionSheet);
}
TEST_F(FreeCollageTest, EditOpensTheImageEditorOnTheCanvasAsItLooksNow) {
    open(2);
    // A red background makes pixel (1, 1) a known value, because it lies inside the 30-point inset
    // with no card over it.
    editor->passSelectedColor("ff0000");
    const auto& card = editor->editViewArr()[0];
    // The card is moved 40 points before Edit is tapped, so the editor's picture must show the
    // canvas as it is now and not as it was laid out.
    card->setCenter(CGPointMake(card->center().x + 40, card->center().y));
    tapLabelled("Edit");
    // Presented through the navigation controller the screen lies in.
    auto imageEditor = std::dynamic_pointer_cast<_PEImageEditorViewController>(
        navigation->presentedViewController());
    ASSERT_TRUE(imageEditor);
    EXPECT_EQ(imageEditor->delegate().get(), static_cast<PEImageEditorDelegate*>(editor.get()));
    // The canvas at the screen's scale, opaque, as it was when Edit was tapped.
    const auto picture = imageEditor->originalImage();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), editor->contentsView()->frame().size);
    EXPECT_EQ(picture->scale(), UIScreen::mainScreen()->scale());
    const auto rendered = editor->getImageFromMixdView();
    EXPECT_EQ(rendered->cgImage()->format(), CGImagePixelFormat::RGB24);
    EXPECT_EQ(picture->cgImage()->pixelAt(1, 1), 0xffff0000u);
    // The picture handed to the editor has the same pixels as a fresh render of the canvas.
    EXPECT_EQ(pixelsOf(*picture->cgImage()), pixelsOf(*rendered->cgImage()));

    // Cancel closes the editor, and the canvas is as it was.
    tapLabelled("Cancel");
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(editor->editViewArr().size(), 2u);
}
TEST_F(FreeCollageTest, BackAndAddOrDeleteReturnToThePhotoChoice) {
    // Each pass calls open again, which builds a new window, editor and navigation controller.
    // Both labels return to the placeholder controller beneath the editor.
    for (const char* label : {"Back", "Add or Delete"}) {
        SCOPED_TRACE(label);
        open(2);
        const auto below = navigation->viewControllers().front();
        tapLabelled(label);
        EXPECT_EQ(navigation->topViewController(), below);
    }
}
} // namespace
