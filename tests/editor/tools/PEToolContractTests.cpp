// The two rules every editor tool keeps, checked on each of them: it works on the editor's
// current picture, never on what the image view shows, and its OK answers through the one
// OK runner (a second OK joins the first, a late picture is not handed over, an OK after
// the end is an error at once).
#include "editor/PEImageToolBase.h"
#include "editor/PEImageToolInfo.h"
#include "platform/foundation/NSError.h"
#include "platform/graphics/CGImage.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/editor/DistinctPicture.h"
#include "tests/support/editor/FakeImageToolHost.h"
#include "tests/support/editor/ToolAnswer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr const char* kTools[] = {
    "PEAdjustmentTool", "PEBlurTool",    "PEClippingTool",  "PEEffectTool", "PEFilterTool",
    "PEResizeTool",     "PERotateTool",  "PEToneCurveTool", "PEDrawTool",   "PESplashTool",
    "PEEmoticonTool",   "PEStickerTool", "PETextTool"};

constexpr uint32_t kDecoyColour = 0xffff00ff;

class PEToolContractTest : public ::testing::Test {
protected:
    // A 64 x 48 picture whose view shows a square of another colour, as it shows another
    // tool's leftover preview; the tool opened on it and its panels settled.
    std::shared_ptr<PEImageToolBase> open(const char* name) {
        host = FakeImageToolHost::withImage(distinctPicture(64, 48));
        host->imageView()->setImage(
            UIImage::imageWithCGImage(makeImage(30, 30, CGImagePixelFormat::ARGB32Premultiplied,
                                                [](size_t, size_t) { return kDecoyColour; })));
        window->addSubview(host->view());
        window->makeKeyAndVisible();
        auto entry = PEImageToolInfo::toolInfoForToolClass(name);
        auto tool = entry ? host->openTool(entry) : nullptr;
        environment.fastForwardBy(0.3);
        environment.runUntilIdle();
        return tool;
    }

    TaskEnvironment environment;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 568));
    std::shared_ptr<FakeImageToolHost> host;
};

TEST_F(PEToolContractTest, EachToolWorksOnTheEditorsPictureNotOnWhatTheViewShows) {
    for (const char* name : kTools) {
        SCOPED_TRACE(name);
        auto tool = open(name);
        ASSERT_TRUE(tool);
        const ToolAnswer answer = pressOK(*tool, [this] { environment.runUntilIdle(); });
        ASSERT_EQ(answer.calls, 1);
        ASSERT_TRUE(answer.image) << (answer.error ? answer.error->localizedDescription() : "");
        const CGImageRef pixels = answer.image->uprightCGImage();
        EXPECT_EQ(pixels->width(), 64u);
        EXPECT_EQ(pixels->height(), 48u);
        EXPECT_NE(pixels->pixelAt(32, 24), kDecoyColour);
        host->back(*tool);
        environment.fastForwardBy(0.3);
    }
}

TEST_F(PEToolContractTest, EachToolAnswersOKThroughTheOneRunner) {
    for (const char* name : kTools) {
        SCOPED_TRACE(name);
        auto tool = open(name);
        ASSERT_TRUE(tool);
        // A second OK while the first renders joins it: both get the same picture.
        std::vector<ToolAnswer> joined;
        const ToolAnswer first = pressOK(*tool, [&] {
            joined.push_back(pressOK(*tool, [this] { environment.runUntilIdle(); }));
        });
        ASSERT_EQ(joined.size(), 1u);
        EXPECT_EQ(first.calls, 1);
        EXPECT_EQ(joined[0].calls, 1);
        ASSERT_TRUE(first.image);
        EXPECT_EQ(joined[0].image, first.image);

        // A picture on its way when the tool ends is not handed over, but OK is answered.
        const ToolAnswer late = pressOK(*tool, [&] {
            host->back(*tool);
            environment.runUntilIdle();
        });
        EXPECT_EQ(late.calls, 1);
        EXPECT_FALSE(late.image);
        EXPECT_TRUE(late.error);
        // After the end: an error at once.
        const ToolAnswer ended = pressOK(*tool);
        EXPECT_EQ(ended.calls, 1);
        EXPECT_FALSE(ended.image);
        EXPECT_TRUE(ended.error);
        environment.fastForwardBy(0.3);
    }
}

} // namespace
