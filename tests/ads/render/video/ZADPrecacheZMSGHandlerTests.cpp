// The page's precaching of a video against a loopback server: the download's progress
// (no more often than its interval), its end with the file's bytes, an abort that deletes
// the file (whatever "abort" says), other sources that start nothing and hear their own
// cancel, every source ending (those that are no web address at once), the download
// belonging to its page (the ad view's next page starts afresh), and what a server cannot
// do to the disk (a name that climbs out of the folder, a file larger than the limit, an
// answer that is no success, a folder the file cannot be made in; a partial file is deleted
// at once).
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewVideoHost.h"
#include "ads/render/video/ZADPrecacheZMSGHandler.h"
#include "ads/signals/ZADDevice.h"
#include "platform/base/NSRunLoop.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSURL.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/render/ScriptedAdView.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

// One "onPrecacheEvent" as the page heard it.
struct PageEvent {
    std::string event;
    int64_t bytesLoaded = 0;
    int64_t totalBytes = 0;
    std::string src;
    std::string cachedSrc;
};

std::string fileContents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class PrecacheZMSGHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        video = std::string(300 * 1024, '\0');
        for (size_t i = 0; i < video.size(); ++i) {
            video[i] = static_cast<char>(i * 7 % 251);
        }
        server.server().Get("/clip.mp4",
                            [this](const httplib::Request&, httplib::Response& response) {
                                response.set_content(video, "video/mp4");
                            });
        // The first half, then the rest once the test lets it go.
        server.server().Get("/held.mp4", [this](const httplib::Request&,
                                                httplib::Response& response) {
            response.set_content_provider(
                video.size(), "video/mp4", [this](size_t offset, size_t, httplib::DataSink& sink) {
                    const size_t half = video.size() / 2;
                    if (offset == 0) {
                        return sink.write(video.data(), half);
                    }
                    server.hold();
                    return sink.write(video.data() + half, video.size() - half);
                });
        });
        server.server().Get("/named", [](const httplib::Request& request,
                                         httplib::Response& response) {
            response.set_header("Content-Disposition",
                                "attachment; filename=\"" + request.get_param_value("as") + "\"");
            response.set_content("named", "video/mp4");
        });
        server.server().Get("/missing.mp4",
                            [](const httplib::Request&, httplib::Response& response) {
                                response.status = 404;
                                response.set_content("no such clip", "text/plain");
                            });
        ASSERT_TRUE(server.start());
        // The engine's device empties the temporary folder when it is first made.
        ZADDevice::sharedInstance();
        environment.runUntilIdle();
    }

    void send(ZADNotification::Parameters parameters) {
        EXPECT_TRUE(handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters("precache", std::move(parameters)),
            page.adView));
    }
    // The page's precache events since the last call.
    std::vector<PageEvent> pageEvents() {
        std::vector<PageEvent> events;
        const std::string prefix = R"(ROZU_ReceiveMessage("onPrecacheEvent", )";
        for (const auto& script : page.engine->scripts) {
            if (!script.starts_with(prefix)) {
                continue;
            }
            const std::string json =
                script.substr(prefix.size(), script.size() - prefix.size() - 2);
            auto parsed = ZADJSONAdditions::zad_decodedJSONObject(json);
            if (parsed.hasError()) {
                ADD_FAILURE() << script;
                continue;
            }
            const PlistValue info = std::move(parsed).value();
            events.push_back({info["event"].stringValue(), info["bytesLoaded"].integerValue(),
                              info["totalBytes"].integerValue(), info["src"].stringValue(),
                              info["cachedSrc"].stringValue()});
        }
        page.engine->scripts.clear();
        return events;
    }
    static std::string pathOf(const std::string& fileURL) {
        auto url = NSURL::URLWithString(fileURL);
        return url ? url->path() : std::string();
    }

    TestHome home;
    TaskEnvironment environment;
    ScriptedAdView page;
    std::shared_ptr<ZADPrecacheZMSGHandler> handler = ZADPrecacheZMSGHandler::init();
    std::string video;
    // Last, so it is the first to go: its threads stop before what they send or touch.
    LoopbackServer server;
};

TEST_F(PrecacheZMSGHandlerTest, ADownloadReportsGrowingProgressThenItsCompleteFile) {
    const std::string source = server.url("/held.mp4");
    // The server sends its second half once the page has heard of the first; the main
    // loop runs until the page hears the end (waiting for the download to go idle would
    // wait for the half the server holds back).
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    page.engine->answer = [&](const std::string& script) {
        if (script.find("precacheProgress") != std::string::npos &&
            script.find(R"("bytesLoaded":0,)") == std::string::npos) {
            server.release();
        }
        if (script.find("precacheComplete") != std::string::npos ||
            script.find("precacheCanceled") != std::string::npos) {
            loop.stop();
        }
        return script;
    };
    send({{"src", source}});
    loop.run();
    environment.runUntilIdle();
    const auto events = pageEvents();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().event, "precacheProgress");
    EXPECT_EQ(events.front().bytesLoaded, 0);
    int64_t last = -1;
    for (size_t i = 0; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].event, "precacheProgress");
        EXPECT_GT(events[i].bytesLoaded, last) << "event " << i;
        last = events[i].bytesLoaded;
    }
    const PageEvent& end = events.back();
    EXPECT_EQ(end.event, "precacheComplete");
    EXPECT_EQ(end.bytesLoaded, static_cast<int64_t>(video.size()));
    EXPECT_EQ(end.totalBytes, static_cast<int64_t>(video.size()));
    EXPECT_EQ(end.src, source);
    const std::string cached = pathOf(end.cachedSrc);
    EXPECT_TRUE(cached.starts_with(ZADDevice::temporaryPathWithCreation(false))) << cached;
    EXPECT_EQ(std::filesystem::path(cached).filename(), "held.mp4");
    EXPECT_TRUE(fileContents(cached) == video) << "the cached file holds the clip's bytes";
    // The ad view's player may play it, and no other file.
    EXPECT_TRUE(page.adView->videoHost()->isPlayableVideoURL(*NSURL::URLWithString(end.cachedSrc)));
    EXPECT_FALSE(
        page.adView->videoHost()->isPlayableVideoURL(*NSURL::fileURLWithPath(home.path())));

    // Done, the handler starts nothing more: a page asking again for the same source hears
    // the same end, for another its own cancel. The handler's end deletes the file.
    const struct {
        std::string source;
        PageEvent heard;
    } afterwards[] = {
        {source, {"precacheComplete", end.bytesLoaded, end.totalBytes, source, end.cachedSrc}},
        {server.url("/clip.mp4"), {"precacheCanceled", 0, -1, server.url("/clip.mp4"), ""}},
    };
    for (const auto& [asked, heard] : afterwards) {
        SCOPED_TRACE(asked);
        send({{"src", asked}});
        environment.runUntilIdle();
        const auto again = pageEvents();
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again[0].event, heard.event);
        EXPECT_EQ(again[0].bytesLoaded, heard.bytesLoaded);
        EXPECT_EQ(again[0].totalBytes, heard.totalBytes);
        EXPECT_EQ(again[0].src, heard.src) << "the end names the source asked for";
        EXPECT_EQ(again[0].cachedSrc, heard.cachedSrc);
    }
    EXPECT_TRUE(fileContents(cached) == video);
    handler.reset();
    EXPECT_FALSE(std::filesystem::exists(cached));
}

TEST_F(PrecacheZMSGHandlerTest, ProgressMessagesComeAtMostOnceInTheirInterval) {
    // The server sends its body in pieces a little apart, and before each lets 40 ms of the
    // test's clock pass on the main thread: the download's progress would reach the page
    // more often than it may.
    static constexpr size_t kPiece = 64 * 1024;
    constexpr size_t kPieces = 16;
    // The server's thread may still be writing the last piece when the test body ends: it
    // holds the body itself.
    const auto body = std::make_shared<const std::string>(kPiece * kPieces, 'v');
    server.server().Get(
        "/paced.mp4", [this, body](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                body->size(), "video/mp4",
                [this, body](size_t offset, size_t length, httplib::DataSink& sink) {
                    dispatch_async(dispatch_get_main_queue(),
                                   [this] { environment.mockClock().advance(0.04); });
                    server.holdFor(std::chrono::milliseconds(5));
                    return sink.write(body->data() + offset, std::min(length, kPiece));
                });
        });
    // The progress messages with bytes the page heard.
    size_t heard = 0;
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    page.engine->answer = [&](const std::string& script) {
        if (script.find("precacheProgress") != std::string::npos &&
            script.find(R"("bytesLoaded":0,)") == std::string::npos) {
            ++heard;
        }
        if (script.find("precacheComplete") != std::string::npos ||
            script.find("precacheCanceled") != std::string::npos) {
            loop.stop();
        }
        return script;
    };
    send({{"src", server.url("/paced.mp4")}});
    loop.run();
    environment.runUntilIdle();
    const auto events = pageEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().event, "precacheComplete");
    EXPECT_EQ(events.back().bytesLoaded, static_cast<int64_t>(body->size()));
    // The pieces span 640 ms of the test's clock: the first message, and one per interval.
    EXPECT_GE(heard, 1u);
    EXPECT_LE(heard, 1 + kPieces * 40 / ZADPrecacheZMSGHandler::kProgressIntervalMilliseconds);
}

TEST_F(PrecacheZMSGHandlerTest, AnAbortDeletesTheFileAndTellsThePageWhateverItsValue) {
    for (const char* value : {"1", "0", ""}) {
        SCOPED_TRACE(value);
        send({{"src", server.url("/clip.mp4")}});
        environment.runUntilIdle();
        const auto loaded = pageEvents();
        ASSERT_FALSE(loaded.empty());
        ASSERT_EQ(loaded.back().event, "precacheComplete");
        const std::string cached = pathOf(loaded.back().cachedSrc);
        ASSERT_TRUE(std::filesystem::exists(cached));

        send({{"abort", value}});
        environment.runUntilIdle();
        const auto aborted = pageEvents();
        ASSERT_EQ(aborted.size(), 1u);
        EXPECT_EQ(aborted[0].event, "precacheCanceled");
        EXPECT_EQ(aborted[0].bytesLoaded, static_cast<int64_t>(video.size()));
        EXPECT_FALSE(std::filesystem::exists(cached));
        EXPECT_FALSE(handler->hasStartedPreloading()) << "a new download may start";
    }
}

TEST_F(PrecacheZMSGHandlerTest, AnAbortMidDownloadStopsItAndNothingOfItFollows) {
    send({{"src", server.url("/held.mp4")}});
    environment.runMainLoopUntilIdle();
    send({{"abort", "1"}});
    environment.runMainLoopUntilIdle();
    server.release();
    environment.runUntilIdle();
    const auto events = pageEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().event, "precacheCanceled");
    for (size_t i = 0; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].event, "precacheProgress");
    }
    EXPECT_TRUE(std::filesystem::is_empty(ZADDevice::temporaryPathWithCreation(true)));
}

// A page that floods sources while its download runs: the download goes on as the only one
// and ends naming its source (asked again, it hears that end once), and every other source
// hears its own cancel at once.
TEST_F(PrecacheZMSGHandlerTest, SourcesMidDownloadStartNothingAndEachHearsItsOwnEnd) {
    std::atomic<int> requests = 0;
    server.server().set_pre_routing_handler([&](const httplib::Request&, httplib::Response&) {
        ++requests;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    const std::string first = server.url("/held.mp4");
    send({{"src", first}});
    environment.runMainLoopUntilIdle();
    std::vector<std::string> others;
    for (int i = 0; i < 40; ++i) {
        others.push_back(server.url("/clip.mp4?n=" + std::to_string(i)));
        send({{"src", others.back()}});
    }
    send({{"src", first}});
    environment.runMainLoopUntilIdle();
    std::vector<std::string> cancelled;
    for (const PageEvent& event : pageEvents()) {
        if (event.event != "precacheProgress") {
            EXPECT_EQ(event.event, "precacheCanceled");
            cancelled.push_back(event.src);
        }
    }
    EXPECT_EQ(cancelled, others);
    server.release();
    environment.runUntilIdle();
    EXPECT_EQ(requests, 1);
    const auto events = pageEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().event, "precacheComplete");
    EXPECT_EQ(events.back().src, first);
    EXPECT_EQ(events.back().bytesLoaded, static_cast<int64_t>(video.size()));
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(),
                      [](const PageEvent& event) { return event.event != "precacheProgress"; }),
        1);
}

// A refreshing banner's next ad asks the same handler: its download starts afresh, and the
// last page's file is gone.
TEST_F(PrecacheZMSGHandlerTest, TheAdViewsNextPageHasADownloadOfItsOwn) {
    send({{"src", server.url("/clip.mp4")}});
    environment.runUntilIdle();
    const auto first = pageEvents();
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.back().event, "precacheComplete");
    const std::string firstFile = pathOf(first.back().cachedSrc);
    ASSERT_TRUE(std::filesystem::exists(firstFile));

    page.adView->loadHTMLStringBaseURL("<p>next ad</p>", NSURL::URLWithString("https://ads.test/"));
    environment.runUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(firstFile)) << "the last page's file stays behind";
    page.engine->scripts.clear();
    send({{"src", server.url("/clip.mp4")}});
    environment.runUntilIdle();
    const auto next = pageEvents();
    ASSERT_FALSE(next.empty()) << "the next page's precache was never answered";
    EXPECT_EQ(next.back().event, "precacheComplete");
    EXPECT_NE(next.back().cachedSrc, first.back().cachedSrc);
    EXPECT_TRUE(fileContents(pathOf(next.back().cachedSrc)) == video);
}

// Every "src" ends: one that is no web address at once, a failed download too, and after
// the failure a new "src" may try again.
TEST_F(PrecacheZMSGHandlerTest, EverySourceEndsCompleteOrCancelled) {
    std::atomic<int> requests = 0;
    server.server().set_pre_routing_handler([&](const httplib::Request&, httplib::Response&) {
        ++requests;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    for (const std::string source : {"clip.mp4", "/videos/clip.mp4", "ftp://ads.test/clip.mp4",
                                     "javascript:alert(1)", "file:///etc/passwd", "not a url"}) {
        SCOPED_TRACE(source);
        send({{"src", source}});
        environment.runUntilIdle();
        const auto events = pageEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].event, "precacheCanceled");
        EXPECT_EQ(events[0].src, source);
        EXPECT_EQ(events[0].cachedSrc, "");
    }
    EXPECT_EQ(requests, 0);

    send({{"src", server.url("/missing.mp4")}});
    environment.runUntilIdle();
    auto events = pageEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().event, "precacheCanceled");
    send({{"src", server.url("/clip.mp4")}});
    environment.runUntilIdle();
    events = pageEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().event, "precacheComplete");
    EXPECT_EQ(events.back().bytesLoaded, static_cast<int64_t>(video.size()));
}

TEST_F(PrecacheZMSGHandlerTest, TheServersFileNameStaysAPlainNameInTheDownloadsFolder) {
    const std::string temporary = ZADDevice::temporaryPathWithCreation(true);
    // The names as the server sends them, and as a query gives them to it.
    const std::pair<const char*, const char*> names[] = {
        {"../../escape.mp4", "..%2F..%2Fescape.mp4"},
        {"/etc/passwd", "%2Fetc%2Fpasswd"},
        {"..", ".."},
        {"a\\..\\b.mp4", "a%5C..%5Cb.mp4"},
    };
    for (const auto& [name, query] : names) {
        SCOPED_TRACE(name);
        auto handler = ZADPrecacheZMSGHandler::init();
        handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters("precache",
                                                    {{"src", server.url("/named?as=") + query}}),
            page.adView);
        environment.runUntilIdle();
        const std::string cached = handler->cachedFilePath();
        ASSERT_FALSE(cached.empty());
        EXPECT_EQ(std::filesystem::path(cached).parent_path().parent_path(),
                  std::filesystem::path(temporary))
            << cached;
        EXPECT_EQ(fileContents(cached), "named");
    }
    const struct {
        std::string suggested;
        std::string name;
    } cases[] = {
        {"clip.mp4", "clip.mp4"},
        {"../../x.mp4", "x.mp4"},
        {"a\\b\\c.webm", "c.webm"},
        {"..", "video"},
        {".", "video"},
        {"", "video"},
        {"dir/", "video"},
        {std::string("a\nb\x01.mp4"), "ab.mp4"},
        {std::string(300, 'x'), std::string(255, 'x')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZADPrecacheZMSGHandler::safeFileName(c.suggested), c.name) << c.suggested;
    }
}

TEST_F(PrecacheZMSGHandlerTest, DownloadsThatCannotBeKeptEndCancelled) {
    // Larger than the limit.
    // Larger than the limit without saying so (no length announced).
    server.server().Get("/huge.mp4", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(
            "video/mp4", [sent = size_t{0}](size_t, httplib::DataSink& sink) mutable {
                static const std::string block(256 * 1024, 'v');
                if (sent > ZADPrecacheZMSGHandler::kMaximumDownloadBytes) {
                    sink.done();
                    return true;
                }
                sent += block.size();
                return sink.write(block.data(), block.size());
            });
    });
    for (const char* path : {"/huge.mp4", "/missing.mp4"}) {
        SCOPED_TRACE(path);
        auto handler = ZADPrecacheZMSGHandler::init();
        handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters("precache", {{"src", server.url(path)}}),
            page.adView);
        environment.runUntilIdle();
        const auto events = pageEvents();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().event, "precacheCanceled");
        EXPECT_LE(events.back().bytesLoaded,
                  static_cast<int64_t>(ZADPrecacheZMSGHandler::kMaximumDownloadBytes));
        EXPECT_EQ(events.back().cachedSrc, "");
        EXPECT_TRUE(std::filesystem::is_empty(ZADDevice::temporaryPathWithCreation(true)))
            << "a partial file outlives its cancelled download";
    }

    // The downloads' folder is a file, so no folder can be made in it: the download stops
    // at once instead of reading a body it cannot keep.
    const std::string temporary = ZADDevice::temporaryPathWithCreation(false);
    std::filesystem::remove_all(temporary);
    std::ofstream(temporary) << "in the way";
    // The server sends a first piece, then the rest only after a while: a download left
    // running would take it.
    static constexpr size_t kPiece = 64 * 1024;
    constexpr size_t kLongBody = 16 * kPiece;
    std::atomic<size_t> servedLater = 0;
    server.server().Get("/long.mp4", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            kLongBody, "video/mp4", [&](size_t offset, size_t length, httplib::DataSink& sink) {
                static const std::string piece(kPiece, 'v');
                if (offset == kPiece) {
                    server.holdFor(std::chrono::seconds(5));
                }
                const bool sent = sink.write(piece.data(), std::min(length, kPiece));
                if (sent && offset > 0) {
                    servedLater += std::min(length, kPiece);
                }
                return sent;
            });
    });
    send({{"src", server.url("/long.mp4")}});
    environment.runUntilIdle();
    const auto events = pageEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, "precacheCanceled");
    EXPECT_EQ(events[0].bytesLoaded, 0);
    EXPECT_EQ(events[0].cachedSrc, "");
    EXPECT_EQ(servedLater, 0u) << "the download went on";
}

} // namespace
