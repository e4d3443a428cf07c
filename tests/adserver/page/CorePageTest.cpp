// The core page on the real web engine: commands sent as the engine sends them come back
// as the zmsg messages it reads; the settings the server was given join its own.
#include "ads/base/NSDictionary+ZADJSONAdditions.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/WebKitEngine.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/webkit/MainContextWait.h"
#include "tests/support/webkit/RecordingWebViewDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
class CorePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(server_.error(), "");
        corePage_ = server_.baseURL() + AdServer::kCorePagePath;
        // As the engine does: only the core page itself loads; zmsg messages are read and
        // refused.
        delegate_->refuse = [this](const std::string& url) { return url != corePage_; };
        webView_->setDelegate(delegate_);
        window_->addSubview(webView_);
        webView_->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(corePage_)));
        ASSERT_TRUE(turnMainContextUntil([this] { return has("finish") || has("fail"); }));
        ASSERT_TRUE(has("finish")) << ::testing::PrintToString(delegate_->log);
    }

    bool has(const std::string& start) const { return message(start) != nullptr; }
    // The first line of the delegate's log that starts so, or null.
    const std::string* message(const std::string& start) const {
        auto found = std::find_if(delegate_->log.begin(), delegate_->log.end(),
                                  [&](const std::string& line) { return line.starts_with(start); });
        return found == delegate_->log.end() ? nullptr : &*found;
    }
    // Sends a command the way the engine does and waits for the message it brings.
    std::string exchange(const std::string& function, const std::string& json,
                         const std::string& answer) {
        webView_->stringByEvaluatingJavaScriptFromString(
            ZADAdView::JSCommandForAsynchronousScript(function + "(" + json + ");"));
        const std::string asked = "ask zmsg://core/" + answer;
        if (!turnMainContextUntil([&] { return has(asked); })) {
            return "(no " + answer + " in " + ::testing::PrintToString(delegate_->log) + ")";
        }
        std::string line = *message(asked);
        return line.substr(4, line.rfind(' ') - 4);
    }

    TaskEnvironment environment_;
    // Told two settings: one of the page's own and a switch of its own.
    RunningAdServer server_{RunningAdServer::bundled("inventory"),
                            {},
                            RunningAdServer::bundled("video"),
                            {{"ping_interval", "30"}, {"zads:interstitial_ad_pool:enabled", "1"}}};
    std::string corePage_;
    std::shared_ptr<UIWindow> window_ = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 50));
    std::shared_ptr<UIWebView> webView_ = UIWebView::initWithFrame(CGRectMake(0, 0, 320, 50));
    std::shared_ptr<RecordingWebViewDelegate> delegate_ =
        std::make_shared<RecordingWebViewDelegate>();
};

TEST_F(CorePageTest, AnswersTheEnginesCommandsWithItsMessages) {
    // Nothing is sent before a command comes.
    EXPECT_FALSE(has("ask zmsg:")) << ::testing::PrintToString(delegate_->log);
    const auto encoded = [](const std::string& text) {
        std::string out;
        for (char c : text) {
            out += c == ':' ? "%3A" : c == '/' ? "%2F" : std::string(1, c);
        }
        return out;
    };
    const std::string constants =
        exchange("ROZU_getSdkConstants", R"({"js":"test"})", "loadSdkConstants?");
    EXPECT_NE(constants.find("mraid_banner_path=" +
                             encoded(server_.baseURL() +
                                     "/zmads/static/mad/sdk/native/mraid/v2/mraid_app_banner.js")),
              std::string::npos)
        << constants;
    EXPECT_NE(
        constants.find("&refresh_intervals=%7B%22active_view_sampling_interval%22%3A%220.4%22"),
        std::string::npos)
        << constants;
    // The server's settings: its switch added, its value of the page's own setting sent.
    EXPECT_NE(constants.find("&zads%3Ainterstitial_ad_pool%3Aenabled=1"), std::string::npos)
        << constants;
    EXPECT_NE(constants.find("&ping_interval=30"), std::string::npos) << constants;
    EXPECT_EQ(constants.find("ping_interval=60"), std::string::npos) << constants;

    // The engine writes its active-view states indented.
    const std::string hiddenState =
        ZADJSONAdditions::zad_JSONStringPretty(
            {{"units", PlistValue::Array{PlistValue(PlistValue::Dictionary{
                           {"hashCode", PlistValue(7)}, {"isVisible", PlistValue("0")}})}}},
            true)
            .value();
    const struct {
        const char* function;
        const char* parameters;
        const char* answer;
    } cases[] = {
        {"ROZU_getAd", R"({"request_id":"2","slotname":"page-error"})",
         "loadAdURL?request_id=2&errors=no%20ad%20to%20show"},
        {"ROZU_getAd", R"({"request_id":"3","slotname":"page-invalid"})",
         "invalidRequest?request_id=3&errors=unknown%20ad%20unit"},
        {"ROZU_getAdapterLessMediationAd", R"({"request_id":"4","data":{"slotname":"page-ready"}})",
         "loadAd?request_id=4&fetched_ad=%7B%22ad_html%22"},
        {"ROZU_getAd", R"({"slotname":"default"})", "invalidRequest?request_id=&errors="},
        {"ROZU_getAd",
         R"({"request_id":"5","slotname":"interstitial-offline","format":"interstitial_mb"})",
         "loadAdURL?request_id=5&url="},
        {"ROZU_updateActiveView", R"({"units":[{"hashCode":7,"isVisible":"1"}]})",
         "visibilityChanged?hashCode=7&isVisible=1"},
        {"ROZU_updateActiveView", hiddenState.c_str(), "visibilityChanged?hashCode=7&isVisible=0"},
        {"ROZU_updateActiveView",
         R"({"units":[{"hashCode":7,"isVisible":"1","doneReasonCode":"u"}]})",
         "untrackActiveViewUnit?hashCode=7"},
    };
    for (const auto& c : cases) {
        const std::string answer = exchange(c.function, c.parameters, c.answer);
        EXPECT_EQ(answer.find(std::string("zmsg://core/") + c.answer), 0u) << c.parameters << "\n"
                                                                           << answer;
    }
    EXPECT_TRUE(has("ask zmsg://core/trackActiveViewUnit"));
    // The server heard of each change of the unit's visibility and of its end. The page's
    // pings go out side by side, so the server may hear them in any order.
    std::vector<std::string> activeView;
    ASSERT_TRUE(turnMainContextUntil([&] {
        activeView.clear();
        for (const auto& hit : server_.hits()) {
            if (hit["path"] == "/zadpage/ping" && hit["query"].value("id", "") == "active-view") {
                activeView.push_back(hit["query"].dump());
            }
        }
        return activeView.size() >= 3;
    }));
    std::sort(activeView.begin(), activeView.end());
    EXPECT_EQ(activeView, (std::vector<std::string>{
                              R"({"doneReasonCode":"u","hashCode":"7","id":"active-view"})",
                              R"({"hashCode":"7","id":"active-view","isVisible":"0"})",
                              R"({"hashCode":"7","id":"active-view","isVisible":"1"})"}));
    const auto* offline = message("ask zmsg://core/loadAdURL?request_id=5&url=");
    ASSERT_NE(offline, nullptr);
    for (const char* piece : {"&request_scenario=offline_buffer", "&enable_auto_click_protection=1",
                              "&interstitial_size_width=320", "&interstitial_size_height=480"}) {
        EXPECT_NE(offline->find(piece), std::string::npos) << piece << " in " << *offline;
    }
}

TEST_F(CorePageTest, TheAdURLCarriesTheRequestAndServesItsCreative) {
    const std::string answer = exchange(
        "ROZU_getAd",
        R"({"request_id":"1","slotname":"banner-unit","sz":"728x90|320x50","ad_frame":{"x":0,"y":0,"w":728,"h":90}})",
        "loadAdURL?request_id=1&url=");
    const auto start = answer.find("&url=") + 5;
    const std::string url =
        httplib::detail::decode_url(answer.substr(start, answer.find('&', start) - start), false);
    ASSERT_EQ(url.find(server_.baseURL() + "/ads?"), 0u) << url;
    auto ad = server_.client().Get(url.substr(server_.baseURL().size()).c_str());
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->status, 200);
    EXPECT_NE(ad->body.find("data-size=\"728x90\""), std::string::npos);
    // The hits show what the engine sent, objects as JSON.
    const auto hits = server_.hits();
    ASSERT_FALSE(hits.empty());
    const auto& query = hits.back()["query"];
    EXPECT_EQ(query["request_id"], "1");
    EXPECT_EQ(query["sz"], "728x90|320x50");
    EXPECT_EQ(nlohmann::json::parse(query["ad_frame"].get<std::string>())["w"], 728);
}

// A mediation network's request is answered with the ad itself, fetched from the unit its
// credentials name (or the creative its size keys ask for), with the unit's trackers; an
// answer that is no ad is an error, never an empty ad.
TEST_F(CorePageTest, AMediationRequestIsAnsweredWithTheFetchedAd) {
    const std::string answer = exchange(
        "ROZU_getAdapterLessMediationAd",
        R"({"request_id":"7","request_param":{"format":"interstitial_mb","slotname":"ignored"},)"
        R"("data":{"pubid":"p"},"network_id":"ad-url-net","zivido-ad-url-mediation":"1"})",
        "loadAd?request_id=7&fetched_ad=");
    const auto start = answer.find("&fetched_ad=") + 12;
    const auto ad = nlohmann::json::parse(
        httplib::detail::decode_url(answer.substr(start, answer.find('&', start) - start), false),
        nullptr, false);
    ASSERT_TRUE(ad.is_object()) << answer;
    EXPECT_NE(ad.value("ad_html", "").find("<html"), std::string::npos);
    EXPECT_FALSE(ad.value("is_mediation", true));
    EXPECT_EQ(ad["impression_urls"],
              nlohmann::json::array({server_.baseURL() + "/zadpage/impression?unit=default"}));
    const std::string base = ad.value("ad_base_url", "");
    EXPECT_EQ(base.find(server_.baseURL() + "/ads?"), 0u) << base;
    // The server saw the network's request: its format, its network, the mark, no unit.
    const auto hits = server_.hits();
    const auto fetched = std::find_if(hits.begin(), hits.end(), [](const nlohmann::json& hit) {
        return hit.value("path", "") == "/ads";
    });
    ASSERT_NE(fetched, hits.end());
    const auto& query = (*fetched)["query"];
    EXPECT_EQ(query.value("format", ""), "interstitial_mb");
    EXPECT_EQ(query.value("network_id", ""), "ad-url-net");
    EXPECT_EQ(query.value("adapterless_mediation", ""), "1");
    EXPECT_FALSE(query.contains("slotname"));

    const struct {
        const char* unit;
        const char* why;
    } failures[] = {{"internal-error", "status%20500"}, {"empty", "empty%20answer"}};
    int id = 8;
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.unit);
        const std::string number = std::to_string(id++);
        const std::string refused = exchange(
            "ROZU_getAdapterLessMediationAd",
            R"({"request_id":")" + number + R"(","data":{"slotname":")" + failure.unit + R"("}})",
            "loadAdURL?request_id=" + number + "&errors=");
        EXPECT_NE(refused.find(failure.why), std::string::npos) << refused;
    }
}

// A tracking header the unit gives twice reaches the page joined; its URLs are handed over
// as the server wrote each, a comma inside one kept and none added by the joining.
TEST_F(CorePageTest, AMediationAdsRepeatedTrackersAreHandedOverAsWritten) {
    const std::string answer =
        exchange("ROZU_getAdapterLessMediationAd",
                 R"({"request_id":"40","data":{"slotname":"repeated-trackers"}})",
                 "loadAd?request_id=40&fetched_ad=");
    const auto start = answer.find("&fetched_ad=") + 12;
    const auto ad = nlohmann::json::parse(
        httplib::detail::decode_url(answer.substr(start, answer.find('&', start) - start), false),
        nullptr, false);
    ASSERT_TRUE(ad.is_object()) << answer;
    const auto sorted = [](const nlohmann::json& list) {
        auto urls = list.get<std::vector<std::string>>();
        std::sort(urls.begin(), urls.end());
        return urls;
    };
    const std::string base = server_.baseURL();
    EXPECT_EQ(sorted(ad["impression_urls"]),
              (std::vector<std::string>{base + "/zadpage/impression?unit=repeated&n=1",
                                        base + "/zadpage/impression?unit=repeated&n=2",
                                        base + "/zadpage/impression?unit=repeated&n=3,4"}));
    EXPECT_EQ(sorted(ad["click_urls"]),
              (std::vector<std::string>{base + "/zadpage/ping?id=click-repeated&n=1,2",
                                        base + "/zadpage/ping?id=click-repeated&n=3"}));
}

// An answer too large is refused as soon as that is known: by its length before its body
// comes, by what has come of a trickle with no length, and by the message the ad would make
// when that is longer than the engine takes. Each fails at once, never at the time-out (the
// slow ones would take longer than that to arrive).
TEST_F(CorePageTest, AnOversizedAnswerFailsAtOnce) {
    int id = 20;
    for (const char* unit : {"oversized-slow", "oversized-streamed", "oversized-quoted"}) {
        SCOPED_TRACE(unit);
        const std::string number = std::to_string(id++);
        const std::string refused =
            exchange("ROZU_getAdapterLessMediationAd",
                     R"({"request_id":")" + number + R"(","data":{"slotname":")" + unit + R"("}})",
                     "loadAdURL?request_id=" + number + "&errors=");
        EXPECT_NE(refused.find("answer%20too%20large"), std::string::npos) << refused;
    }
    EXPECT_FALSE(has("ask zmsg://core/loadAd?")) << ::testing::PrintToString(delegate_->log);
    // An ad whose message comes just under the engine's limit is handed over whole.
    const std::string largest =
        exchange("ROZU_getAdapterLessMediationAd",
                 R"({"request_id":"30","data":{"slotname":"largest-quoted"}})",
                 "loadAd?request_id=30&fetched_ad=");
    EXPECT_EQ(largest.find("zmsg://core/loadAd?request_id=30&fetched_ad="), 0u)
        << largest.substr(0, 200);
    EXPECT_LE(largest.size(), WebKitEngine::kMaximumNavigationURLLength);
    EXPECT_GT(largest.size(), WebKitEngine::kMaximumNavigationURLLength - 4096);
}

TEST_F(CorePageTest, KeepsWhatTheEngineSendsBack) {
    webView_->stringByEvaluatingJavaScriptFromString(
        "ROZU_ReceiveMessage('fetchHttpRequestCompleted', {\"success\":\"true\",\"response\":"
        "{\"response_code\":200,\"body\":\"ok\",\"http_request_id\":\"f1\",\"headers\":[]}})");
    const auto received = nlohmann::json::parse(
        webView_->stringByEvaluatingJavaScriptFromString("JSON.stringify(ROZU_received)"), nullptr,
        false);
    ASSERT_TRUE(received.is_array());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]["name"], "fetchHttpRequestCompleted");
    EXPECT_EQ(received[0]["data"]["response"]["http_request_id"], "f1");
}
} // namespace
