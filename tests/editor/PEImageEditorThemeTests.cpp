/*
 * Tests the image editor's theme and its toolbar menu item. Texts are looked up in the
 * application's bundle, then the editor bundle, then the caller's fallback. Tool pictures come
 * from the editor bundle's icon-colour folders or from the application. The EditorBundleTest
 * fixture builds a throwaway main bundle with its own string tables and PNGs of distinct widths
 * and points the main bundle at it, so each check can tell by width which file answered. The
 * remaining tests read the shipped bundle, and because theme() always returns the one instance,
 * bundle name, icon colour and delegate changes land on that shared object.
 */
#include "editor/PECoreImageRender.h"
#include "editor/PEImageEditorTheme.h"
#include "editor/PEImageEditorThemeDelegate.h"
#include "editor/PEImageToolBase.h"
#include "editor/PEImageToolInfo.h"
#include "editor/PEToolMessage.h"
#include "editor/PEToolbarMenuItem.h"
#include "editor/categories/UIView+PEImageToolInfo.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSError.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Builds an XML property-list dictionary of strings; keys and values are pasted in without
// escaping, so entries must not hold XML markup characters. One entry {"A","B"} yields the line
// <key>A</key><string>B</string> inside the dict.
std::string stringTable(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : entries) {
        xml += "<key>" + key + "</key><string>" + value + "</string>\n";
    }
    return xml + "</dict>\n</plist>\n";
}

// A PNG of `pixels` x `pixels`, so that a test can tell which file an image came from.
void writePng(const std::string& path, double pixels) {
    // Opaque context at scale 1, so a 5-point image is exactly 5 pixels wide; the width is the
    // file's fingerprint.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(pixels, pixels), true, 1);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // Creates nested folders such as PEImageEditor.bundle/StampTool/black before the write.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // ASSERT_TRUE inside a void helper returns from this helper only; the calling test goes on,
    // but the failure is still recorded.
    ASSERT_TRUE(NSData::writeToFileAtomically(*UIImagePNGRepresentation(image), path));
}

// An empty tool subclass, so the base class's image lookup can be run on a concrete tool object.
class StampTool : public PEImageToolBase {
    NS_OBJECT(StampTool)
};

// An application bundle of the test's own, with its translations, one picture, and an
// editor bundle with translations and a tool's pictures.
class EditorBundleTest : public ::testing::Test {
protected:
    EditorBundleTest() {
        // The application's table overrides the OK title, holds the Back title equal to its own
        // key, and translates the not-open message.
        app.write("en.lproj/Localizable.strings",
                  stringTable({{"PEImageEditor_OKBtnTitle", "Okay"},
                               {"PEImageEditor_BackBtnTitle", "PEImageEditor_BackBtnTitle"},
                               {"PEImageTool_NotOpenMessage", "Closed."}}));
        // The editor bundle's table differs in every value, so a result shows which table supplied
        // it; only this table has the not-set-up message.
        app.write("PEImageEditor.bundle/en.lproj/Localizable.strings",
                  stringTable({{"PEImageEditor_OKBtnTitle", "Fine"},
                               {"PEImageEditor_BackBtnTitle", "Return"},
                               {"PEImageTool_NotOpenMessage", "Shut."},
                               {"PEImageTool_NotSetUpMessage", "Not ready."}}));
        // Widths 3, 5 and 7 mark the application's picture, the black icon and the white icon.
        writePng(app.file("appstamp.png"), 3);
        writePng(app.file("PEImageEditor.bundle/StampTool/black/stamp.png"), 5);
        writePng(app.file("PEImageEditor.bundle/StampTool/white/stamp.png"), 7);
        // Redirects main-bundle lookups to the temporary folder for the rest of the test.
        NSBundle::setMainBundlePath(app.path());
    }
    TempFolder app;
};

TEST_F(EditorBundleTest, TheApplicationsTranslationWinsThenTheEditorBundlesThenTheDefault) {
    // Cases trace the lookup order. OK resolves to "Okay" in the app table. Back's app text equals
    // its key, so the editor bundle's "Return" wins. DefaultTitle is in neither table, giving the
    // fallback "Edit". With an empty fallback the key itself comes back.
    const struct {
        const char* key;
        const char* fallback;
        const char* expected;
    } cases[] = {
        {"PEImageEditor_OKBtnTitle", "OK", "Okay"},
        // A main-bundle text equal to its key counts as missing.
        {"PEImageEditor_BackBtnTitle", "Back", "Return"},
        {"PEImageEditor_DefaultTitle", "Edit", "Edit"},
        {"PEImageEditor_DoneBtnTitle", "", "PEImageEditor_DoneBtnTitle"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PEImageEditorTheme::localizedStringWithDefault(c.key, c.fallback), c.expected)
            << c.key;
    }
    // Without the editor bundle a text falls back as if the bundle lacked it.
    PEImageEditorTheme::theme()->setBundleName("NoSuchBundle");
    EXPECT_EQ(PEImageEditorTheme::theme()->bundle(), nullptr);
    EXPECT_EQ(PEImageEditorTheme::localizedStringWithDefault("PEImageEditor_BackBtnTitle", "Back"),
              "Back");
    EXPECT_EQ(PEImageEditorTheme::localizedStringWithDefault("PEImageEditor_OKBtnTitle", "OK"),
              "Okay");
}

// A tool's error says what went wrong the way the editor's other texts are read.
TEST_F(EditorBundleTest, ToolErrorsAreTranslatedLikeTheEditorsOtherTexts) {
    // not-open and not-set-up come from the fixture's tables ("Closed." from the app, "Not ready."
    // from the editor bundle); ended-before-ready is in neither, so its built-in English text is
    // used.
    const struct {
        const PEToolMessage& message;
        const char* expected;
    } cases[] = {
        {PEToolMessage::notOpen, "Closed."},
        {PEToolMessage::notSetUp, "Not ready."},
        {PEToolMessage::endedBeforeReady, "The tool ended before the picture was ready."},
    };
    for (const auto& c : cases) {
        // The domain of the error is the name passed in, not a name taken from the message.
        const auto error = PECoreImageRender::failure("PEStampTool", c.message);
        EXPECT_EQ(error->domain(), "PEStampTool");
        EXPECT_EQ(error->localizedDescription(), c.expected) << c.message.key;
    }
}

TEST_F(EditorBundleTest, ToolPicturesComeFromTheIconColoursFolderOrTheApplication) {
    auto theme = PEImageEditorTheme::theme();
    // With the black icon colour this finds the 5-pixel picture; after switching to white, the
    // 7-pixel one.
    EXPECT_EQ(PEImageEditorTheme::imageNamedImage("StampTool", "stamp.png")->size().width, 5);
    theme->setToolIconColor("white");
    EXPECT_EQ(PEImageEditorTheme::imageNamedImage("StampTool", "stamp.png")->size().width, 7);
    // The default icon path is built as bundle/ToolName/colour/icon.png, even for a tool whose
    // file was never written here.
    EXPECT_EQ(*PEImageToolBase::ClassMethods().defaultIconImagePath(
                  Class{"PEFilterTool", "PEImageToolBase", {}, {}, {}}),
              app.path() + "/PEImageEditor.bundle/PEFilterTool/white/icon.png");
    EXPECT_EQ(PEImageEditorTheme::imageNamedImage("StampTool", "missing.png"), nullptr);

    // A tool's setting names the application's picture; an empty one means the theme's.
    auto tool = std::make_shared<StampTool>();
    auto entry = PEImageToolInfo::alloc();
    // An empty setting value makes the tool fall back to the theme's picture for the default name,
    // the 7-pixel white stamp.
    entry->optionalInfo() = PlistValue::Dictionary{{"StampIconAssetsName", ""}};
    tool->initWithImageEditorWithToolInfo(nullptr, entry);
    EXPECT_EQ(tool->imageForKeyDefaultImageName("StampIconAssetsName", "stamp.png")->size().width,
              7);
    (*entry->optionalInfo())["StampIconAssetsName"] = "appstamp";
    EXPECT_EQ(tool->imageForKeyDefaultImageName("StampIconAssetsName", "stamp.png")->size().width,
              3);
    // A key absent from the settings behaves like the empty value.
    EXPECT_EQ(tool->imageForKeyDefaultImageName("OtherIconAssetsName", "stamp.png")->size().width,
              7);
}

TEST(PEImageEditorTheme, ThereIsOnlyEverOneTheme) {
    auto first = PEImageEditorTheme::alloc();
    ASSERT_NE(first, nullptr);
    // A second alloc yields null rather than a second theme; theme() keeps returning the first.
    EXPECT_EQ(PEImageEditorTheme::alloc(), nullptr);
    EXPECT_EQ(PEImageEditorTheme::theme(), first);
    EXPECT_EQ(PEImageEditorTheme::theme(), PEImageEditorTheme::theme());
}

TEST(PEImageEditorTheme, TheShippedBundleHasTheEditorsTextsAndEveryToolsIcons) {
    auto theme = PEImageEditorTheme::theme();
    // Reads the real shipped bundle, not a fixture.
    ASSERT_NE(theme->bundle(), nullptr);
    EXPECT_EQ(PEImageEditorTheme::localizedStringWithDefault("PEImageEditor_OKBtnTitle", ""), "OK");
    EXPECT_EQ(PEImageEditorTheme::localizedStringWithDefault("PEFilterTool_DefaultTitle", ""),
              "Filter");
    // Every listed tool must have an icon in both colour folders.
    for (const char* colour : {"black", "white"}) {
        theme->setToolIconColor(colour);
        for (const char* tool :
             {"PEFilterTool", "PEAdjustmentTool", "PEEffectTool", "PEBlurTool", "PERotateTool",
              "PEDrawTool", "PESplashTool", "PEClippingTool", "PEResizeTool", "PEToneCurveTool",
              "PEEmoticonTool", "PEStickerTool", "PETextTool"}) {
            auto icon = PEImageEditorTheme::imageNamedImage(tool, "icon.png");
            ASSERT_NE(icon, nullptr) << tool << " " << colour;
            // Drawn for the sharpest screen: a 50-point icon at 3 pixels a point.
            EXPECT_EQ(CGImageGetWidth(icon->cgImage()), 150u) << tool << " " << colour;
        }
    }
}

// Every message a tool answers OK with is in the shipped table, under the key its code reads.
TEST(PEImageEditorTheme, TheShippedBundleHasEveryToolsMessages) {
    // The English texts double as the expected values, so the table must match the strings the
    // tool code holds.
    ASSERT_NE(PEImageEditorTheme::theme()->bundle(), nullptr);
    const std::pair<const char*, const char*> messages[] = {
        {PEToolMessage::notOpen.key, PEToolMessage::notOpen.english},
        {PEToolMessage::notSetUp.key, PEToolMessage::notSetUp.english},
        {PEToolMessage::endedBeforeReady.key, PEToolMessage::endedBeforeReady.english},
        {PEToolMessage::noPicture.key, PEToolMessage::noPicture.english},
        {"PEAdjustmentTool_FailedMessage", "The picture could not be adjusted."},
        {"PEEffectTool_FailedMessage", "The effect could not be applied."},
        {"PEBlurEffect_FailedMessage", "The picture could not be blurred."},
        {"PERotateTool_FailedMessage", "The picture could not be turned."},
        {"PEToneCurveTool_FailedMessage", "The picture could not be filtered."},
        {"PEClippingTool_NoPictureMessage", "There is no picture to crop."},
        {"PEClippingTool_EmptyCropMessage", "The crop holds nothing of the picture."},
        {"PEResizeTool_EmptySizeMessage", "Enter a new width and height."},
        {"PEResizeTool_FailedMessage", "The picture could not be resized."},
    };
    for (const auto& [key, english] : messages) {
        EXPECT_EQ(PEImageEditorTheme::localizedStringWithDefault(key, ""), english) << key;
    }
}

// Always hands back the same 10 x 10 view, so the theme's answer can be compared by pointer.
class IndicatorDelegate : public PEImageEditorThemeDelegate {
public:
    std::shared_ptr<UIView> imageEditorThemeActivityIndicatorView() override { return view; }
    std::shared_ptr<UIView> view = UIView::initWithFrame(CGRectMake(0, 0, 10, 10));
};

TEST(PEImageEditorTheme, TheIndicatorIsTheDelegatesOrARoundedLargeWheel) {
    auto indicator =
        std::dynamic_pointer_cast<UIActivityIndicatorView>(PEImageEditorTheme::indicatorView());
    ASSERT_NE(indicator, nullptr);
    // Without a delegate view the theme builds an 80 x 80 large white wheel on 60% black with
    // 5-point corners, not yet spinning.
    EXPECT_TRUE(CGRectEqualToRect(indicator->frame(), CGRectMake(0, 0, 80, 80)));
    EXPECT_EQ(indicator->activityIndicatorViewStyle(), UIActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_TRUE(indicator->backgroundColor()->isEqual(*UIColor::colorWithWhiteAlpha(0, 0.6)));
    EXPECT_EQ(indicator->layer()->cornerRadius(), 5);
    EXPECT_FALSE(indicator->isAnimating());

    // A delegate that gives no view leaves the theme's own.
    auto silent = std::make_shared<PEImageEditorThemeDelegate>();
    PEImageEditorTheme::theme()->setDelegate(silent);
    EXPECT_NE(
        std::dynamic_pointer_cast<UIActivityIndicatorView>(PEImageEditorTheme::indicatorView()),
        nullptr);
    auto delegate = std::make_shared<IndicatorDelegate>();
    PEImageEditorTheme::theme()->setDelegate(delegate);
    EXPECT_EQ(PEImageEditorTheme::indicatorView(), delegate->view);
}

// Icon side is item width minus 20 and sits 5 from the top. The title spans the full width, 15
// high, 5 below the icon. Width 70 gives a 50 icon and a title at y 60; width 100 gives an 80 icon
// and a title at y 90.
TEST(PEToolbarMenuItem, IconAboveTitleInTheItemsWidth) {
    const struct {
        double width;
        CGRect icon;
        CGRect title;
    } cases[] = {
        {70, CGRectMake(10, 5, 50, 50), CGRectMake(0, 60, 70, 15)},
        {100, CGRectMake(10, 5, 80, 80), CGRectMake(0, 90, 100, 15)},
    };
    for (const auto& c : cases) {
        auto item = PEToolbarMenuItem::initWithFrame(CGRectMake(0, 0, c.width, 80));
        EXPECT_TRUE(CGRectEqualToRect(item->iconView()->frame(), c.icon)) << c.width;
        auto views = item->subviews();
        ASSERT_EQ(views.size(), 2u);
        // The title label is the second of the item's two subviews.
        EXPECT_TRUE(CGRectEqualToRect(views[1]->frame(), c.title)) << c.width;
        EXPECT_EQ(item->iconView()->contentMode(), UIViewContentMode::ScaleAspectFill);
        EXPECT_TRUE(item->iconView()->clipsToBounds());
    }
}

// The item reads the theme's selected colour at the moment it becomes selected.
TEST(PEToolbarMenuItem, SelectionDimmingAndEntry) {
    auto theme = PEImageEditorTheme::theme();
    auto item = PEToolbarMenuItem::initWithFrame(CGRectMake(0, 0, 70, 80));
    const auto selectedColour = theme->toolbarSelectedButtonColor();

    item->setSelected(true);
    EXPECT_EQ(item->backgroundColor(), selectedColour);
    // Selecting a selected item changes nothing, even when the theme has changed since.
    theme->setToolbarSelectedButtonColor(UIColor::redColor());
    item->setSelected(true);
    // Re-selecting an already selected item keeps the colour it took earlier instead of rereading
    // the theme.
    EXPECT_EQ(item->backgroundColor(), selectedColour);
    item->setSelected(false);
    EXPECT_TRUE(item->backgroundColor()->isEqual(*UIColor::clearColor()));

    item->setUserInteractionEnabled(false);
    // Disabling dims the item to 0.3 alpha; enabling restores full alpha.
    EXPECT_DOUBLE_EQ(item->alpha(), 0.3);
    EXPECT_FALSE(item->isUserInteractionEnabled());
    item->setUserInteractionEnabled(true);
    EXPECT_DOUBLE_EQ(item->alpha(), 1.0);

    // An entry without an icon path clears an icon set before.
    item->setIconImage(UIImage::imageNamed("share.png"));
    ASSERT_NE(item->iconImage(), nullptr);
    auto entry = PEImageToolInfo::alloc();
    entry->setTitle("Crop");
    // Setting a tool entry replaces the icon with the entry's (here none, so null), takes its
    // title, and attaches the entry to the view.
    item->setToolInfo(entry);
    EXPECT_EQ(item->iconImage(), nullptr);
    EXPECT_EQ(item->title(), "Crop");
    EXPECT_EQ(PEViewToolInfo::toolInfo(*item), entry);
}
} // namespace
