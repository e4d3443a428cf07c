// The page's report of its own video reaches the ad view's video controller: any report
// says the ad has video, and each value changes the controller only when it is a number.
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/public/ZADVideoController.h"
#include "ads/render/video/ZADVideoMetadataZMSGHandler.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/ScriptedAdView.h"

#include <gtest/gtest.h>

namespace {

class VideoMetadataZMSGHandlerTest : public ::testing::Test {
protected:
    void send(ZADNotification::Parameters parameters) {
        EXPECT_TRUE(handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters("videoMeta", std::move(parameters)),
            page.adView));
    }
    ZADVideoController& controller() { return *page.adView->videoController(); }

    TaskEnvironment environment;
    ScriptedAdView page;
    std::shared_ptr<ZADVideoMetadataZMSGHandler> handler = ZADVideoMetadataZMSGHandler::init();
};

TEST_F(VideoMetadataZMSGHandlerTest, NumbersUpdateTheControllerAndTextLeavesItsValueAlone) {
    send({{"duration", "30.5"}, {"currentTime", "2.25"}, {"playbackState", "1"}, {"muted", "1"}});
    EXPECT_TRUE(controller().hasVideoContent());
    EXPECT_DOUBLE_EQ(controller().videoDuration(), 30.5);
    EXPECT_DOUBLE_EQ(controller().currentPlaybackTime(), 2.25);
    EXPECT_EQ(controller().videoPlaybackState(), 1u);
    EXPECT_TRUE(controller().videoMuted());

    // Not numbers (or no playback code): nothing changes, but the ad still has video.
    controller().setHasVideoContent(false);
    send(
        {{"duration", "long"}, {"currentTime", "nan"}, {"playbackState", "abc"}, {"muted", "yes"}});
    send({{"playbackState", "-1"}});
    EXPECT_TRUE(controller().hasVideoContent());
    EXPECT_DOUBLE_EQ(controller().videoDuration(), 30.5);
    EXPECT_DOUBLE_EQ(controller().currentPlaybackTime(), 2.25);
    EXPECT_EQ(controller().videoPlaybackState(), 1u);
    EXPECT_TRUE(controller().videoMuted());

    // Each value alone.
    send({{"muted", "0"}});
    send({{"playbackState", "2.9"}});
    EXPECT_FALSE(controller().videoMuted());
    EXPECT_EQ(controller().videoPlaybackState(), 2u);
    EXPECT_DOUBLE_EQ(controller().videoDuration(), 30.5);
}

TEST_F(VideoMetadataZMSGHandlerTest, WithoutAnAdViewNothingHappens) {
    EXPECT_TRUE(handler->handleNotificationAdView(
        ZADNotification::initWithNameParameters("videoMeta", {{"duration", "3"}}), nullptr));
}

} // namespace
