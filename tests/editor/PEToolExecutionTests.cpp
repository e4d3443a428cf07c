#include "editor/PEToolExecution.h"

#include "editor/PEImageToolBase.h"
#include "editor/PEImageToolInfo.h"
#include "platform/dispatch/GlobalThreadPool.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIImage.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/editor/FakeImageToolHost.h"
#include "tests/support/editor/ToolAnswer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::shared_ptr<UIImage> smallPicture() {
    return UIImage::imageWithCGImage(
        makeImage(8, 6, CGImagePixelFormat::ARGB32Premultiplied, [](size_t x, size_t y) {
            return 0xff000000u | uint32_t(x * 30) << 8 | uint32_t(y * 40);
        }));
}

// Spinners anywhere under `view`: some tools put theirs over the picture.
size_t spinnersIn(const UIView& view) {
    size_t count = subviewsOfKind<UIActivityIndicatorView>(view).size();
    for (const auto& subview : view.subviews()) {
        count += spinnersIn(*subview);
    }
    return count;
}

constexpr PEToolMessage kFailed{"PEToolExecutionTest_FailedMessage", "failed"};

size_t held() {
    return GlobalThreadPool::shared().pendingTaskCount();
}

// What one OK was answered, and how often.
struct Answers {
    std::vector<ToolAnswer> got;
    PECoreImageRender::Answer next() {
        const size_t index = got.size();
        got.emplace_back();
        return [this, index](std::shared_ptr<UIImage> image, std::shared_ptr<NSError> error,
                             std::shared_ptr<NSObject>) {
            got[index].image = std::move(image);
            got[index].error = std::move(error);
            ++got[index].calls;
        };
    }
};

TEST(PEToolExecutionTest, AnOkWhileOneRendersJoinsItBehindTheSameSpinner) {
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    auto parent = UIView::initWithFrame(CGRectMake(0, 0, 100, 100));
    const auto picture = smallPicture();
    int renders = 0;
    const auto render = [&renders, picture] {
        ++renders;
        return picture;
    };
    PEToolExecution execution;
    Answers answers;
    answers.got.reserve(6);

    execution.run(parent, CGPointMake(50, 50), render, answers.next(), "Tool", kFailed);
    execution.run(parent, CGPointMake(50, 50), render, answers.next(), "Tool", kFailed);
    EXPECT_EQ(held(), 1u);
    EXPECT_EQ(spinnersIn(*parent), 1u);
    environment.runUntilIdle();
    EXPECT_EQ(renders, 1);
    for (const auto& answer : answers.got) {
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.image, picture);
        EXPECT_FALSE(answer.error);
    }

    // A render that fails leaves the spinner up; the next OK renders again behind it.
    execution.run(
        parent, CGPointMake(50, 50), [] { return std::shared_ptr<UIImage>(); }, answers.next(),
        "Tool", kFailed);
    environment.runUntilIdle();
    ASSERT_TRUE(answers.got[2].error);
    EXPECT_EQ(answers.got[2].error->domain(), "Tool");
    EXPECT_EQ(answers.got[2].error->localizedDescription(), "failed");
    execution.run(parent, CGPointMake(50, 50), render, answers.next(), "Tool", kFailed);
    EXPECT_EQ(spinnersIn(*parent), 1u);
    environment.runUntilIdle();
    EXPECT_EQ(answers.got[3].image, picture);
    EXPECT_EQ(renders, 2);

    // Ended while a picture is on its way: the spinner goes, the picture is answered as an
    // error, and so is an OK from then on, at once.
    execution.run(parent, CGPointMake(50, 50), render, answers.next(), "Tool", kFailed);
    execution.end();
    EXPECT_EQ(spinnersIn(*parent), 0u);
    environment.runUntilIdle();
    EXPECT_EQ(answers.got[4].calls, 1);
    EXPECT_FALSE(answers.got[4].image);
    ASSERT_TRUE(answers.got[4].error);
    EXPECT_EQ(answers.got[4].error->localizedDescription(),
              "The tool ended before the picture was ready.");
    execution.run(parent, CGPointMake(50, 50), render, answers.next(), "Tool", kFailed);
    EXPECT_EQ(answers.got[5].calls, 1);
    ASSERT_TRUE(answers.got[5].error);
    EXPECT_EQ(answers.got[5].error->localizedDescription(), "The tool is not open.");
    EXPECT_EQ(held(), 0u);
    EXPECT_EQ(spinnersIn(*parent), 0u);
}

TEST(PEToolExecutionTest, APictureWhoseToolIsGoneIsAnsweredAsAnError) {
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    Answers answers;
    answers.got.reserve(1);
    auto execution = std::make_unique<PEToolExecution>();
    execution->run(nullptr, CGPointZero, smallPicture, answers.next(), "Tool", kFailed);
    execution.reset();
    environment.runUntilIdle();
    EXPECT_EQ(answers.got[0].calls, 1);
    EXPECT_FALSE(answers.got[0].image);
    EXPECT_TRUE(answers.got[0].error);
}

// The tools that render their OK in the background: a second OK before the first is back
// starts no second render and puts up no second spinner (the resize tool shows none), and
// both are answered with the one picture. Once the tool ends its spinner goes, a picture
// still on its way is answered as an error, and so is an OK from then on, at once.
TEST(PEToolExecutionTest, ToolsAnswerTwoOksWithOneRenderAndOneSpinner) {
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    const struct {
        const char* name;
        size_t spinners;
    } cases[] = {{"PEAdjustmentTool", 1}, {"PEEffectTool", 1}, {"PEResizeTool", 0},
                 {"PEToneCurveTool", 1},  {"PERotateTool", 1}, {"PEBlurTool", 1}};
    for (const auto& [name, spinners] : cases) {
        SCOPED_TRACE(name);
        auto host = FakeImageToolHost::withImage(smallPicture());
        auto entry = PEImageToolInfo::toolInfoForToolClass(name);
        ASSERT_TRUE(entry);
        auto tool = host->openTool(entry);
        ASSERT_TRUE(tool);
        environment.runUntilIdle();

        const size_t before = held();
        Answers answers;
        answers.got.reserve(5);
        tool->executeWithCompletionBlock(answers.next());
        tool->executeWithCompletionBlock(answers.next());
        EXPECT_EQ(held(), before + 1);
        EXPECT_EQ(spinnersIn(*host->view()), spinners);
        environment.runUntilIdle();
        for (const auto& answer : answers.got) {
            EXPECT_EQ(answer.calls, 1);
            EXPECT_TRUE(answer.image);
            EXPECT_EQ(answer.image, answers.got[0].image);
        }
        // A third OK reuses the spinner that stayed up.
        tool->executeWithCompletionBlock(answers.next());
        EXPECT_EQ(spinnersIn(*host->view()), spinners);

        host->back(*tool);
        EXPECT_EQ(spinnersIn(*host->view()), 0u);
        tool->executeWithCompletionBlock(answers.next());
        EXPECT_EQ(answers.got[3].calls, 1);
        EXPECT_FALSE(answers.got[3].image);
        EXPECT_TRUE(answers.got[3].error);
        environment.runUntilIdle();
        EXPECT_EQ(answers.got[2].calls, 1);
        EXPECT_FALSE(answers.got[2].image);
        EXPECT_TRUE(answers.got[2].error);
    }
}

} // namespace
