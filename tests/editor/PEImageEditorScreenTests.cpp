/*
 * Drives the image editor screen the way a user would and checks what lands on screen. Numbered
 * scripted tools log their setup, cleanup and execute calls into the shared toolLog and park each
 * OK completion in pendingAnswer, so a test decides when, from which thread and how often a tool
 * answers. The fixture presents the editor in a 320 x 568 window, taps labels and menu items
 * through the touch injector, and reads back frames, bars, images and delegate calls. Time moves
 * only through environment_ calls, so each flight, sheet or save step is inspected between
 * fastForwardBy steps. The globals are reset in both the fixture's constructor and its destructor.
 */
#include "app/output/MixImageOutput.h"
#include "app/widgets/OVProgressHUD.h"
#include "editor/PEImageEditor.h"
#include "editor/PEImageEditorTransitionDelegate.h"
#include "editor/PEImageToolBase.h"
#include "editor/PEImageToolInfo.h"
#include "editor/PEToolbarMenuItem.h"
#include "editor/_PEImageEditorViewController.h"
#include "harness/TouchInjector.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/PhotoFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace {
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// How many of the numbered test tools the menus list (the first n); none outside these
// tests, so that no other test of the program sees them.
int availableTestTools = 0;
// What the test tools did, in order: "setup 1", "cleanup 1", "execute 1".
std::vector<std::string> toolLog;
// The answer of the last OK, kept for the test to give (or never give).
PEImageToolBase::Completion pendingAnswer;

// A tool that shows a preview in the screen's image view and lets the test answer its OK.
class ScriptedTool : public PEImageToolBase {
    NS_OBJECT(ScriptedTool)
public:
    // Shared by every scripted tool and cleared by the fixture; when set, setup puts it in the
    // editor's image view, so a test can tell the tool's preview from the original picture.
    static inline std::shared_ptr<UIImage> preview;

    // Numbered n: docked n, titled "Tool n", listed while n <= availableTestTools.
    class ClassMethods : public PEImageToolBase::ClassMethods {
    public:
        // One number drives three things: the docked number, the title suffix and the availability
        // threshold.
        explicit ClassMethods(int number) : number_(number) {}
        std::optional<std::string> defaultIconImagePath(const Class&) const override {
            return std::nullopt;
        }
        // Returns the tool's number as the docked number; the menus these tests check list Tool 1,
        // Tool 2 and Tool 3 in that order.
        double defaultDockedNumber(const Class&) const override { return number_; }
        std::string defaultTitle(const Class&) const override {
            return "Tool " + std::to_string(number_);
        }
        // Read against the global each time it is asked. With availableTestTools at 3, tools 1 to
        // 3 are available and tools 4 to 8 are not.
        bool isAvailable(const Class&) const override { return number_ <= availableTestTools; }

    private:
        int number_;
    };

    // Logs the title, for example "setup Tool 1". The image view is replaced only when a preview
    // is set, so a tool opened without one leaves the original picture showing.
    void setup() override {
        toolLog.push_back("setup " + toolInfo()->title());
        if (preview) {
            editor()->imageView()->setImage(preview);
        }
    }
    void cleanup() override { toolLog.push_back("cleanup " + toolInfo()->title()); }
    // Logs the call and keeps the completion without calling it. The test calls pendingAnswer
    // later, or never, and a second OK overwrites any completion still unanswered.
    void executeWithCompletionBlock(Completion completion) override {
        toolLog.push_back("execute " + toolInfo()->title());
        // Moved into the global so a test can take it out with std::move and the fixture's reset
        // does not reach its copy.
        pendingAnswer = std::move(completion);
    }
};

// Each numbered tool needs a class of its own for the registry. All behaviour comes from
// ScriptedTool, and the identity comes from the ClassMethods each class is registered with.
#define SCREEN_TEST_TOOL(Name)                                                                     \
    class Name : public ScriptedTool {                                                             \
        NS_OBJECT(Name)                                                                            \
    };
SCREEN_TEST_TOOL(ScreenTool1)
SCREEN_TEST_TOOL(ScreenTool2)
SCREEN_TEST_TOOL(ScreenTool3)
SCREEN_TEST_TOOL(ScreenTool4)
SCREEN_TEST_TOOL(ScreenTool5)
SCREEN_TEST_TOOL(ScreenTool6)
SCREEN_TEST_TOOL(ScreenTool7)
SCREEN_TEST_TOOL(ScreenTool8)
#undef SCREEN_TEST_TOOL

void registerScreenTools() {
    // Runs from every fixture constructor, so once per test.
    ClassRegistry& registry = ClassRegistry::shared();
    // ScriptedTool is registered under PEImageToolBase with no class methods of its own. The eight
    // numbered classes go under it, each with ClassMethods holding its number.
    registry.add<ScriptedTool, PEImageToolBase>();
    // Each call makes a separate ClassMethods object, so no two tools share a number.
    auto methods = [](int n) { return std::make_shared<ScriptedTool::ClassMethods>(n); };
    registry.add<ScreenTool1, ScriptedTool>({}, methods(1));
    registry.add<ScreenTool2, ScriptedTool>({}, methods(2));
    registry.add<ScreenTool3, ScriptedTool>({}, methods(3));
    registry.add<ScreenTool4, ScriptedTool>({}, methods(4));
    registry.add<ScreenTool5, ScriptedTool>({}, methods(5));
    registry.add<ScreenTool6, ScriptedTool>({}, methods(6));
    registry.add<ScreenTool7, ScriptedTool>({}, methods(7));
    registry.add<ScreenTool8, ScriptedTool>({}, methods(8));
}

// A picture of one colour.
std::shared_ptr<UIImage> picture(size_t width, size_t height, uint32_t colour) {
    // Builds a premultiplied ARGB image in which the pixel callback returns the same value for
    // every coordinate.
    return UIImage::imageWithCGImage(makeImage(width, height,
                                               CGImagePixelFormat::ARGB32Premultiplied,
                                               [colour](size_t, size_t) { return colour; }));
}

// Gives the raw pixel values so that images can be compared by content rather than by pointer.
std::vector<uint32_t> pixels(const std::shared_ptr<UIImage>& image) {
    // Yields an empty vector for a null image or one without a CGImage, so two missing images
    // compare equal.
    return image && image->cgImage() ? pixelsOf(*image->cgImage()) : std::vector<uint32_t>{};
}

// The screen with only the test tools in its menu: the editor's own tools are registered
// in this program too, and would change every count and gap.
std::shared_ptr<_PEImageEditorViewController>
testScreen(const std::shared_ptr<PEImageEditor>& made) {
    // Comes out null when the factory made some other class; open asserts on that.
    auto screen = std::dynamic_pointer_cast<_PEImageEditorViewController>(made);
    if (screen) {
        // Replaces the editor's subtools with the list PEImageToolInfo builds for the ScriptedTool
        // class.
        screen->toolInfo()->setSubtools(PEImageToolInfo::toolsWithToolClass("ScriptedTool"));
    }
    return screen;
}

// Records what the editor tells its delegate.
class RecordingDelegate : public PEImageEditorTransitionDelegate {
public:
    // Defaults to answering the cancel itself; pass false to fall back to the base delegate's
    // behaviour.
    explicit RecordingDelegate(bool answersCancel = true) : answersCancel_(answersCancel) {}
    void imageEditorDidCancel(PEImageEditor& editor) override {
        calls.push_back("cancel");
        // When it does not answer, the call is forwarded to the base implementation. The Cancel
        // test expects the editor to close in that case and to stay open when this override
        // returns without forwarding.
        if (!answersCancel_) {
            PEImageEditorDelegate::imageEditorDidCancel(editor);
        }
    }
    void imageEditorWillDismissWithImageViewCanceled(PEImageEditor&,
                                                     const std::shared_ptr<UIImageView>& imageView,
                                                     bool canceled) override {
        calls.push_back(std::string("will ") + (canceled ? "canceled" : "done"));
        // Records whether the target was already hidden when the closing flight began. The
        // embedded Cancel test expects true.
        targetHiddenAtWill = imageView->isHidden();
    }
    void imageEditorDidDismissWithImageViewCanceled(PEImageEditor&,
                                                    const std::shared_ptr<UIImageView>& imageView,
                                                    bool canceled) override {
        calls.push_back(std::string("did ") + (canceled ? "canceled" : "done"));
    }
    std::vector<std::string> calls;
    // Stays false unless the will-dismiss call arrives.
    bool targetHiddenAtWill = false;

private:
    bool answersCancel_;
};

// Implements nothing of its own.
class SilentDelegate : public PEImageEditorDelegate {};

// Implements only the end of the closing flight.
class DidOnlyDelegate : public PEImageEditorTransitionDelegate {
public:
    // Only the end of the flight is overridden, to show that the will-dismiss call is optional for
    // a delegate.
    void imageEditorDidDismissWithImageViewCanceled(PEImageEditor&,
                                                    const std::shared_ptr<UIImageView>&,
                                                    bool canceled) override {
        calls.push_back(std::string("did ") + (canceled ? "canceled" : "done"));
    }
    std::vector<std::string> calls;
};

// A 320 x 568 phone with the editor presented over a plain screen, as the app presents it.
class EditorScreenTest : public PhotoLibraryTest {
protected:
    // Registers the tools, lists three of them, clears the logs and the parked answer, then shows
    // a root controller in a 320 x 568 window at scale 2.
    EditorScreenTest() {
        registerScreenTools();
        availableTestTools = 3;
        toolLog.clear();
        pendingAnswer = nullptr;
        ScriptedTool::preview = nullptr;
        EventLog::clear();
        UIScreen::configureMainScreen(CGSizeMake(320, 568), 2);
        window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 568));
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // Settles the window's layout before any test presents on root.
        environment_.runUntilIdle();
    }
    // Sets the tool count back to 0 so that menus built by other tests list none of these tools.
    // It also drops any parked completion and the preview image.
    ~EditorScreenTest() override {
        availableTestTools = 0;
        pendingAnswer = nullptr;
        ScriptedTool::preview = nullptr;
    }

    // Opens the editor on `image` with `tools` tools listed.
    void open(const std::shared_ptr<UIImage>& image, int tools = 3,
              std::weak_ptr<PEImageEditorDelegate> delegate = {}) {
        // Set before the editor is made and presented, so the menu it lays out lists this many
        // tools.
        availableTestTools = tools;
        editor = testScreen(PEImageEditor::initWithImageDelegate(image, std::move(delegate)));
        // An ASSERT inside a helper only returns from the helper. Callers wrap it in
        // ASSERT_NO_FATAL_FAILURE so the test stops as well.
        ASSERT_NE(editor, nullptr);
        // Presented without animation and then run until idle, so frames are final when open
        // returns.
        root->presentViewControllerAnimatedCompletion(editor, false, nullptr);
        environment_.runUntilIdle();
    }

    // Collects the PEToolbarMenuItem subviews of the menu view in subview order and skips any
    // other subviews.
    std::vector<std::shared_ptr<PEToolbarMenuItem>> menuItems() const {
        std::vector<std::shared_ptr<PEToolbarMenuItem>> items;
        for (const auto& view : editor->menuView()->subviews()) {
            if (auto item = std::dynamic_pointer_cast<PEToolbarMenuItem>(view)) {
                items.push_back(item);
            }
        }
        return items;
    }
    // Finds the first navigation bar placed directly in the editor's view. It returns null when
    // the bar lives elsewhere, as it does inside a navigation controller.
    std::shared_ptr<UINavigationBar> ownBar() const {
        for (const auto& view : editor->view()->subviews()) {
            if (auto bar = std::dynamic_pointer_cast<UINavigationBar>(view)) {
                return bar;
            }
        }
        return nullptr;
    }
    // The labels a finger finds on screen.
    bool onScreen(const std::string& label) const {
        // Lays out first, so the label search sees current frames and items that are currently
        // hidden.
        window->layoutIfNeeded();
        return !TouchInjector::viewsWithLabel(window, label).empty();
    }
    void tapLabel(const std::string& label) {
        window->layoutIfNeeded();
        // When several views carry the label, the last one found is tapped; a missing label fails
        // with the label in the message.
        auto views = TouchInjector::viewsWithLabel(window, label);
        ASSERT_FALSE(views.empty()) << label;
        TouchInjector::tapAt(TouchInjector::tapPointOfView(*views.back()));
    }
    void tapTool(size_t index) {
        auto items = menuItems();
        // Stops the test rather than indexing past the menu; the index counts menu items only.
        ASSERT_LT(index, items.size());
        TouchInjector::tapAt(TouchInjector::tapPointOfView(*items[index]));
    }
    // Opens the first tool, found by its title as a user finds it, with a preview showing.
    void openToolWithPreview() {
        // Set before the tap so that the tool's setup shows the preview.
        ScriptedTool::preview = picture(40, 20, 0xff00ff00);
        window->layoutIfNeeded();
        // Exactly one "Tool 1" label must be found, so the tap below cannot hit some other view.
        ASSERT_EQ(TouchInjector::viewsWithLabel(window, "Tool 1").size(), 1u);
        ASSERT_NO_FATAL_FAILURE(tapLabel("Tool 1"));
        ASSERT_NE(editor->currentTool(), nullptr);
    }
    bool alertShown(const std::string& text) const {
        // Matches whole event-log lines of the form "alert: " followed by the text, for example
        // "alert: Error: The picture is too large. [OK]".
        for (const auto& line : EventLog::entries()) {
            if (line == "alert: " + text) {
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<UIWindow> window;
    // Made fresh with each fixture, so nothing presented in one test carries over into the next.
    std::shared_ptr<UIViewController> root = UIViewController::init();
    std::shared_ptr<_PEImageEditorViewController> editor;
};

// Covers all five ways of making an editor, including allocation by class name. Each one must
// yield the private controller with the "PEImageEditor" tool info titled "Edit".
TEST_F(EditorScreenTest, EveryFactoryMakesTheScreenWithItsToolTree) {
    auto image = picture(8, 4, 0xffff0000);
    auto delegate = std::make_shared<SilentDelegate>();
    const std::vector<std::shared_ptr<PEImageEditor>> made = {
        PEImageEditor::init(), PEImageEditor::initWithImage(image),
        PEImageEditor::initWithImageDelegate(image, delegate),
        PEImageEditor::initWithDelegate(delegate),
        std::dynamic_pointer_cast<PEImageEditor>(NSClassFromString("PEImageEditor")->alloc())};
    for (const auto& screen : made) {
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->className(), "_PEImageEditorViewController");
        ASSERT_NE(screen->toolInfo(), nullptr);
        EXPECT_EQ(screen->toolInfo()->toolName(), "PEImageEditor");
        EXPECT_EQ(screen->toolInfo()->title(), "Edit");
        ASSERT_TRUE(screen->toolInfo()->subtools());
        size_t testTools = 0;
        for (const auto& tool : *screen->toolInfo()->subtools()) {
            // Only available ScreenTool entries are counted, so the editor's own registered tools
            // do not change the expected 3.
            testTools += tool->toolName().starts_with("ScreenTool") && tool->available();
        }
        EXPECT_EQ(testTools, 3u);
    }
    EXPECT_EQ(made[2]->delegate(), delegate);
    EXPECT_EQ(made[3]->delegate(), delegate);
    // The screen keeps its own copy of the picture: same pixels, another image.
    auto screen = std::dynamic_pointer_cast<_PEImageEditorViewController>(made[1]);
    // Different pointers but equal pixels: the factory that takes an image stores a new image with
    // the same content.
    EXPECT_NE(screen->originalImage(), image);
    EXPECT_EQ(pixels(screen->originalImage()), pixels(image));
    EXPECT_EQ(made[0]->delegate(), nullptr);
}

// The expected frames fall out of the phone layout: a status bar of 20, a bar of 44, a menu of 80
// at the bottom, and the scroll view in between.
TEST_F(EditorScreenTest, BarsMenuAndPictureGeometryAtPhoneSize) {
    struct MenuCase {
        int tools;
        std::vector<double> itemX;
        double contentWidth;
    };
    // Less than two items' width left over is shared out as gaps; more leaves them packed.
    const MenuCase menus[] = {
        {2, {0, 70}, 321},
        {3, {27.5, 125, 222.5}, 321},
        {8, {0, 70, 140, 210, 280, 350, 420, 490}, 560},
    };
    // Three items take 210 of the menu's 320, leaving 110, which is less than two items' 140, so
    // it becomes four gaps of 27.5: 27.5, 125, 222.5. Two items leave 180 and stay packed at 0 and
    // 70. Eight items take 560 and scroll.
    for (const MenuCase& c : menus) {
        SCOPED_TRACE(c.tools);
        ASSERT_NO_FATAL_FAILURE(open(picture(2000, 1000, 0xff3060a0), c.tools));
        auto bar = ownBar();
        ASSERT_NE(bar, nullptr);
        // The bar sits below the 20-point status bar and is 44 tall, so its bottom edge is at 64.
        EXPECT_EQ(bar->frame(), CGRectMake(0, 20, 320, 44));
        EXPECT_EQ(bar->barPosition(), UIBarPosition::TopAttached);
        // The menu sits at 568 - 80 = 488.
        EXPECT_EQ(editor->menuView()->frame(), CGRectMake(0, 488, 320, 80));
        // The scroll view fills the space from 64 to 488, so it is 424 tall.
        EXPECT_EQ(editor->scrollView()->frame(), CGRectMake(0, 64, 320, 424));
        std::vector<double> xs;
        for (const auto& item : menuItems()) {
            xs.push_back(item->frame().origin.x);
            EXPECT_EQ(item->frame().size, CGSizeMake(70, 80));
        }
        EXPECT_EQ(xs, c.itemX);
        // When the items fit, the test expects a content width of 321, one more than the menu's
        // width; eight items give exactly 8 x 70 = 560.
        EXPECT_EQ(editor->menuView()->contentSize(), CGSizeMake(c.contentWidth, 0));
        // Dismissed before the next case so that open can present again on root.
        editor->dismissViewControllerAnimatedCompletion(false, nullptr);
    }

    struct PictureCase {
        size_t width, height;
        CGRect frame;
        double maximumZoom;
    };
    // The box is 320 x 424. A 2000 x 1000 picture scales by 0.16 to 320 x 160 at y (424 - 160) / 2
    // = 132, with a maximum zoom of 2000 / 320 = 6.25. A 500 x 1000 picture scales by 0.424 to 212
    // x 424 at x 54. A 100 x 50 picture is enlarged to 320 x 160 and may zoom until it is 424
    // tall.
    const PictureCase pictures[] = {
        // Wider than the box: fitted to its width, zoomable until a picture point is a
        // screen point.
        {2000, 1000, CGRectMake(0, 132, 320, 160), 6.25},
        // Taller: fitted to its height.
        {500, 1000, CGRectMake(54, 0, 212, 424), 1000.0 / 424},
        // Smaller than the box: still fitted, zoomable until it fills the box's height.
        {100, 50, CGRectMake(0, 132, 320, 160), 424.0 / 160},
    };
    for (const PictureCase& c : pictures) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ASSERT_NO_FATAL_FAILURE(open(picture(c.width, c.height, 0xff3060a0)));
        EXPECT_EQ(editor->imageView()->frame(), c.frame);
        // At rest the picture is at its fitted size: the minimum and current zoom are both 1, and
        // the content size equals the fitted frame.
        EXPECT_EQ(editor->scrollView()->minimumZoomScale(), 1);
        EXPECT_DOUBLE_EQ(editor->scrollView()->maximumZoomScale(), c.maximumZoom);
        EXPECT_EQ(editor->scrollView()->zoomScale(), 1);
        EXPECT_EQ(editor->scrollView()->contentSize(), c.frame.size);
        editor->dismissViewControllerAnimatedCompletion(false, nullptr);
    }
}

TEST_F(EditorScreenTest, ZoomingKeepsThePictureCentredAndAToolCanFreezeIt) {
    ASSERT_NO_FATAL_FAILURE(open(picture(2000, 1000, 0xff3060a0)));
    auto scroll = editor->scrollView();
    // At zoom 2 the 320 x 160 picture becomes 640 x 320, which is centred at y (424 - 320) / 2 =
    // 52.
    scroll->setZoomScale(2);
    // 640 x 320: wider than the box, still shorter than it, so centred vertically only.
    EXPECT_EQ(editor->imageView()->frame(), CGRectMake(0, 52, 640, 320));

    // Freezing pins the minimum, maximum and current zoom to one value, which the test expects to
    // be 0.95, and removes pinching.
    editor->fixZoomScaleWithAnimated(false);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 0.95);
    EXPECT_DOUBLE_EQ(scroll->minimumZoomScale(), 0.95);
    EXPECT_DOUBLE_EQ(scroll->maximumZoomScale(), 0.95);
    EXPECT_EQ(scroll->pinchGestureRecognizer(), nullptr) << "frozen: no pinch";

    // Resetting restores zoom 1, the picture's maximum of 6.25 and the pinch recogniser.
    editor->resetZoomScaleWithAnimated(false);
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_DOUBLE_EQ(scroll->maximumZoomScale(), 6.25);
    EXPECT_NE(scroll->pinchGestureRecognizer(), nullptr);
}

// Walks the full path through a tool: open it from the menu, watch the bars swap, check that menu
// taps are ignored, then go Back.
TEST_F(EditorScreenTest, AToolSwapsTheBarsAndMenuTapsWaitUntilItEnds) {
    auto original = picture(200, 100, 0xffff0000);
    ASSERT_NO_FATAL_FAILURE(open(original));
    EXPECT_TRUE(onScreen("Cancel"));
    EXPECT_TRUE(onScreen("Done"));
    EXPECT_EQ(ownBar()->topItem()->title(), "Edit");

    // The tool takes over the bar: its title replaces "Edit", OK and Back replace Cancel and Done,
    // and the menu slides away.
    ASSERT_NO_FATAL_FAILURE(openToolWithPreview());
    EXPECT_EQ(toolLog, (std::vector<std::string>{"setup Tool 1"}));
    EXPECT_EQ(ownBar()->topItem()->title(), "Tool 1");
    EXPECT_TRUE(onScreen("OK"));
    EXPECT_TRUE(onScreen("Back"));
    // Done is gone from what can be found on screen while the tool is active.
    EXPECT_FALSE(onScreen("Done"));
    // The menu has slid below the screen.
    EXPECT_EQ(editor->menuView()->frame().origin.y, 568);

    // Even with the menu back in reach (a tool may move it), another tool is not made, and
    // a second tap on the same item makes no second tool.
    editor->menuView()->setTransform(CGAffineTransformIdentity);
    auto active = editor->currentTool();
    // Tapping a different item, then the active one again, must leave the same tool object in
    // place and log no second setup.
    ASSERT_NO_FATAL_FAILURE(tapTool(1));
    ASSERT_NO_FATAL_FAILURE(tapTool(0));
    EXPECT_EQ(editor->currentTool(), active);
    EXPECT_EQ(toolLog, (std::vector<std::string>{"setup Tool 1"}));

    // Back throws the preview away.
    ASSERT_NO_FATAL_FAILURE(tapLabel("Back"));
    EXPECT_EQ(editor->currentTool(), nullptr);
    EXPECT_EQ(toolLog, (std::vector<std::string>{"setup Tool 1", "cleanup Tool 1"}));
    // The 200 x 100 original comes back, fitted as 320 x 160 at y 132.
    EXPECT_EQ(pixels(editor->imageView()->image()), pixels(original));
    EXPECT_EQ(editor->imageView()->frame(), CGRectMake(0, 132, 320, 160));
    EXPECT_TRUE(onScreen("Done"));
    EXPECT_FALSE(onScreen("OK"));
    // Leaving the tool puts the menu back at its resting transform.
    EXPECT_EQ(editor->menuView()->transform(), CGAffineTransformIdentity);
}

// An OK answer with an error, or with neither image nor error, keeps the tool. Only an image ends
// the tool and becomes the picture.
TEST_F(EditorScreenTest, OkKeepsTheToolOnAnErrorAndTakesThePictureOnSuccess) {
    auto original = picture(200, 100, 0xffff0000);
    ASSERT_NO_FATAL_FAILURE(open(original));
    ASSERT_NO_FATAL_FAILURE(openToolWithPreview());
    auto preview = editor->imageView()->image();

    ASSERT_NO_FATAL_FAILURE(tapLabel("OK"));
    ASSERT_TRUE(pendingAnswer);
    // The completion takes an image, an error and a third argument; here only the error is given.
    pendingAnswer(nullptr,
                  NSError::errorWithDomainCodeUserInfo(
                      "PETest", 7, {{NSLocalizedDescriptionKey, "The picture is too large."}}),
                  nullptr);
    // The alert is checked through the event log by its localised description and button title.
    EXPECT_TRUE(alertShown("Error: The picture is too large. [OK]"));
    // The alert view is expected as the window's topmost subview.
    auto alert = std::dynamic_pointer_cast<UIAlertView>(window->subviews().back());
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->tapButtonWithTitle("OK"));
    EXPECT_NE(editor->currentTool(), nullptr);
    EXPECT_EQ(editor->imageView()->image(), preview);
    // The original is untouched: only the preview was showing.
    EXPECT_EQ(pixels(editor->originalImage()), pixels(original));
    EXPECT_TRUE(onScreen("OK")) << "the tool's bar stays";

    // Nothing without an error leaves the tool active too.
    ASSERT_NO_FATAL_FAILURE(tapLabel("OK"));
    // No image and no error: the tool stays active and shows no alert the test checks for.
    pendingAnswer(nullptr, nullptr, nullptr);
    EXPECT_NE(editor->currentTool(), nullptr);

    auto result = picture(300, 300, 0xff0000ff);
    ASSERT_NO_FATAL_FAILURE(tapLabel("OK"));
    pendingAnswer(result, nullptr, nullptr);
    EXPECT_EQ(editor->currentTool(), nullptr);
    EXPECT_EQ(editor->originalImage(), result);
    EXPECT_EQ(editor->imageView()->image(), result);
    // The 300 x 300 result is fitted as 320 x 320 at y (424 - 320) / 2 = 52.
    EXPECT_EQ(editor->imageView()->frame(), CGRectMake(0, 52, 320, 320));
    EXPECT_EQ(toolLog.back(), "cleanup Tool 1");
    EXPECT_TRUE(onScreen("Done"));
}

// Covers a tool that answers too late, one that never answers, and one that answers twice; only
// the first answer given while the tool is active counts.
TEST_F(EditorScreenTest, AToolThatNeverAnswersLeavesBackWorkingAndItsLateAnswerIsDropped) {
    auto original = picture(200, 100, 0xffff0000);
    ASSERT_NO_FATAL_FAILURE(open(original));
    ASSERT_NO_FATAL_FAILURE(openToolWithPreview());
    ASSERT_NO_FATAL_FAILURE(tapLabel("OK"));
    ASSERT_TRUE(pendingAnswer);
    // The completion is taken out of the global so that the fixture's reset cannot drop it before
    // it is called late.
    auto late = std::move(pendingAnswer);

    // While OK runs, the picture takes no touches and OK cannot run twice.
    auto hit = window->hitTestWithEvent(CGPointMake(160, 276), nullptr);
    // The point 160, 276 is the centre of the scroll view (64 + 424 / 2 = 276); while OK runs,
    // touches there do not reach it.
    EXPECT_FALSE(hit && hit->isDescendantOfView(editor->scrollView().get()));
    EXPECT_FALSE(onScreen("OK"));
    EXPECT_EQ(std::count(toolLog.begin(), toolLog.end(), "execute Tool 1"), 1);

    ASSERT_NO_FATAL_FAILURE(tapLabel("Back"));
    EXPECT_EQ(editor->currentTool(), nullptr);
    // Called after Back has ended the tool, so neither the original nor the image view changes.
    late(picture(10, 10, 0xff0000ff), nullptr, nullptr);
    EXPECT_EQ(pixels(editor->originalImage()), pixels(original));
    EXPECT_EQ(pixels(editor->imageView()->image()), pixels(original));
    // After Back, touches at the centre reach the picture again.
    hit = window->hitTestWithEvent(CGPointMake(160, 276), nullptr);
    EXPECT_TRUE(hit && hit->isDescendantOfView(editor->scrollView().get()));

    // A tool that answers twice: the second answer changes nothing.
    ASSERT_NO_FATAL_FAILURE(openToolWithPreview());
    ASSERT_NO_FATAL_FAILURE(tapLabel("OK"));
    auto first = picture(30, 30, 0xff00ffff);
    auto answer = pendingAnswer;
    answer(first, nullptr, nullptr);
    // The second call on the same completion is ignored; the first image stays as the original.
    answer(picture(10, 10, 0xff0000ff), nullptr, nullptr);
    EXPECT_EQ(editor->originalImage(), first);
}

// The answer is made on a worker thread and only takes effect once the main loop runs.
TEST_F(EditorScreenTest, AnAnswerFromAnotherThreadIsTakenOnTheMainThread) {
    ASSERT_NO_FATAL_FAILURE(open(picture(200, 100, 0xffff0000)));
    ASSERT_NO_FATAL_FAILURE(openToolWithPreview());
    ASSERT_NO_FATAL_FAILURE(tapLabel("OK"));
    auto answer = std::move(pendingAnswer);
    auto result = picture(50, 50, 0xff0000ff);
    // The completion and the result are captured by value, and the join ensures the call has
    // returned before the checks run.
    std::thread worker([answer, result] { answer(result, nullptr, nullptr); });
    worker.join();
    // Right after the worker returns, nothing has changed: the tool is still active.
    EXPECT_NE(editor->currentTool(), nullptr) << "nothing happens off the main thread";
    // Running the main loop delivers the answer, which ends the tool and stores the result.
    environment_.runMainLoopUntilIdle();
    EXPECT_EQ(editor->currentTool(), nullptr);
    EXPECT_EQ(editor->originalImage(), result);
}

// Three delegate setups share one flow. The editor stays open only when the delegate handles
// cancel without forwarding it.
TEST_F(EditorScreenTest, CancelAsksTheDelegateOnlyWhenItAnswers) {
    struct Case {
        const char* name;
        std::shared_ptr<RecordingDelegate> delegate;
        bool staysOpen;
    };
    const Case cases[] = {
        {"no delegate", nullptr, false},
        {"a delegate keeping the default", std::make_shared<RecordingDelegate>(false), false},
        {"a delegate that answers", std::make_shared<RecordingDelegate>(true), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(open(picture(200, 100, 0xffff0000), 3, c.delegate));
        ASSERT_NO_FATAL_FAILURE(tapLabel("Cancel"));
        // One second lets an animated dismissal finish before root's presented controller is read.
        environment_.fastForwardBy(1);
        EXPECT_EQ(root->presentedViewController() == editor, c.staysOpen);
        if (c.delegate) {
            EXPECT_THAT(c.delegate->calls, ElementsAre("cancel"));
        }
        // Closes whatever is still open so the next case can present again.
        editor->dismissViewControllerAnimatedCompletion(false, nullptr);
    }
}

// Runs the path from an edited picture through Done, then Save, then the album file, with the
// loading overlay and the editor checked along the way.
TEST_F(EditorScreenTest, DoneOffersTheSheetAndSaveLeavesTheEditedPictureInTheAlbum) {
    ASSERT_NO_FATAL_FAILURE(open(picture(200, 100, 0xffff0000)));
    ASSERT_NO_FATAL_FAILURE(openToolWithPreview());
    ASSERT_NO_FATAL_FAILURE(tapLabel("OK"));
    auto edited = picture(60, 40, 0xff2040c0);
    pendingAnswer(edited, nullptr, nullptr);

    // Done is tapped after the edit has been taken, so the saved file must hold the edited pixels.
    ASSERT_NO_FATAL_FAILURE(tapLabel("Done"));
    environment_.fastForwardBy(1);
    // The sheet is presented by the editor, not by root.
    auto sheet = std::dynamic_pointer_cast<UIAlertController>(editor->presentedViewController());
    ASSERT_NE(sheet, nullptr) << "the editor presents the sheet itself";
    std::vector<std::string> titles;
    for (const auto& action : sheet->actions()) {
        titles.push_back(action->title());
    }
    // The action titles are expected in this order, Cancel first.
    EXPECT_EQ(titles, (std::vector<std::string>{"Cancel", "Copy", "Save", "Share"}));

    ASSERT_TRUE(sheet->tapActionWithTitle("Save"));
    // The overlay covers the editor while the album write is held on its worker.
    environment_.fastForwardMainLoopBy(1);
    // After one second of the main loop, the album write is still held on its worker and the
    // overlay covers the whole view.
    ASSERT_NE(editor->loadingDataActivity(), nullptr);
    EXPECT_EQ(editor->loadingDataActivity()->superview(), editor->view());
    EXPECT_EQ(editor->loadingDataActivity()->frame(), editor->view()->bounds());
    // Three more seconds let the write finish and the overlay come down.
    for (int i = 0; i < 3; ++i) {
        environment_.fastForwardBy(1);
    }
    // The first saved picture is expected as Album/IMG_0001.png under the test's home directory.
    auto saved = UIImage::imageWithContentsOfFile(
        stringByAppendingPathComponent(home_.path(), "Album/IMG_0001.png"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(pixels(saved), pixels(edited));
    EXPECT_EQ(editor->loadingDataActivity()->superview(), nullptr);
    // A successful save is expected to set the full-screen ad flag in the standard user defaults.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey(kShouldShowFullScreenAdKey));
    EXPECT_EQ(root->presentedViewController(), editor) << "the editor stays open";
}

// The copy must land on the exact spot where its source shows on screen, even inside a container
// scaled by 0.5 and with a rotated source.
TEST_F(EditorScreenTest, ACopiedImageViewStartsExactlyOverItsSourceInAScaledContainer) {
    auto container = UIView::initWithFrame(CGRectMake(40, 100, 200, 200));
    // A scale of 0.5 halves what the target shows, so its 120 x 80 bounds appear as 60 x 40.
    container->setTransform(CGAffineTransformMakeScale(0.5, 0.5));
    root->view()->addSubview(container);
    auto target = UIImageView::initWithFrame(CGRectMake(20, 30, 120, 80));
    target->setImage(picture(12, 8, 0xffff0000));
    target->setContentMode(UIViewContentMode::ScaleAspectFill);
    container->addSubview(target);

    struct Case {
        const char* name;
        CGAffineTransform own;
    };
    const Case cases[] = {
        {"upright", CGAffineTransformIdentity},
        {"turned", CGAffineTransformMakeRotation(0.3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->setTransform(c.own);
        auto copy = UIImageView::initWithFrame(CGRectZero);
        window->addSubview(copy);
        // Copies image, content mode and placement from the target onto the bare copy in the
        // window.
        _PEImageEditorViewController::copyImageViewInfoToView(target, copy);
        // The same corners on screen (the copy is the target's size as shown), same look.
        const CGSize own = target->bounds().size, copied = copy->bounds().size;
        // The copy is sized as the target appears on screen: 60 x 40 in both cases.
        EXPECT_EQ(copied, CGSizeMake(own.width / 2, own.height / 2));
        // Three corners fix an affine placement, so matching them within 1e-9 proves position,
        // scale and rotation.
        for (const CGPoint corner : {CGPointMake(0, 0), CGPointMake(1, 0), CGPointMake(1, 1)}) {
            const CGPoint want = target->convertPointToView(
                CGPointMake(corner.x * own.width, corner.y * own.height), nullptr);
            const CGPoint got = copy->convertPointToView(
                CGPointMake(corner.x * copied.width, corner.y * copied.height), nullptr);
            EXPECT_NEAR(got.x, want.x, 1e-9);
            EXPECT_NEAR(got.y, want.y, 1e-9);
        }
        EXPECT_EQ(copy->image(), target->image());
        EXPECT_EQ(copy->contentMode(), UIViewContentMode::ScaleAspectFill);
        // Copying must not strip or reset the source's own rotation.
        EXPECT_EQ(target->transform(), c.own) << "the source keeps its transform";
        copy->removeFromSuperview();
    }
}

// Runs the whole embedded cycle: a flight in, an edit, Cancel, a flight back, and detachment. One
// case has a delegate with both methods and one has only the end.
TEST_F(EditorScreenTest, EmbeddedTheEditorFliesInAndCancelGivesTheTargetItsOwnPictureBack) {
    auto container = UIView::initWithFrame(CGRectMake(40, 100, 200, 200));
    container->setTransform(CGAffineTransformMakeScale(0.5, 0.5));
    root->view()->addSubview(container);
    auto own = picture(200, 100, 0xffff0000);
    auto target = UIImageView::initWithFrame(CGRectMake(20, 30, 120, 80));
    target->setImage(own);
    container->addSubview(target);

    struct Case {
        const char* name;
        std::shared_ptr<PEImageEditorDelegate> delegate;
        std::function<std::vector<std::string>()> calls;
        std::vector<std::string> expected;
    };
    // Kept outside the cases so that the will-dismiss record can be checked after the loop.
    auto both = std::make_shared<RecordingDelegate>();
    auto didOnly = std::make_shared<DidOnlyDelegate>();
    const Case cases[] = {
        {"both methods", both, [both] { return both->calls; }, {"will canceled", "did canceled"}},
        {"only the end", didOnly, [didOnly] { return didOnly->calls; }, {"did canceled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case makes a new editor without an image; the embedding call supplies the target's
        // picture.
        editor = testScreen(PEImageEditor::initWithDelegate(c.delegate));
        editor->showInViewControllerWithImageView(root, target);
        EXPECT_EQ(editor->parentViewController(), root);
        EXPECT_EQ(editor->view()->superview(), root->view());
        // The pointer is the target's own image, unlike the presented factory, which copies it.
        EXPECT_EQ(editor->originalImage(), own) << "embedded, the picture is not copied";

        // The opening flight: a copy flies from the target to the picture's place while the
        // target and the editor's image view hide.
        auto copies = window->subviews();
        // During the flight the window holds exactly two subviews, and the last is the flying
        // copy.
        ASSERT_EQ(copies.size(), 2u);
        auto copy = std::dynamic_pointer_cast<UIImageView>(copies.back());
        // The copy lands at y 196: the scroll view's 64 plus the 132 that centres a 320 x 160
        // picture in its 424 height.
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(target->isHidden());
        EXPECT_TRUE(editor->imageView()->isHidden());
        // The picture's place: fitted in the scroll view, which starts under the bar.
        EXPECT_EQ(copy->frame(), CGRectMake(0, 196, 320, 160)) << "where it lands";
        // The flight lasts at most 0.3 seconds; afterwards the copy is removed and both views show
        // again.
        environment_.fastForwardBy(0.3);
        EXPECT_EQ(copy->superview(), nullptr);
        EXPECT_FALSE(target->isHidden());
        EXPECT_FALSE(editor->imageView()->isHidden());
        EXPECT_TRUE(onScreen("Cancel"));

        // An edit, then Cancel: the edit stays in the editor.
        ASSERT_NO_FATAL_FAILURE(openToolWithPreview());
        ASSERT_NO_FATAL_FAILURE(tapLabel("OK"));
        pendingAnswer(picture(20, 20, 0xff0000ff), nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(tapLabel("Cancel"));
        // Before the closing flight ends, only the calls up to the last expected one have arrived:
        // "will canceled" for the delegate with both methods, and none for the one with only the
        // end.
        EXPECT_EQ(c.calls(), std::vector<std::string>(c.expected.begin(), c.expected.end() - 1));
        // The closing flight ends over the target, the target hidden meanwhile.
        auto flying = std::dynamic_pointer_cast<UIImageView>(window->subviews()[1]);
        ASSERT_NE(flying, nullptr);
        // The flying copy ends over the target's on-screen rect and shows the target's own
        // picture, not the edit.
        EXPECT_EQ(flying->frame(), target->convertRectToView(target->bounds(), nullptr));
        EXPECT_EQ(flying->image(), own);
        EXPECT_TRUE(target->isHidden());
        environment_.fastForwardBy(0.3);
        EXPECT_EQ(c.calls(), c.expected);
        // Only root's view remains in the window, and the editor is detached from both the
        // controller and the view trees.
        EXPECT_EQ(window->subviews().size(), 1u) << "the copy and the bars are gone";
        EXPECT_EQ(editor->parentViewController(), nullptr);
        EXPECT_TRUE(root->childViewControllers().empty());
        EXPECT_EQ(editor->view()->superview(), nullptr);
        EXPECT_FALSE(target->isHidden());
        EXPECT_EQ(target->image(), own);
    }
    // The delegate with both methods saw the target already hidden when the closing flight began.
    EXPECT_TRUE(both->targetHiddenAtWill);
}

// The closing flight takes the editor's bar and menu away with it; embedding the same
// editor again brings both back instead of flying in without them.
TEST_F(EditorScreenTest, EmbeddedAgainAfterItsClosingFlightItHasItsBarsBack) {
    // The same editor makes two full rounds; the second must still find Cancel and three menu
    // items.
    auto target = UIImageView::initWithFrame(CGRectMake(20, 100, 120, 80));
    target->setImage(picture(200, 100, 0xffff0000));
    root->view()->addSubview(target);
    editor = testScreen(PEImageEditor::init());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        editor->showInViewControllerWithImageView(root, target);
        // Each flight is given 0.3 seconds to land before the next check.
        environment_.fastForwardBy(0.3);
        EXPECT_TRUE(onScreen("Cancel"));
        EXPECT_EQ(menuItems().size(), 3u);
        ASSERT_NO_FATAL_FAILURE(tapLabel("Cancel"));
        environment_.fastForwardBy(0.3);
        EXPECT_EQ(editor->parentViewController(), nullptr);
    }
}

// Presenting and dismissing over the embedded editor must not add views, and the first subview
// must stay a fully opaque backdrop.
TEST_F(EditorScreenTest, EmbeddedAgainAfterBeingCoveredTheFlightKeepsOneOpaqueBackdrop) {
    auto target = UIImageView::initWithFrame(CGRectMake(20, 100, 120, 80));
    target->setImage(picture(200, 100, 0xffff0000));
    root->view()->addSubview(target);
    editor = testScreen(PEImageEditor::init());
    editor->showInViewControllerWithImageView(root, target);
    environment_.fastForwardBy(0.3);
    // Counted after the opening flight, as the baseline for after the cover.
    const size_t views = editor->view()->subviews().size();

    // A plain controller is presented over root and dismissed at once, without animation.
    root->presentViewControllerAnimatedCompletion(UIViewController::init(), false, nullptr);
    root->dismissViewControllerAnimatedCompletion(false, nullptr);
    environment_.fastForwardBy(0.3);
    EXPECT_EQ(editor->view()->subviews().size(), views);
    // The frontmost-from-the-back subview is the backdrop; both its alpha and its colour's alpha
    // must be 1.
    auto backdrop = editor->view()->subviews().front();
    ASSERT_NE(backdrop->backgroundColor(), nullptr);
    EXPECT_EQ(backdrop->alpha(), 1);
    EXPECT_EQ(backdrop->backgroundColor()->cgColor().a, 1);
    EXPECT_FALSE(target->isHidden());
}

// Inside a navigation controller, the editor's own bar stays hidden and empty until a tool opens.
// The navigation bar carries Done.
TEST_F(EditorScreenTest, InANavigationControllerItsOwnBarWaitsForTools) {
    availableTestTools = 3;
    editor = testScreen(PEImageEditor::initWithImage(picture(200, 100, 0xffff0000)));
    // Tools were made available before this line, so the menu lists three tools.
    auto navigation = UINavigationController::initWithRootViewController(editor);
    root->presentViewControllerAnimatedCompletion(navigation, false, nullptr);
    environment_.runUntilIdle();
    auto navigationBar = navigation->navigationBar();
    std::shared_ptr<UINavigationBar> bar;
    // Keeps the last navigation bar in the navigation controller's view that is not the
    // controller's own bar.
    for (const auto& view : navigation->view()->subviews()) {
        auto found = std::dynamic_pointer_cast<UINavigationBar>(view);
        bar = found && found != navigationBar ? found : bar;
    }
    ASSERT_NE(bar, nullptr) << "the own bar lives in the navigation controller's view";
    EXPECT_TRUE(bar->isHidden());
    // The own bar waits at the same frame as the navigation bar it will replace.
    EXPECT_EQ(bar->frame(), navigationBar->frame());
    EXPECT_TRUE(bar->items().empty());
    EXPECT_EQ(editor->scrollView()->frame(), CGRectMake(0, 64, 320, 424));
    EXPECT_TRUE(onScreen("Done")) << "on the navigation controller's bar";

    // Opening a tool shows the own bar in place and slides the navigation bar up by 64, which is
    // its 20 offset plus its 44 height.
    ASSERT_NO_FATAL_FAILURE(tapTool(0));
    environment_.fastForwardBy(0.3);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->transform(), CGAffineTransformIdentity);
    EXPECT_EQ(navigationBar->transform(), CGAffineTransformMakeTranslation(0, -64));
    EXPECT_EQ(bar->topItem()->title(), "Tool 1");

    // Back, and another tool before the bar has gone: the bar stays for the new tool.
    ASSERT_NO_FATAL_FAILURE(tapLabel("Back"));
    // A second tool opened within the 0.3-second exit keeps the own bar showing.
    ASSERT_NO_FATAL_FAILURE(tapTool(1));
    environment_.fastForwardBy(0.3);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(onScreen("OK"));
    ASSERT_NO_FATAL_FAILURE(tapLabel("Back"));
    environment_.fastForwardBy(0.3);
    // After the last tool, the own bar hides again and the navigation bar returns to its resting
    // transform.
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(navigationBar->transform(), CGAffineTransformIdentity);
}

// Checks the rendered screen: the picture's pixels, the bar colour, the button fonts and places,
// the title and the menu labels.
TEST_F(EditorScreenTest, TheScreenReadsRight) {
    ASSERT_NO_FATAL_FAILURE(open(picture(400, 300, 0xff2060c0)));
    // The window is rendered at scale 1, so pixel coordinates equal points.
    auto shot = ViewRenderer::snapshotWindow(*window, 1);
    ASSERT_NE(shot, nullptr);
    const auto& image = *shot->cgImage();
    // The picture fills the box's width, centred between bar and menu: 320 x 240 at y 156.
    EXPECT_EQ(image.pixelAt(160, 276), 0xff2060c0u);
    EXPECT_EQ(image.pixelAt(5, 100), 0xffffffffu) << "white above the picture";
    // The bar reaches up behind the status bar, light grey; the menu strip is whitish.
    EXPECT_EQ(image.pixelAt(110, 5), image.pixelAt(110, 30));
    EXPECT_NE(image.pixelAt(110, 5), 0xffffffffu);
    // Cancel plain on the left, Done bold on the right, the title in the middle.
    window->layoutIfNeeded();
    auto cancel =
        std::dynamic_pointer_cast<UIButton>(TouchInjector::viewsWithLabel(window, "Cancel").back());
    auto done =
        std::dynamic_pointer_cast<UIButton>(TouchInjector::viewsWithLabel(window, "Done").back());
    ASSERT_TRUE(cancel && done);
    // The fonts are named explicitly: regular for Cancel, bold for Done.
    EXPECT_EQ(cancel->titleLabel()->font()->fontName(), "DejaVuSans");
    EXPECT_EQ(done->titleLabel()->font()->fontName(), "DejaVuSans-Bold");
    // Cancel starts within 50 points of the left edge, and Done starts past 200.
    EXPECT_LT(cancel->convertPointToView(CGPointZero, nullptr).x, 50);
    EXPECT_GT(done->convertPointToView(CGPointZero, nullptr).x, 200);
    bool titled = false;
    for (const auto& view : ownBar()->subviews()) {
        auto label = std::dynamic_pointer_cast<UILabel>(view);
        // Some label in the bar must read "Edit" and be centred at x 160, half the 320 width.
        titled =
            titled || (label && label->text() == "Edit" && CGRectGetMidX(label->frame()) == 160);
    }
    EXPECT_TRUE(titled);
    std::vector<std::string> titles;
    for (const auto& item : menuItems()) {
        titles.push_back(item->title());
    }
    // Only the three test tools are listed, in this order.
    EXPECT_THAT(titles, ElementsAre("Tool 1", "Tool 2", "Tool 3"));
}
} // namespace
