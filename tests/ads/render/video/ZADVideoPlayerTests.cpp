// The native video player of an ad view, driven by the page's "video" messages, on the
// scripted media engine and the mock clock: the events the page hears ("canplaythrough"
// once per source with the clip's facts, "play" and "pause" only after it, "timeupdate"
// every quarter second of playback, "ended", "error"), a second source on the same media
// player, volume and mute through the player or the audio mix, the player's layer under
// the page and its frame, the sources a page may not name, and the player's end with its
// ad view and with its page.
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewVideoHost.h"
#include "ads/render/video/ZADVideoPlayer.h"
#include "ads/render/video/ZADVideoPlayerZMSGHandler.h"
#include "ads/render/zmsg/ZADNotification.h"
#include "platform/avfoundation/AVPlayer.h"
#include "platform/avfoundation/AVPlayerLayer.h"
#include "platform/foundation/NSURL.h"
#include "platform/quartzcore/CALayer.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ads/render/FakeAVPlayerEngine.h"
#include "tests/support/ads/render/PageCommands.h"
#include "tests/support/ads/render/ScriptedAdView.h"

#include <gmock/gmock.h>

#include <cmath>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Tests compare the fake engine's recorded loads against this exact text, so it must match what
// source() sends by default.
constexpr const char* kClipURL = "https://ads.example/clip.mp4";

// Each test gets a mock clock, a scripted ad view with its page engine, and one video handler that
// every message in the test goes through.
class VideoPlayerTest : public ::testing::Test {
protected:
    // Installing the scripted engine before any player exists makes every media player the handler
    // builds a FakeAVPlayerEngine that latest() can reach.
    void SetUp() override { FakeAVPlayerEngine::install(); }

    // Wraps the parameters in a "video" notification for this fixture's ad view and expects the
    // handler to accept it, whatever the action turns out to be.
    void video(ZADNotification::Parameters parameters) {
        EXPECT_TRUE(handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters("video", std::move(parameters)), page.adView));
    }
    // With no argument the page asks for kClipURL.
    void source(const std::string& URL = kClipURL) { video({{"action", "src"}, {"src", URL}}); }
    // Dereferences latest() without a check, so call it only once a source has built a media
    // player, or guard it with latest() as the source test does.
    FakeAVPlayerEngine& media() { return *FakeAVPlayerEngine::latest(); }

    // The "onVideoEvent" messages the page got since the last call, each as its event,
    // with its other keys after a space ("canplaythrough duration=3.000000 ...").
    std::vector<std::string> events() {
        // Posted tasks run first, so messages the player has queued reach the page engine before
        // they are read.
        environment.runUntilIdle();
        std::vector<std::string> described;
        for (const auto& message : messagesSentTo(*page.engine, "onVideoEvent")) {
            std::string text = message["event"].stringValue();
            // Keys come in the dictionary's own order; the expectations rely on it giving
            // duration, videoHeight, videoWidth in that order.
            for (const auto& [key, value] : *message.dictionary()) {
                if (key != "event") {
                    text += " " + key + "=" + value.stringValue();
                }
            }
            described.push_back(text);
        }
        // Clearing the page's scripts makes each call return only what arrived since the previous
        // one, so a second call with nothing new returns an empty list.
        page.engine->scripts.clear();
        return described;
    }

    // Declared first, so it is destroyed last, after the view and the handler that post tasks to
    // it.
    TaskEnvironment environment;
    // Tests reset this view's adView to check what ends with it.
    ScriptedAdView page;
    // The same handler object also serves the extra views some tests build; each view's player is
    // read back from that view's own video host.
    std::shared_ptr<ZADVideoPlayerZMSGHandler> handler = ZADVideoPlayerZMSGHandler::init();
};

// The source is loaded exactly once, and recorded as kClipURL.
TEST_F(VideoPlayerTest, CanPlayThroughOnceWithTheClipsFactsAndPlayPauseOnlyAfterIt) {
    source();
    EXPECT_THAT(media().loads, ElementsAre(kClipURL));
    // The page plays before the clip can play through: the player plays, the page hears
    // nothing of it yet.
    video({{"action", "play"}});
    video({{"action", "pause"}});
    EXPECT_THAT(events(), ElementsAre("timeupdate time=0.000000", "timeupdate time=0.000000"));

    // A duration of 3.5 and a 320 by 180 picture give one canplaythrough, with the duration at six
    // decimals and the size as whole numbers.
    media().readMedia(3.5, CGSizeMake(320, 180));
    EXPECT_THAT(events(),
                ElementsAre("canplaythrough duration=3.500000 videoHeight=180 videoWidth=320"));
    // Buffering news after that sends nothing more.
    media().buffer(100);
    // Once sent, canplaythrough is not repeated for the same source.
    EXPECT_THAT(events(), IsEmpty());

    video({{"action", "play"}});
    // In 0.6 s of mock time with a tick every 0.25 s, ticks fall at 0, 0.25 and 0.5; the pause
    // then reports its own position, 0.6, which lies off the quarter grid.
    environment.fastForwardBy(0.6);
    video({{"action", "pause"}});
    EXPECT_THAT(events(),
                ElementsAre("play", "timeupdate time=0.000000", "timeupdate time=0.250000",
                            "timeupdate time=0.500000", "pause", "timeupdate time=0.600000"));
    // The end brings "ended" alone, with no further timeupdate.
    media().reachEnd();
    EXPECT_THAT(events(), ElementsAre("ended"));
}

TEST_F(VideoPlayerTest, CanPlayThroughWaitsForADurationAndForPlaybackToKeepUp) {
    source();
    // Read without a duration: no event until one comes.
    media().readMedia(NAN, CGSizeMake(640, 360));
    // Read without a duration and buffered to 40%: neither condition is met yet.
    media().buffer(40);
    EXPECT_THAT(events(), IsEmpty());
    // A duration while buffering at 40%: still not.
    media().changeDuration(12);
    EXPECT_THAT(events(), IsEmpty());
    // Only when buffering reaches 100% with a duration of 12 known does the event come, and it
    // carries the 640 by 360 size read earlier.
    media().buffer(100);
    EXPECT_THAT(events(),
                ElementsAre("canplaythrough duration=12.000000 videoHeight=360 videoWidth=640"));
}

TEST_F(VideoPlayerTest, ASecondSourceReusesTheMediaPlayerAndCanPlayThroughAgain) {
    source();
    // Kept so the second source can be shown to leave the same AVPlayer and layer objects in
    // place.
    auto avPlayer = page.adView->videoHost()->videoPlayer()->player();
    auto layer = page.adView->videoHost()->videoPlayerLayer();
    media().readMedia(3, CGSizeMake(320, 180));
    video({{"action", "play"}});
    EXPECT_THAT(events(),
                ElementsAre("canplaythrough duration=3.000000 videoHeight=180 videoWidth=320",
                            "play", "timeupdate time=0.000000"));

    source("https://ads.example/second.webm");
    EXPECT_EQ(page.adView->videoHost()->videoPlayer()->player(), avPlayer);
    EXPECT_EQ(page.adView->videoHost()->videoPlayerLayer(), layer);
    // A single live engine shows that no second media player was built.
    EXPECT_EQ(FakeAVPlayerEngine::alive(), 1);
    EXPECT_THAT(media().loads, ElementsAre(kClipURL, "https://ads.example/second.webm"));
    // The first clip's end no longer counts; the new one can play through anew (no
    // audio, no picture: -1 by -1).
    media().readMedia(5, CGSizeZero, false);
    // Other messages may come with the new source, so the test pins only that canplaythrough is
    // among them and that "ended" is not.
    auto heard = events();
    EXPECT_THAT(heard, ::testing::Contains(
                           "canplaythrough duration=5.000000 videoHeight=-1 videoWidth=-1"));
    EXPECT_THAT(heard, ::testing::Not(::testing::Contains("ended")));
}

TEST_F(VideoPlayerTest, ErrorWhenTheMediaFailsNotWhenItBecomesReady) {
    source();
    media().readMedia(3, CGSizeMake(320, 180));
    EXPECT_THAT(events(),
                ElementsAre("canplaythrough duration=3.000000 videoHeight=180 videoWidth=320"));
    // The broken source goes to the player that already played the first clip.
    source("https://ads.example/broken.mp4");
    media().fail();
    // The new source brings a timeupdate at 0 and the failure brings "error", while readiness
    // before it brought none.
    EXPECT_THAT(events(), ElementsAre("timeupdate time=0.000000", "error"));
}

TEST_F(VideoPlayerTest, MuteAndUnmuteRestoreTheVolumeThroughThePlayerOrTheAudioMix) {
    // One round has the engine keep a volume of its own; the other has it keep none, so the volume
    // must reach the current item's audio mix.
    for (bool volumeOfItsOwn : {true, false}) {
        SCOPED_TRACE(volumeOfItsOwn ? "player's volume" : "audio mix");
        // A fresh view each round keeps the first round's player out of the second; media() is
        // then the engine this view's source just made.
        ScriptedAdView view;
        auto send = [&](ZADNotification::Parameters parameters) {
            handler->handleNotificationAdView(
                ZADNotification::initWithNameParameters("video", std::move(parameters)),
                view.adView);
        };
        send({{"action", "src"}, {"src", kClipURL}});
        // Set between the source and readMedia, so the choice is in place before the item is read.
        media().volumeOfItsOwn = volumeOfItsOwn;
        media().readMedia(3, CGSizeMake(320, 180));
        auto item = view.adView->videoHost()->videoPlayer()->player()->currentItem();
        // The page's volume, as the engine or the mix plays it.
        auto heard = [&]() -> double {
            if (volumeOfItsOwn) {
                return media().muted ? 0 : media().volume;
            }
            return item->audioMix() ? item->audioMix()->inputParameters().at(0)->volume() : 1.0;
        };

        // 0.4 plays as 0.4, mute drops it to 0, and unmute restores 0.4 rather than 1, so the
        // player keeps the page's volume while muted.
        send({{"action", "volume"}, {"volume", "0.4"}});
        EXPECT_FLOAT_EQ(heard(), 0.4);
        send({{"action", "muted"}, {"muted", "1"}});
        EXPECT_FLOAT_EQ(heard(), 0);
        send({{"action", "muted"}, {"muted", "0"}});
        EXPECT_FLOAT_EQ(heard(), 0.4);
        // Without a value nothing changes.
        send({{"action", "volume"}});
        send({{"action", "muted"}});
        EXPECT_FLOAT_EQ(heard(), 0.4);
        // The player's own stored values also stay at 0.4 and unmuted after the empty messages.
        EXPECT_FLOAT_EQ(view.adView->videoHost()->videoPlayer()->volume(), 0.4f);
        EXPECT_FALSE(view.adView->videoHost()->videoPlayer()->muted());
    }
}

TEST_F(VideoPlayerTest, TheAudioMixHoldsItsVolumeBetweenZeroAndOne) {
    source();
    media().readMedia(3, CGSizeMake(320, 180));
    auto player = page.adView->videoHost()->videoPlayer();
    auto item = player->player()->currentItem();
    struct Case {
        float volume;
        bool mixed;
        float heard;
    };
    // 0.5 gets a mix at 0.5. Both 1.5 and 1 leave no mix, so anything at full volume or above
    // plays unmixed. -2 is held at 0 with a mix. NaN leaves no mix.
    for (const Case& c : {Case{0.5f, true, 0.5f}, Case{1.5f, false, 1}, Case{1, false, 1},
                          Case{-2, true, 0}, Case{NAN, false, 1}}) {
        SCOPED_TRACE(c.volume);
        player->setAudioMixVolume(c.volume);
        // A mix must be present exactly when the case says so; otherwise the next checks would
        // read a missing mix.
        ASSERT_EQ(item->audioMix() != nullptr, c.mixed);
        if (c.mixed) {
            ASSERT_EQ(item->audioMix()->inputParameters().size(), 1u);
            // The single input parameter must aim at the asset's first audio track, or the mix
            // would change no sound.
            EXPECT_EQ(item->audioMix()->inputParameters()[0]->trackID(),
                      item->asset()->tracksWithMediaType(AVMediaTypeAudio)[0]->trackID());
            EXPECT_FLOAT_EQ(item->audioMix()->inputParameters()[0]->volume(), c.heard);
        }
    }
}

TEST_F(VideoPlayerTest, VolumeAndMuteSetBeforeTheSourceApplyToTheNewPlayer) {
    // "new" makes a player without a media player, so the volume and mute that follow are held
    // until the source builds one.
    video({{"action", "new"}});
    video({{"action", "volume"}, {"volume", "0.25"}});
    video({{"action", "muted"}, {"muted", "1"}});
    source();
    // The engine the source just built starts with the held 0.25 and mute.
    EXPECT_DOUBLE_EQ(media().volume, 0.25);
    EXPECT_TRUE(media().muted);
}

TEST_F(VideoPlayerTest, PositionNeedsAllFourValuesElseTheLayerFillsTheView) {
    struct Case {
        ZADNotification::Parameters parameters;
        CGRect cached;
        CGRect layer;
    };
    // The layer's frame when no position is cached; the scripted view is 320 by 50.
    const CGRect whole = CGRectMake(0, 0, 320, 50);
    const Case cases[] = {
        {{{"x", "10"}, {"y", "5"}, {"w", "160"}, {"h", "40"}},
         CGRectMake(10, 5, 160, 40),
         CGRectMake(10, 5, 160, 40)},
        {{{"x", "10"}, {"y", "5"}, {"w", "160"}}, CGRectZero, whole},
        {{}, CGRectZero, whole},
        // Not numbers count as 0; infinities too.
        {{{"x", "abc"}, {"y", "inf"}, {"w", "1e999"}, {"h", "40"}},
         CGRectMake(0, 0, 0, 40),
         CGRectMake(0, 0, 0, 40)},
    };
    // The player and its layer must exist before any position can be applied.
    video({{"action", "new"}});
    source();
    for (const auto& c : cases) {
        // The case is copied so that "action" can be added without touching the const table.
        auto parameters = c.parameters;
        parameters["action"] = "position";
        video(parameters);
        // Layout runs before the layer is read, so the compared frame is the one the host applied.
        page.adView->layoutIfNeeded();
        EXPECT_EQ(page.adView->videoHost()->cachedVideoPlayerFrame(), c.cached);
        // In the last case, "1e999" overflows a double to infinity and so counts as 0 with the
        // others, giving 0, 0, 0, 40 both cached and on the layer.
        EXPECT_EQ(page.adView->videoHost()->videoPlayerLayer()->frame(), c.layer);
    }
}

TEST_F(VideoPlayerTest, ThePlayerLayerLiesUnderThePageAndHidesShowsAndTurns) {
    // The frame given with "new" is cached, but there is no layer yet to put it on.
    video({{"action", "new"}, {"x", "0"}, {"y", "0"}, {"w", "100"}, {"h", "50"}});
    // "new" makes the player; its media player (and layer) come with the first source.
    ASSERT_NE(page.adView->videoHost()->videoPlayer(), nullptr);
    EXPECT_EQ(page.adView->videoHost()->videoPlayerLayer(), nullptr);
    source();
    auto layer = page.adView->videoHost()->videoPlayerLayer();
    ASSERT_NE(layer, nullptr);
    // Being the view layer's first sublayer puts the picture beneath everything else the view
    // draws.
    EXPECT_EQ(page.adView->layer()->sublayers().front(), layer);
    EXPECT_EQ(layer->player(), page.adView->videoHost()->videoPlayer()->player());
    // With aspect gravity the clip keeps its proportions inside the layer instead of being
    // stretched.
    EXPECT_EQ(layer->videoGravity(), AVLayerVideoGravityResizeAspect);

    video({{"action", "hide"}});
    EXPECT_TRUE(layer->isHidden());
    video({{"action", "show"}});
    EXPECT_FALSE(layer->isHidden());
    // A 90 degree turn gives the matrix a = cos 90 = 0 and b = sin 90 = 1, which the near checks
    // allow for rounding.
    video({{"action", "rotation"}, {"degrees", "90"}});
    const CGAffineTransform turn = CATransform3DGetAffineTransform(layer->transform());
    EXPECT_NEAR(turn.a, 0, 1e-9);
    EXPECT_NEAR(turn.b, 1, 1e-9);
    // "#00ff00" must parse to opaque green, components 0, 1, 0 and alpha 1.
    auto isGreen = [&] {
        auto colour = page.adView->layer()->backgroundColor();
        return colour && CGColorEqualToColor(*colour, CGColorMake(0, 1, 0, 1));
    };
    video({{"action", "background"}, {"color", "#00ff00"}});
    EXPECT_TRUE(isGreen());
    // Not hexadecimal: nothing changes.
    video({{"action", "background"}, {"color", "green"}});
    EXPECT_TRUE(isGreen());
}

TEST_F(VideoPlayerTest, SeekLoadAndUnknownActions) {
    source();
    media().readMedia(3, CGSizeMake(320, 180));
    // The seek to 1.5 is recorded; "load" after a source does not load again, and "rewind" and an
    // empty message do nothing, so one seek and one load remain.
    video({{"action", "currentTime"}, {"time", "1.5"}});
    video({{"action", "load"}});
    video({{"action", "rewind"}});
    video({});
    EXPECT_THAT(media().seeks, ElementsAre(1.5));
    EXPECT_THAT(media().loads, ElementsAre(kClipURL));
    // Before any player, the player's actions do nothing.
    ScriptedAdView other;
    // A view with no player receives each of the player's actions without a value.
    for (const char* action :
         {"play", "pause", "load", "currentTime", "volume", "muted", "hide", "show", "rotation"}) {
        handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters("video", {{"action", action}}), other.adView);
    }
    // None of these actions creates a player.
    EXPECT_EQ(other.adView->videoHost()->videoPlayer(), nullptr);
}

TEST_F(VideoPlayerTest, OnlyWebSourcesAndThisViewsPrecachedFilesPlay) {
    TempFolder cache;
    TempFolder elsewhere;
    const std::string cached = cache.write("ad/clip.mp4", "bytes");
    const std::string outside = elsewhere.write("clip.mp4", "bytes");
    // Only files under the "ad" subfolder of the cache count as this view's precached files.
    page.adView->videoHost()->addVideoCacheFolder(cache.path() + "/ad");
    struct Case {
        std::string src;
        bool plays;
    };
    // The scheme is compared without regard to case. A path that starts in the cache folder but
    // climbs out with "..", the folder itself, other schemes, and text that is no URL are all
    // refused.
    const Case cases[] = {
        {"http://ads.example/a.mp4", true},
        {"HTTPS://ads.example/a.mp4", true},
        {"file://" + cached, true},
        {"file://" + outside, false},
        {"file://" + cache.path() + "/ad/../../" + outside.substr(1), false},
        {"file://" + cache.path() + "/ad", false},
        {"ftp://ads.example/a.mp4", false},
        {"data:video/mp4;base64,AAAA", false},
        {"javascript:alert(1)", false},
        {"not a url", false},
    };
    // The log is captured across all cases and checked once at the end.
    CapturedLog log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.src);
        // latest() is null until the first accepted source, so the count is 0 then.
        const size_t loadsBefore = FakeAVPlayerEngine::latest() ? media().loads.size() : 0;
        source(c.src);
        const size_t loadsAfter = FakeAVPlayerEngine::latest() ? media().loads.size() : 0;
        // A source counts as played exactly when the engine gains a load.
        EXPECT_EQ(loadsAfter > loadsBefore, c.plays);
        if (!c.plays) {
            // A refused source must give the page "error" and nothing else.
            EXPECT_THAT(events(), ElementsAre("error"));
        }
        // Leftover messages are drained so that the next case starts from an empty list.
        events();
    }
    // At least one refusal must be logged with "is not played".
    EXPECT_THAT(log.lines(), ::testing::Contains(::testing::HasSubstr("is not played")));
}

TEST_F(VideoPlayerTest, ThePipelineGoesWithItsAdView) {
    source();
    media().readMedia(3, CGSizeMake(320, 180));
    video({{"action", "play"}});
    // A weak pointer observes the media player's release without keeping it alive.
    std::weak_ptr<AVPlayer> avPlayer = page.adView->videoHost()->videoPlayer()->player();
    EXPECT_EQ(FakeAVPlayerEngine::alive(), 1);
    page.adView.reset();
    // Posted tasks run so that any teardown queued by the view's end completes before the checks.
    environment.runUntilIdle();
    EXPECT_TRUE(avPlayer.expired());
    EXPECT_EQ(FakeAVPlayerEngine::alive(), 0);
    // No timer of the gone player fires.
    environment.fastForwardBy(1);
}

// A banner shows its ads one after another in one view: the next ad's page must not play
// or show the last one's clip, nor play from the last one's precache folder.
TEST_F(VideoPlayerTest, ANewPageStartsWithoutTheLastPagesVideo) {
    TempFolder cache;
    const std::string cached = cache.write("ad/clip.mp4", "bytes");
    page.adView->videoHost()->addVideoCacheFolder(cache.path() + "/ad");
    // A 100 by 50 frame is cached here so the test can show it does not reach the next page.
    video({{"action", "new"}, {"x", "0"}, {"y", "0"}, {"w", "100"}, {"h", "50"}});
    source();
    media().readMedia(3, CGSizeMake(320, 180));
    video({{"action", "play"}});
    ASSERT_NE(page.adView->videoHost()->videoPlayerLayer(), nullptr);
    std::weak_ptr<AVPlayerLayer> layer = page.adView->videoHost()->videoPlayerLayer();
    std::weak_ptr<AVPlayer> avPlayer = page.adView->videoHost()->videoPlayer()->player();
    // The old page's messages are drained so that only what follows the page change is checked.
    events();

    // Loading new HTML into the same view is the page change.
    page.adView->loadHTMLStringBaseURL("<p>next ad</p>",
                                       NSURL::URLWithString("https://ads.example/next"));
    environment.runUntilIdle();
    EXPECT_EQ(page.adView->videoHost()->videoPlayer(), nullptr);
    EXPECT_EQ(page.adView->videoHost()->videoPlayerLayer(), nullptr);
    EXPECT_TRUE(layer.expired()) << "the picture is still in the view's layers";
    EXPECT_TRUE(avPlayer.expired());
    EXPECT_EQ(FakeAVPlayerEngine::alive(), 0);
    // The file played from the precache folder for the old page is no longer playable, so the
    // folder's registration ends with the page.
    EXPECT_FALSE(page.adView->videoHost()->isPlayableVideoURL(*NSURL::fileURLWithPath(cached)));
    // A second of mock time passes with no timeupdate, because the old player's ticks stopped with
    // it.
    environment.fastForwardBy(1);
    EXPECT_THAT(events(), IsEmpty());

    // The new page's own video starts afresh: a new player whose layer fills the view.
    EXPECT_EQ(page.adView->videoHost()->cachedVideoPlayerFrame(), CGRectZero);
    // The new page's source builds a fresh player.
    source();
    page.adView->layoutIfNeeded();
    ASSERT_NE(page.adView->videoHost()->videoPlayerLayer(), nullptr);
    // With the old 100 by 50 frame gone, the layer fills the whole 320 by 50 view.
    EXPECT_EQ(page.adView->videoHost()->videoPlayerLayer()->frame(), CGRectMake(0, 0, 320, 50));
}

TEST_F(VideoPlayerTest, PauseVideoPausesThePlayer) {
    source();
    media().readMedia(3, CGSizeMake(320, 180));
    video({{"action", "play"}});
    // The pause comes from the app through the view, not from a page message, and the page still
    // hears "pause".
    page.adView->pauseVideo();
    EXPECT_FALSE(media().playing);
    EXPECT_THAT(events(), ::testing::Contains("pause"));
}

} // namespace
