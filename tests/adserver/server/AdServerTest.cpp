// The server as the ad engine meets it: the core page, ad answers by size keys and by ad
// unit, each tracking and report endpoint, and the hits file.
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {
class AdServerTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp ends the test before its body runs, so no case runs against a server that
    // reported an error; an empty error() text is what counts as success.
    void SetUp() override { ASSERT_EQ(server_.error(), ""); }

    // Returns httplib's Result, which is false when the transfer itself failed, so callers check
    // it with ASSERT_TRUE before reading status or body.
    httplib::Result get(const std::string& target,
                        const httplib::Headers& headers = httplib::Headers()) {
        return server_.client().Get(target.c_str(), headers);
    }

    // gtest builds a new fixture for each TEST_F, so each test gets its own server, and the hits
    // test sees only its own requests.
    RunningAdServer server_;
};

TEST_F(AdServerTest, TheCorePageIsAnsweredDirectlyWithEveryUnitsPageAnswer) {
    auto result = get(AdServer::kCorePagePath);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    // rfind with position 0 only matches at the start, so this is a prefix test that lets a
    // charset follow "text/html".
    EXPECT_EQ(result->get_header_value("Content-Type").rfind("text/html", 0), 0u);
    // Each entry-point name must appear somewhere in the page; streaming the name into the failure
    // message shows which one is missing.
    for (const char* entry :
         {"ROZU_getSdkConstants", "ROZU_getAd", "ROZU_getAdapterLessMediationAd",
          "ROZU_ReceiveMessage", "ROZU_updateActiveView"}) {
        EXPECT_NE(result->body.find(entry), std::string::npos) << entry;
    }
    // The units the server filled in, as the page parses them.
    const std::string open = R"(<script type="application/json" id="ad-units">)";
    // start is the index just past the opening tag, and the substring runs to the first closing
    // script tag after it, so only the units' JSON is parsed.
    const auto start = result->body.find(open) + open.size();
    // With a null callback and exceptions off, bad JSON gives a discarded value instead of
    // throwing, so the is_object check below catches it and prints the first 200 characters.
    const auto units = nlohmann::json::parse(
        result->body.substr(start, result->body.find("</script>", start) - start), nullptr, false);
    ASSERT_TRUE(units.is_object()) << result->body.substr(start, 200);
    // A unit with no page answer of its own comes out as a "url" answer, as the inventory test
    // also checks for "default".
    EXPECT_EQ(units["default"]["answer"], "url");
    EXPECT_EQ(units["page-error"]["answer"], "errors");
    EXPECT_EQ(units["page-error"]["errors"], "no ad to show");
    EXPECT_EQ(units["page-ready"]["fetched_ad"]["is_mediation"], false);
    // A ready ad's URLs name this server.
    EXPECT_EQ(units["network-script"]["fetched_ad"]["ad_passback_url"],
              server_.baseURL() + "/network-script/none");
    // Parameters the inventory gives a unit reach the page unchanged, here the offline scenario
    // name.
    EXPECT_EQ(units["interstitial-offline"]["parameters"]["request_scenario"], "offline_buffer");
    // The refused unit's ad URL points at a loopback port nothing listens on.
    EXPECT_EQ(units["refused"]["parameters"]["url"], "http://127.0.0.1:1/ads?slotname=refused");
}

// Each case is a query and the data-size the creative must carry; for example "%7C" is a
// percent-encoded "|", so "sz=300x250|728x90" gets 728x90, the first listed size the inventory
// has.
TEST_F(AdServerTest, AnAdsCreativeFollowsTheRequestsSizeKeys) {
    const struct {
        const char* query;
        const char* size;
    } cases[] = {
        {"", "320x50"},
        {"format=interstitial_mb", "interstitial"},
        {"format=reward_mb", "reward"},
        {"format=320x50_mb&fluid=height", "320x50"},
        {"sz=728x90%7C320x50", "728x90"},
        {"sz=300x250%7C728x90", "728x90"}, // the first size the inventory has
        {"sz=300x250", "320x50"},
        {"smart_w=full&smart_h=auto&ad_frame=%7B%22x%22%3A0%2C%22y%22%3A0%2C%22w%22%3A768%2C%22h%"
         "22%3A90%7D",
         "728x90"},
        {"smart_w=full&ad_frame=%7B%22w%22%3A375%7D", "320x50"},
        // A wide screen's slot as high as a phone's: the leaderboard would be cut.
        {"smart_w=full&smart_h=auto&ad_frame=%7B%22x%22%3A0%2C%22y%22%3A0%2C%22w%22%3A768%2C%22h%"
         "22%3A50%7D",
         "320x50"},
        {"ad_frame=%7B%22w%22%3A100%7D", "320x50"}, // nothing fits: the smallest
        {"ad_frame=not-json", "320x50"},
    };
    // The ad_frame cases carry percent-encoded JSON: width 768 and height 90 get the 728x90
    // leaderboard, while the same width at height 50 falls back to 320x50 because 90 would not
    // fit.
    for (const auto& c : cases) {
        // request_id=1 is always sent; with the empty query the target ends in "&", and that
        // request must still get the default 320x50.
        auto result = get(std::string(AdServer::kAdPath) + "?request_id=1&" + c.query);
        ASSERT_TRUE(result) << c.query;
        EXPECT_EQ(result->status, 200) << c.query;
        EXPECT_NE(result->body.find(std::string("data-size=\"") + c.size + "\""), std::string::npos)
            << c.query << " wants " << c.size;
        // Every creative carries the ad pages' shared script, filled in whole.
        EXPECT_NE(result->body.find("window.ROZU_ReceiveMessage = function"), std::string::npos);
        // A leftover "{{" would mean a template placeholder was not filled in.
        EXPECT_EQ(result->body.find("{{"), std::string::npos) << c.query;
    }
}

// A native express request gets the native ad rendered at the size of the frame it asks
// for, held to sane bounds; other requests keep their banners.
TEST_F(AdServerTest, ANativeExpressRequestGetsItsPageAtTheFramesSize) {
    // Percent-encodes the JSON with httplib's query encoder, so the cases below can be written as
    // plain JSON.
    const auto frame = [](const std::string& json) {
        return "&ad_frame=" + httplib::detail::encode_query_param(json);
    };
    // Worked cases: 414.4 by 79.6 rounds to 414x80; no frame or bad JSON gives 320x80; a
    // non-number width falls back to 320 and a height of -5 is raised to 1; a width of 1e12 is
    // capped at 2048 and a height of 0.2 is raised to 1.
    const struct {
        std::string query;
        const char* pageSize; // null: not a native express page
    } cases[] = {
        {"ene=1" + frame(R"({"x":0,"y":0,"w":375,"h":80})"), "375x80"},
        {"ene=1" + frame(R"({"w":414.4,"h":79.6})"), "414x80"},
        {"ene=1", "320x80"},
        {"ene=1" + frame("not-json"), "320x80"},
        {"ene=1" + frame(R"({"w":"wide","h":-5})"), "320x1"},
        {"ene=1" + frame(R"({"w":1e12,"h":0.2})"), "2048x1"},
        {"ene=1" + frame(R"({"w":1e400,"h":90})"), "320x80"}, // out of range: not JSON
        {"slotname=pub-5830192746418207%2F5966249845&ene=1" + frame(R"({"w":360,"h":80})"),
         "360x80"},
        {"ene=0" + frame(R"({"w":375,"h":80})"), nullptr},
        {"ene=1&slotname=click-store", nullptr}, // a unit's own body wins
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // Same request shape as the size-key test: request_id=1 first, then the case's query.
        auto result = get(std::string(AdServer::kAdPath) + "?request_id=1&" + c.query);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->body.find("{{"), std::string::npos);
        // A null pageSize case only checks that no native express page came back, then skips the
        // size checks.
        if (!c.pageSize) {
            EXPECT_EQ(result->body.find("data-size=\"native_express\""), std::string::npos);
            continue;
        }
        EXPECT_NE(result->body.find(std::string("data-page-size=\"") + c.pageSize + "\""),
                  std::string::npos);
        // Splits the expected size at its "x", so "375x80" gives width "375" and height "80" for
        // the viewport check.
        const auto [width, height] = [&] {
            const std::string size = c.pageSize;
            return std::pair{size.substr(0, size.find('x')), size.substr(size.find('x') + 1)};
        }();
        // The page's viewport text must carry the same width and height as its data-page-size
        // attribute.
        EXPECT_NE(result->body.find("width=" + width + ", height=" + height), std::string::npos)
            << "the page's viewport is the size asked for";
        EXPECT_NE(result->body.find("window.ROZU_ReceiveMessage = function"), std::string::npos);
    }
}

// Each case names a unit, the status it answers with, one header and its value, and whether the
// body is empty; one unit can appear in several rows to check several headers.
TEST_F(AdServerTest, AnAdUnitChoosesTheAnswersBehaviour) {
    const struct {
        const char* unit;
        int status;
        const char* header;
        const char* value; // "" when the header is absent
        // True for the error-status units and for "empty", whose answer has neither body nor
        // tracking header.
        bool emptyBody;
    } cases[] = {
        {"default", 200, "Content-Type", "text/html; charset=utf-8", false},
        // What an ad's debug menu shows, copies and reports.
        {"default", 200, "x-rozu-debug-dialog",
         "Unit default: a sister app's house creative from {base}", false},
        {"no-such-unit", 200, "x-rozu-tracking-urls", "{base}/zadpage/impression?unit=default",
         false},
        {"settings", 200, "x-rozu-refresh-rate", "30", false},
        {"settings", 200, "x-rozu-debug-dialog", "{base}/echo?debug=1", false},
        {"mediation", 200, "x-rozu-mediation", "1", false},
        {"mediation", 200, "Content-Type", "application/json; charset=utf-8", false},
        {"mediation-no-store", 200, "Cache-Control", "no-store", false},
        {"native", 200, "x-rozu-ad-format", "native", false},
        {"custom-rendering", 200, "x-rozu-custom-rendering-allowed", "true", false},
        {"empty", 200, "x-rozu-tracking-urls", "", true},
        {"server-error", 503, "x-rozu-mediation", "", true},
        {"bad-request", 400, "x-rozu-mediation", "", true},
        {"unauthorized", 401, "x-rozu-mediation", "", true},
        {"not-found", 404, "x-rozu-mediation", "", true},
        {"internal-error", 500, "x-rozu-mediation", "", true},
        {"mediation-html", 200, "x-rozu-mediation", "1", false},
        {"mediation-html", 200, "Content-Type", "text/html; charset=utf-8", false},
        {"every-header", 200, "x-rozu-oauth-token-status", "CLEAR", false},
        {"every-header", 200, "x-rozu-swipe-to-view-controller", "{\"threshold\":0.5}", false},
        {"bad-headers", 200, "x-rozu-refresh-rate", "-5", false},
        {"huge-refresh", 200, "x-rozu-refresh-rate", "1e400", false},
    };
    // Every request names only the slot, so each header and status here comes from the unit, not
    // from size keys.
    for (const auto& c : cases) {
        auto result = get(std::string(AdServer::kAdPath) + "?slotname=" + c.unit);
        ASSERT_TRUE(result) << c.unit;
        EXPECT_EQ(result->status, c.status) << c.unit;
        // "{base}" in a value stands for this server's base URL, which a fixed table cannot hold;
        // the 6 passed to replace is the length of "{base}", and only its first occurrence is
        // replaced.
        std::string expected = c.value;
        if (auto at = expected.find("{base}"); at != std::string::npos) {
            expected.replace(at, 6, server_.baseURL());
        }
        // httplib's get_header_value returns an empty string for an absent header, so an empty
        // expected value checks that the header is missing.
        EXPECT_EQ(result->get_header_value(c.header), expected) << c.unit << " " << c.header;
        EXPECT_EQ(result->body.empty(), c.emptyBody) << c.unit;
    }
    // Answers in JSON are JSON.
    for (const char* unit : {"mediation", "native"}) {
        auto result = get(std::string(AdServer::kAdPath) + "?slotname=" + unit);
        ASSERT_TRUE(result);
        EXPECT_TRUE(nlohmann::json::parse(result->body, nullptr, false).is_object()) << unit;
    }
}

// The click units answer their own creatives, each with the shared script filled in and
// the message its tap sends (the swipe unit's, the one it sends once loaded); the default
// banner asks for the in-app browser.
TEST_F(AdServerTest, TheClickUnitsAnswerCreativesThatSendTheirAction) {
    // Each message is the start of a call, cut off inside its argument object, so the test does
    // not fix the arguments that come after.
    const struct {
        const char* unit;
        const char* message;
    } cases[] = {
        {"default", R"(ROZU_send("open", { a: "browser")"},
        {"click-browser", R"(ROZU_send("open", { a: "browser")"},
        {"click-outside", R"(ROZU_send("open", { a: "app")"},
        {"click-store", R"(ROZU_send("open", { a: "in_app_store")"},
        {"click-app-event", R"(ROZU_send("appEvent")"},
        {"swipe", R"(ROZU_send("enableSwipeToViewController", {)"},
    };
    for (const auto& c : cases) {
        // Every request asks for 320x50, so each click unit's creative is checked at the banner
        // size.
        auto result = get(std::string(AdServer::kAdPath) + "?sz=320x50&slotname=" + c.unit);
        ASSERT_TRUE(result) << c.unit;
        EXPECT_EQ(result->status, 200) << c.unit;
        EXPECT_NE(result->body.find("data-size=\"320x50\""), std::string::npos) << c.unit;
        // ROZU_send is defined by the shared script; the check below finds each unit's call to it.
        EXPECT_NE(result->body.find("window.ROZU_send = function"), std::string::npos) << c.unit;
        EXPECT_EQ(result->body.find("{{"), std::string::npos) << c.unit;
        EXPECT_NE(result->body.find(c.message), std::string::npos) << c.unit;
    }
}

// A banner that shows an app's icon has a picture in it that this server serves, not an
// empty square.
TEST_F(AdServerTest, BannerIconsArePicturesThisServerServes) {
    // These three units' banners show an app icon.
    for (const char* unit : {"swipe", "purchase", "click-store"}) {
        SCOPED_TRACE(unit);
        auto result = get(std::string(AdServer::kAdPath) + "?sz=320x50&slotname=" + unit);
        ASSERT_TRUE(result);
        const std::string& page = result->body;
        // The icon's src must begin with this server's base URL; the rest, up to the closing
        // quote, is the path fetched next.
        const std::string icon = "class=\"icon\" src=\"" + server_.baseURL();
        const size_t at = page.find(icon);
        ASSERT_NE(at, std::string::npos) << page;
        const size_t from = at + icon.size();
        const std::string path = page.substr(from, page.find('"', from) - from);
        auto picture = get(path);
        ASSERT_TRUE(picture) << path;
        EXPECT_EQ(picture->status, 200) << path;
        EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png") << path;
        // A PNG file's second to fourth bytes are the ASCII letters "PNG", so this checks the
        // bytes without decoding the picture.
        EXPECT_EQ(picture->body.substr(1, 3), "PNG") << path;
    }
}

// The redirecting unit answers 302s until the ad, and each Location must keep the request's own
// parameters.
TEST_F(AdServerTest, RedirectingUnitsHopBeforeTheAdAndKeepTheRequestsParameters) {
    std::string target =
        std::string(AdServer::kAdPath) + "?slotname=redirects&request_id=7&sz=728x90";
    int hops = 0;
    // The cap of ten hops ends the test if the redirects loop instead of reaching the ad.
    for (; hops < 10; ++hops) {
        auto result = get(target);
        ASSERT_TRUE(result);
        if (result->status != 302) {
            EXPECT_EQ(result->status, 200);
            EXPECT_NE(result->body.find("data-size=\"728x90\""), std::string::npos);
            break;
        }
        // The next request goes to whatever Location names, and it must still carry request_id=7.
        target = result->get_header_value("Location");
        EXPECT_NE(target.find("request_id=7"), std::string::npos) << target;
    }
    // hops counts only the 302 answers, since the loop breaks before incrementing on the 200, so
    // the unit must redirect exactly three times.
    EXPECT_EQ(hops, 3);
    // A hop number past the unit's redirects is refused with 400 rather than redirected.
    EXPECT_EQ(get(std::string(AdServer::kAdPath) + "?slotname=redirects&hop=4")->status, 400);
}

// A second server gets a clips folder of its own; the fixture's server is not used here.
TEST_F(AdServerTest, TheClipsAreServedInRangesAndNothingBesideThem) {
    TempFolder video;
    // The pattern i*13 mod 256 gives neighbouring bytes different values, so a shifted range shows
    // up: byte 4 is 52 and byte 5 is 65.
    std::string bytes(100000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 13 % 256);
    }
    video.write("clips/clip.mp4", bytes);
    // secret.txt lies beside the clips folder, outside what /video may serve, and is the target of
    // the traversal cases below.
    video.write("secret.txt", "not a clip");
    RunningAdServer server(RunningAdServer::bundled("inventory"), {}, video.file("clips"));
    ASSERT_EQ(server.error(), "");
    auto client = server.client();
    auto whole = client.Get("/video/clip.mp4");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    // EXPECT_TRUE on the comparison keeps gtest from printing both 100000-byte strings on failure.
    EXPECT_TRUE(whole->body == bytes);
    // A byte range is inclusive at both ends, so bytes=4-11 is 8 bytes, matched by substr(4, 8)
    // with status 206.
    auto part = client.Get("/video/clip.mp4", {{"Range", "bytes=4-11"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, bytes.substr(4, 8));
    // A plain "..", a percent-encoded one, and a missing clip must all get the same 404.
    for (const char* path :
         {"/video/../secret.txt", "/video/%2e%2e/secret.txt", "/video/none.mp4"}) {
        auto refused = client.Get(path);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 404) << path;
    }
}

// The unit promises a Content-Length and then stops sending short of it.
TEST_F(AdServerTest, ABrokenOffAnswerEndsBeforeItsPromisedLength) {
    auto result = get(std::string(AdServer::kAdPath) + "?slotname=broken");
    // The client sees the transfer fail, never a complete ad.
    EXPECT_TRUE(!result ||
                result->body.size() < std::stoul(result->get_header_value("Content-Length")));
}

// An oversized answer by its padding: of the unit's own character, or trickled with no
// length given (read until well past a client's limit, then left).
TEST_F(AdServerTest, OversizedAnswersArePaddedAndTrickledAsTheUnitSays) {
    // The quoted unit pads its answer with its padding character, here a double quote, so its last
    // 400000 characters must all be that character.
    auto quoted = get(std::string(AdServer::kAdPath) + "?slotname=oversized-quoted");
    ASSERT_TRUE(quoted);
    ASSERT_GT(quoted->body.size(), 400000u);
    EXPECT_EQ(quoted->body.substr(quoted->body.size() - 400000), std::string(400000, '"'));

    // The response handler copies the headers here before any body arrives.
    httplib::Headers headers;
    size_t received = 0;
    auto client = server_.client();
    // A busy machine (the sanitizer builds' runs side by side) can hold a slice back for
    // seconds; the trickle's shape is under test, not its pace.
    client.set_read_timeout(120, 0);
    // The content receiver returns false once 1 MiB (1u << 20, 1048576 bytes) has arrived, which
    // stops the client from reading the rest of the trickle.
    client.Get(
        std::string(AdServer::kAdPath) + "?slotname=oversized-streamed",
        [&](const httplib::Response& response) {
            headers = response.headers;
            return true;
        },
        [&](const char*, size_t length) {
            received += length;
            return received < (1u << 20);
        });
    // A streamed answer gives no Content-Length and comes chunked; a missing Transfer-Encoding
    // header compares as an empty string and fails.
    EXPECT_EQ(headers.count("Content-Length"), 0u);
    EXPECT_EQ(headers.find("Transfer-Encoding") == headers.end()
                  ? ""
                  : headers.find("Transfer-Encoding")->second,
              "chunked");
    // The receiver counts every slice, so at least 1 MiB must have come in before the client
    // stopped.
    EXPECT_GE(received, 1u << 20);
}

// Each case is a method, a target, a body for POSTs, the expected status and, for a redirect, the
// expected Location.
TEST_F(AdServerTest, TrackingAndReportEndpointsAnswerAsTheEngineExpects) {
    const struct {
        const char* method;
        const char* target;
        const char* body;
        int status;
        // The redirect's target, when one is expected (the client reads it percent-decoded).
        const char* location;
    } cases[] = {
        {"GET", "/zadpage/impression?unit=default", "", 204, ""},
        {"GET", "/zadpage/report_204?event=crash", "", 204, ""},
        {"GET", "/csi?s=vire_sdk&v=3&action=ad_load", "", 204, ""},
        {"GET", "/csi?s=vire_sdk&v=3", "", 400, ""},
        {"GET", "/zadpage/conversion/?app=1.2&bundle=x", "", 204, ""},
        {"GET", "/zadpage/conversion/?app=@appversion@", "", 400, ""},
        {"GET", "/zadpage/click?dest=/landing/tidepool-sketch", "", 302,
         "/landing/tidepool-sketch"},
        {"GET", "/zadpage/click?dest=//elsewhere.example/", "", 400, ""},
        {"GET", "/zadpage/click?dest=https://elsewhere.example/", "", 400, ""},
        {"GET", "/zadpage/click", "", 400, ""},
        {"GET", "/zadpage/redirect?n=2&to=/landing/quillfern-journal", "", 302,
         "/zadpage/redirect?n=1&to=/landing/quillfern-journal"},
        {"GET", "/zadpage/redirect?n=0&to=mixphotos://open", "", 302, "mixphotos://open"},
        {"GET", "/zadpage/redirect?n=0&to=javascript:alert(1)", "", 400, ""},
        {"GET", "/zadpage/redirect?n=11&to=/", "", 400, ""},
        {"POST", "/s/reportAd", R"({"debugHeader":"x"})", 204, ""},
        {"POST", "/s/reportAd", R"({"other":1})", 400, ""},
        {"POST", "/s/reportAd", "not json", 400, ""},
        {"GET", "/landing/paperlantern-cards", "", 200, ""},
        {"GET", "/landing/unknown-app", "", 404, ""},
        {"GET", "/static/picture.png", "", 200, ""},
        {"GET", AdServer::kNativeAdsPagePath, "", 200, ""},
        {"GET", "/zmads/static/mad/sdk/native/mraid/v2/mraid_app_banner.js", "", 200, ""},
        {"GET", "/zmads/static/mad/sdk/native/mraid/v2/mraid_app_expanded_banner.js", "", 200, ""},
        {"GET", "/zmads/static/mad/sdk/native/mraid/v2/mraid_app_interstitial.js", "", 200, ""},
        {"GET", "/nothing/here", "", 404, ""},
    };
    // One client serves every case in turn.
    auto client = server_.client();
    for (const auto& c : cases) {
        // Every POST is sent as JSON; only the report endpoint here takes one.
        auto result = std::string(c.method) == "GET"
                          ? client.Get(c.target)
                          : client.Post(c.target, c.body, "application/json");
        ASSERT_TRUE(result) << c.target;
        EXPECT_EQ(result->status, c.status) << c.method << " " << c.target;
        // An empty expected location means no Location header at all, since get_header_value
        // returns an empty string when it is absent.
        EXPECT_EQ(result->get_header_value("Location"), c.location) << c.target;
        // Every refusal must carry a non-empty body giving its reason.
        if (c.status >= 400) {
            EXPECT_FALSE(result->body.empty()) << "a refusal says why: " << c.target;
        }
    }
}

// Pings are counted by id: the fail count given with an id's first hit is how many 503s that id
// gets before 204s.
TEST_F(AdServerTest, APingFailsAsOftenAsItsFirstHitAsksThenSucceeds) {
    std::vector<int> statuses;
    for (int i = 0; i < 4; ++i) {
        // retry-a with fail=2 is asked four times, so the sequence is two failures then two
        // successes.
        statuses.push_back(get("/zadpage/ping?id=retry-a&fail=2")->status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{503, 503, 204, 204}));
    // An id with no fail count succeeds at once.
    EXPECT_EQ(get("/zadpage/ping?id=retry-b")->status, 204);
    // A negative fail count is refused, and so is a ping without an id on the next line.
    EXPECT_EQ(get("/zadpage/ping?id=retry-c&fail=-1")->status, 400);
    EXPECT_EQ(get("/zadpage/ping?fail=1")->status, 400);
}

// A refresh-token grant gets a JSON answer with a string access_token and a positive expires_in.
TEST_F(AdServerTest, TheTokenEndpointAnswersARefreshGrantAndRefusesOthers) {
    auto client = server_.client();
    const char* form = "application/x-www-form-urlencoded";
    auto granted =
        client.Post("/oauth2/v3/token",
                    "client_id=app&grant_type=refresh_token&refresh_token=r1&scope=ads", form);
    ASSERT_TRUE(granted);
    EXPECT_EQ(granted->status, 200);
    const auto answer = nlohmann::json::parse(granted->body, nullptr, false);
    EXPECT_TRUE(answer["access_token"].is_string());
    EXPECT_GT(answer["expires_in"].get<int>(), 0);
    auto other =
        client.Post("/oauth2/v3/token",
                    "client_id=app&grant_type=refresh_token&refresh_token=r2&scope=ads", form);
    // A different refresh token must give a different access token; this parse is the throwing
    // form, so a non-JSON body ends the test with an exception.
    EXPECT_NE(nlohmann::json::parse(other->body)["access_token"], answer["access_token"]);

    // Each refused form body and the OAuth error code its JSON answer must carry.
    const struct {
        const char* body;
        const char* error;
    } refused[] = {
        {"client_id=app&grant_type=password&refresh_token=r&scope=ads", "unsupported_grant_type"},
        {"client_id=app&grant_type=refresh_token&scope=ads", "invalid_request"},
        {"", "invalid_request"},
        {"%zz=%%&&==", "invalid_request"},
    };
    for (const auto& c : refused) {
        auto result = client.Post("/oauth2/v3/token", c.body, form);
        ASSERT_TRUE(result) << c.body;
        EXPECT_EQ(result->status, 400) << c.body;
        EXPECT_EQ(nlohmann::json::parse(result->body, nullptr, false)["error"], c.error) << c.body;
    }
}

// The echo answers with the request's method, raw query text, headers and body as JSON fields.
TEST_F(AdServerTest, TheEchoAnswersWhatItWasSent) {
    auto result = server_.client().Post("/echo?a=1", {{"X-Test", "yes"}}, "hello", "text/plain");
    ASSERT_TRUE(result);
    const auto echo = nlohmann::json::parse(result->body, nullptr, false);
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["query"], "a=1");
    EXPECT_EQ(echo["headers"]["X-Test"], "yes");
    EXPECT_EQ(echo["body"], "hello");
}

// Worked cases: "br;q=0.5, gzip;q=0.50" is a tie, so gzip wins; q=2 and q=0.0001 are no valid
// weights, so that gzip offer is refused and br wins or nothing is encoded; "gzip;q=0, *" lets "*"
// stand for br; identity at 0.5 beats gzip at 0.4, so the answer stays plain.
TEST_F(AdServerTest, TextAnswersAreEncodedAsTheClientOffersAndDecodeToTheSameBody) {
    // The highest weight, gzip before brotli on a tie; a coding offered with weight 0 or with
    // a weight that is none is refused; "*" stands for what is not named; names in any case.
    const struct {
        const char* offered;
        const char* coding;
    } cases[] = {
        {"", ""},
        {"gzip, deflate", "gzip"},
        {"deflate, gzip, br, zstd", "gzip"},
        {"br, zstd", "br"},
        {"gzip;q=0, br", "br"},
        {"gzip;q=0", ""},
        {"gzip;q=0, br;q=0", ""},
        {"GZIP;Q=0.5", "gzip"},
        {"identity", ""},
        {"gzip;level=1;q=0", ""},
        {"gzip;q=-1", ""},
        {"gzip;q=2, br;q=0.1", "br"},
        {"gzip;q=high", ""},
        {"gzip;q=0.0001", ""},
        {"gzip;q=0.5, br;q=1", "br"},
        {"br;q=0.5, gzip;q=0.50", "gzip"},
        {"*", "gzip"},
        {"gzip;q=0, *", "br"},
        {"*;q=0, br", "br"},
        {"gzip;q=0.4, identity;q=0.5", ""},
        // Nothing acceptable at all: the answer as it is rather than none.
        {"identity;q=0", ""},
        {"*;q=0", ""},
    };
    // Pages, an ad, a picture, and the refusals of handlers and of the library alike.
    for (const char* path :
         {"/ads?slotname=default&sz=320x50", AdServer::kCorePagePath, "/landing/tidepool-sketch",
          "/static/picture.png", "/nothing", "/zadpage/ping", "/zadpage/click",
          "/zadpage/redirect?n=abc", "/landing/nope", "/video/nothing.mp4", "/store/icons/nope"}) {
        // The identity answer is the reference that every offered encoding must decode back to.
        auto plain = get(path, {{"Accept-Encoding", "identity"}});
        ASSERT_TRUE(plain) << path;
        ASSERT_FALSE(plain->body.empty()) << path;
        // Only answers whose Content-Type does not start with "image/" are encoded, so a picture's
        // expected coding is always empty.
        const bool text = plain->get_header_value("Content-Type").rfind("image/", 0) != 0;
        for (const auto& each : cases) {
            auto result = get(path, {{"Accept-Encoding", each.offered}});
            ASSERT_TRUE(result) << path << " " << each.offered;
            EXPECT_EQ(result->status, plain->status) << path << " " << each.offered;
            EXPECT_EQ(result->get_header_value("Content-Encoding"), text ? each.coding : "")
                << path << " " << each.offered;
            // Encoding the answer must not add a second Content-Type header.
            EXPECT_EQ(result->get_header_value_count("Content-Type"), 1u) << path;
            // The body is compared after the client has decoded it, so every coding must give back
            // the plain bytes.
            EXPECT_EQ(result->body, plain->body) << path << " " << each.offered;
        }
    }
}

// A large answer is never brotli (gzip at its fastest level, or as it is), and a HEAD is
// answered with the plain answer's headers without encoding anything.
TEST_F(AdServerTest, LargeAnswersAndHeadsSpareTheEncoder) {
    // Each case gives a method, a path, the codings offered and the one expected on the answer.
    const struct {
        const char* method;
        const char* path;
        const char* offered;
        const char* coding;
    } cases[] = {
        {"GET", "/ads?slotname=mediation-oversized", "br", ""},
        {"GET", "/ads?slotname=mediation-oversized", "gzip, br", "gzip"},
        {"HEAD", "/ads?slotname=mediation-oversized", "gzip, br", ""},
        {"HEAD", AdServer::kCorePagePath, "gzip, br", ""},
        {"HEAD", "/nothing", "br", ""},
    };
    for (const auto& c : cases) {
        auto plain = get(c.path, {{"Accept-Encoding", "identity"}});
        ASSERT_TRUE(plain) << c.path;
        const httplib::Headers offer{{"Accept-Encoding", c.offered}};
        // HEAD requests go through the client's Head; the rest use the fixture's GET.
        auto result = std::string(c.method) == "HEAD" ? server_.client().Head(c.path, offer)
                                                      : get(c.path, offer);
        ASSERT_TRUE(result) << c.method << " " << c.path << " " << c.offered;
        EXPECT_EQ(result->status, plain->status) << c.method << " " << c.path;
        EXPECT_EQ(result->get_header_value("Content-Encoding"), c.coding)
            << c.method << " " << c.path << " " << c.offered;
        // A HEAD has no body to compare, so its Content-Length must equal the plain GET body's
        // size.
        if (std::string(c.method) == "HEAD") {
            EXPECT_EQ(result->get_header_value("Content-Length"),
                      std::to_string(plain->body.size()))
                << c.path;
        } else {
            EXPECT_TRUE(result->body == plain->body) << c.path << " " << c.offered;
        }
    }
}

// A 2 MiB body, twice the limit, must be refused with 413.
TEST_F(AdServerTest, ABodyOverAMegabyteIsRefusedUnread) {
    auto result = server_.client().Post("/echo", std::string(2 * 1024 * 1024, 'x'), "text/plain");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 413);
    // The refusal must not echo any of the posted x's.
    EXPECT_EQ(result->body.find("xxxx"), std::string::npos);
}

// Three requests, one of them an unknown path, must give three hits lines in order.
TEST_F(AdServerTest, EveryHitIsOneLineOfTheHitsFile) {
    get(std::string(AdServer::kAdPath) + "?request_id=3&slotname=tracked&sz=320x50",
        {{"User-Agent", "MixPhotos/1.0 (test)"}});
    server_.client().Post("/s/reportAd", R"({"debugHeader":"abc"})", "application/json");
    get("/nothing?x=1&x=2");

    // hits() gives the file's lines as parsed JSON objects, here one per request.
    const auto hits = server_.hits();
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0]["method"], "GET");
    EXPECT_EQ(hits[0]["path"], "/ads");
    // The query is logged as an object of names to text values; the repeated x of the third
    // request becomes an array instead.
    EXPECT_EQ(hits[0]["query"],
              (nlohmann::json{{"request_id", "3"}, {"slotname", "tracked"}, {"sz", "320x50"}}));
    EXPECT_EQ(hits[0]["headers"]["User-Agent"], "MixPhotos/1.0 (test)");
    // REMOTE_ADDR is a header name httplib adds to a received request's headers itself, and it
    // must not be logged.
    EXPECT_FALSE(hits[0]["headers"].contains("REMOTE_ADDR"));
    EXPECT_EQ(hits[0]["status"], 200);
    EXPECT_TRUE(hits[0]["time"].is_number());
    EXPECT_EQ(hits[1]["method"], "POST");
    // body_size is the byte count of the posted JSON, 21 here, not the body itself.
    EXPECT_EQ(hits[1]["body_size"], std::string(R"({"debugHeader":"abc"})").size());
    EXPECT_EQ(hits[2]["query"]["x"], (nlohmann::json{"1", "2"}));
    // A request that ends in a 404 is still logged with its status.
    EXPECT_EQ(hits[2]["status"], 404);
}

// Each landing page links to the next app's page and carries a sign-up form.
TEST_F(AdServerTest, LandingPagesLinkOnAndKeepASignUp) {
    auto page = get("/landing/tidepool-sketch");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("<title>Tidepool Sketch</title>"), std::string::npos);
    EXPECT_NE(page->body.find(R"(href="/landing/quillfern-journal")"), std::string::npos);
    EXPECT_NE(page->body.find("<form"), std::string::npos);
    EXPECT_EQ(page->body.find("You are on the list"), std::string::npos);
    // With subscribed=1 and an email the same page shows the confirmation that was absent before.
    auto signedUp = get("/landing/tidepool-sketch?subscribed=1&email=a%40b.example");
    EXPECT_NE(signedUp->body.find("You are on the list"), std::string::npos);
    // The last app's page links back to the first.
    EXPECT_NE(get("/landing/paperlantern-cards")->body.find(R"(href="/landing/tidepool-sketch")"),
              std::string::npos);
}
} // namespace

// stop() ends listen() whenever it comes: before listen(), as the library's loop starts, or
// while it serves, also when two threads stop the server at once.
TEST(AdServerStopTest, StopEndsListenWheneverItComes) {
    // Round 0 stops before listen(); the other 99 rounds race two stops against a listener thread
    // started at varying moments.
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        // Each round builds a new server from the bundled site and inventory folders, with an
        // empty third argument.
        auto created = AdServer::create(
            {RunningAdServer::bundled("site"), RunningAdServer::bundled("inventory"), {}});
        ASSERT_FALSE(created.hasError());
        auto server = std::move(created).value();
        // Port 0 lets the system pick a free port, so rounds do not collide.
        ASSERT_FALSE(server->bind(0).hasError());
        if (round == 0) {
            server->stop();
            // listen() must return true at once when stop() came first.
            EXPECT_TRUE(server->listen()) << "a stop before listen() ends it at once";
            continue;
        }
        std::thread listener([&] { EXPECT_TRUE(server->listen()); });
        // Each round lets the listener get a little further before the stops.
        for (int step = 0; step < round % 10; ++step) {
            std::this_thread::yield();
        }
        // Two threads call stop() at the same time.
        std::thread other([&] { server->stop(); });
        server->stop();
        other.join();
        // This join only returns once listen() has ended; a stop that is lost leaves the test
        // hanging here.
        listener.join();
    }
}

namespace {
// The search-ads page and its ads script: ads from the sister apps as many as asked (within
// bounds), none for the empty unit, a missing script for the failing one.
TEST_F(AdServerTest, TheSearchPageGetsItsAdsFromTheScriptBesideIt) {
    // The search page must contain each message it posts: a resize, no ad, and a failed script.
    auto page = get("/zfs/ads/i/webview.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    for (const char* message : {"adResized?height=", "noAdLoaded", "scriptLoadFailed"}) {
        EXPECT_NE(page->body.find(message), std::string::npos) << message;
    }
    // The script body must start with "searchAdsLoaded(" (16 characters) and end with ");", and
    // the JSON between them is what is parsed.
    const auto adsOf = [&](const std::string& query) {
        auto script = get("/zfs/ads/i/ads.js?" + query);
        EXPECT_TRUE(script);
        const std::string& body = script->body;
        const std::string open = "searchAdsLoaded(";
        EXPECT_EQ(body.rfind(open, 0), 0u) << body;
        return nlohmann::json::parse(body.substr(open.size(), body.rfind(");") - open.size()),
                                     nullptr, false);
    };
    // The first ad is the first sister app, and its url is that app's landing page on this server.
    const auto two = adsOf("pubId=search-demo&number=2&query=frames");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0]["title"], "Tidepool Sketch");
    EXPECT_EQ(two[0]["url"], server_.baseURL() + "/landing/tidepool-sketch");
    // No number gives three ads, 5000 is capped at ten, and -4 is raised to one.
    EXPECT_EQ(adsOf("pubId=search-demo").size(), 3u) << "three by default";
    EXPECT_EQ(adsOf("pubId=search-demo&number=5000").size(), 10u);
    EXPECT_EQ(adsOf("pubId=search-demo&number=-4").size(), 1u);
    EXPECT_EQ(adsOf("pubId=search-empty").size(), 0u);
    // The failing unit's script is missing, so the page's load-failure path is what runs.
    EXPECT_EQ(get("/zfs/ads/i/ads.js?pubId=search-script-failure")->status, 404);
}
} // namespace
