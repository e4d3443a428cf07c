// The debug menu's stand-in writes the server's debug text to the log: only its start.
#include "ads/render/ZADDebugOptionsMenuSheet.h"
#include "tests/support/CapturedLog.h"

#include <gmock/gmock.h>

namespace {

TEST(DebugOptionsMenuSheetTest, TheServersDebugTextIsQuotedOnlyByItsStart) {
    CapturedLog log;
    auto sheet = ZADDebugOptionsMenuSheet::init();
    sheet->showWithAdDebugDialogStringRootViewController(std::string(100000, 'd'), nullptr);
    sheet->showWithAdDebugDialogStringRootViewController(std::nullopt, nullptr);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_LT(log.lines()[0].size(), 200u);
    EXPECT_THAT(log.lines()[0], ::testing::EndsWith("(100000 bytes)"));
    EXPECT_THAT(log.lines()[1], ::testing::EndsWith("not available"));
}

} // namespace
