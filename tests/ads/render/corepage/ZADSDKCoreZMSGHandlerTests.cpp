// The core page's HTTP relay on the scripted page: the request the page describes is made
// on a loopback server, and every outcome is answered into the page.
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/base/NSString+ZADURLEncoding.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/render/corepage/ZADSDKCoreWebView.h"
#include "ads/render/corepage/ZADSDKCoreZMSGHandler.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/PageCommands.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class SDKCoreRelayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before ZADSDKCoreWebView::init so that the engine the view creates is a fake
        // one; latest() then returns it, and the ASSERT stops the fixture if the view made none.
        FakeWebViewEngine::install();
        ZADAdServer::setBaseURL("https://ads.test");
        webView = ZADSDKCoreWebView::init();
        engine = FakeWebViewEngine::latest();
        ASSERT_NE(engine, nullptr) << "the core page's web view made no engine";
        // The refresh queues the core page's load. Running the tasks, finishing the load in the
        // fake engine and running again brings the page to a finished load before any test sends a
        // relay.
        webView->refreshSDKCoreAndNotifyObserver(nullptr);
        environment.runUntilIdle();
        engine->finishLoad();
        environment.runUntilIdle();
        // /page sends a custom header and an HTML body, so a reply's headers and body can both be
        // checked.
        server.server().Get("/page", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("X-Kind", "test");
            response.set_content("<p>relayed</p>", "text/html");
        });
        server.server().Post(
            "/echo", [](const httplib::Request& request, httplib::Response& response) {
                // /echo joins the Content-Type, the X-Token header and the body with "|", so one
                // body string shows what the relay sent. Test r2 expects t2 here, which shows only
                // the later X-Token reached the server.
                response.set_content(request.get_header_value("Content-Type") + "|" +
                                         request.get_header_value("X-Token") + "|" + request.body,
                                     "text/plain");
            });
        // hold() inside the handler keeps the response back until the test calls server.release(),
        // so a relay stays in progress for as long as the test needs.
        server.server().Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            server.hold();
            response.set_content("late", "text/html");
        });
        // A 404 with no body: a fetch that completes but is answered with success "false" and its
        // real code.
        server.server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
        });
        // A header value in Latin-1, as older servers still send them.
        server.server().Get("/latin", [](const httplib::Request&, httplib::Response& response) {
            // \xE9 on its own is not valid UTF-8, which is the case the Latin-1 test needs.
            response.set_header("X-Place", "caf\xE9");
            response.set_content("<p>latin</p>", "text/html");
        });
        // Started only after every route is registered.
        ASSERT_TRUE(server.start());
    }

    // The page asks for a relay of `httpRequest` (sent as it is).
    void relay(const std::string& httpRequest) {
        engine->navigate("zmsg://core/fetchHttpRequest?http_request=" +
                             ZADURLEncoding::zad_stringByEscapingAsURLParameter(httpRequest),
                         UIWebViewNavigationType::Other);
    }
    // The relay answers the page was given, decoded.
    std::vector<PlistValue> replies() const {
        // Each reply is a script call whose only argument is JSON. For
        // ROZU_ReceiveMessage("fetchHttpRequestCompleted", {"success":"true"}); the substr drops
        // the prefix and the last two characters, leaving {"success":"true"}.
        const std::string prefix = "ROZU_ReceiveMessage(\"fetchHttpRequestCompleted\", ";
        std::vector<PlistValue> decoded;
        for (const auto& command : commandsRunIn(*engine)) {
            // A reply with no argument, ROZU_ReceiveMessage("fetchHttpRequestCompleted");, does
            // not start with the prefix, so it is not counted here.
            if (command.starts_with(prefix) && command.ends_with(");")) {
                auto json = ZADJSONAdditions::zad_decodedJSONObject(
                    command.substr(prefix.size(), command.size() - prefix.size() - 2));
                // An argument that does not decode is kept as "unreadable", so it still counts
                // toward the number of replies and fails every field check.
                decoded.push_back(json.hasError() ? PlistValue("unreadable") : json.value());
            }
        }
        return decoded;
    }

    TaskEnvironment environment;
    LoopbackServer server;
    std::shared_ptr<ZADSDKCoreWebView> webView;
    // A raw pointer taken from FakeWebViewEngine::latest() once the view exists.
    FakeWebViewEngine* engine = nullptr;
};

// Four requests that cannot be fetched: text that is no JSON, an empty URL, no URL at all, and a
// JSON array. Each must still get a failure reply with code 0, an empty body and an empty header
// array.
TEST_F(SDKCoreRelayTest, ARequestThatCannotBeMadeIsAnsweredAsAFailure) {
    relay("{not json");
    relay(R"({"http_request_id":"r2","url":""})");
    relay(R"({"http_request_id":"r3"})");
    relay("[1]");
    // Runs every pending task so all four replies have reached the page before they are read.
    environment.runUntilIdle();
    auto answers = replies();
    ASSERT_EQ(answers.size(), 4u);
    for (const auto& answer : answers) {
        EXPECT_EQ(answer["success"], PlistValue("false"));
        EXPECT_EQ(answer["response"]["response_code"], PlistValue(0));
        EXPECT_EQ(answer["response"]["body"], PlistValue(""));
        EXPECT_EQ(answer["response"]["headers"], PlistValue(PlistValue::Array{}));
    }
    // Unreadable JSON gives no id and a reason that is not empty; the reason's wording is not
    // pinned.
    EXPECT_EQ(answers[0]["response"]["http_request_id"], PlistValue(""));
    EXPECT_NE(answers[0]["reason"].stringValue(), "");
    EXPECT_EQ(answers[1]["response"]["http_request_id"], PlistValue("r2"));
    EXPECT_EQ(answers[1]["reason"], PlistValue("Invalid URL () requested for fetching"));
    // A missing URL is reported in the same words as an empty one.
    EXPECT_EQ(answers[2]["reason"], PlistValue("Invalid URL () requested for fetching"));
    // An array has no http_request_id field, so the id comes back empty.
    EXPECT_EQ(answers[3]["response"]["http_request_id"], PlistValue(""));
}

TEST_F(SDKCoreRelayTest, AFetchedPageIsAnsweredWithItsBodyAndHeaders) {
    relay(R"({"http_request_id":"r1","url":")" + server.url("/page") + R"("})");
    relay(R"({"http_request_id":"r2","url":")" + server.url("/echo") +
          R"(","post_body":"a=1","content_type":"application/x-www-form-urlencoded",)"
          R"("headers":[{"key":"X-Token","value":"t1"},{"key":"X-Token","value":"t2"},)"
          R"({"key":"X-Other"}]})");
    relay(R"({"http_request_id":"r3","url":")" + server.url("/missing") + R"("})");
    environment.runUntilIdle();
    auto answers = replies();
    ASSERT_EQ(answers.size(), 3u);
    // Replies are keyed by id, so the test does not depend on the order in which the three fetches
    // finish.
    std::map<std::string, PlistValue> byID;
    for (const auto& answer : answers) {
        byID[answer["response"]["http_request_id"].stringValue()] = answer;
    }
    EXPECT_EQ(byID["r1"]["success"], PlistValue("true"));
    EXPECT_EQ(byID["r1"]["response"]["response_code"], PlistValue(200));
    EXPECT_EQ(byID["r1"]["response"]["body"], PlistValue("<p>relayed</p>"));
    bool kindHeader = false;
    for (const auto& header : *byID["r1"]["response"]["headers"].array()) {
        // The fetcher keeps header names in lower case: HTTP compares them without case.
        kindHeader = kindHeader || (header["key"] == PlistValue("x-kind") &&
                                    header["value"] == PlistValue("test"));
    }
    EXPECT_TRUE(kindHeader);
    // A body with a type is posted; a later header of the same name wins.
    EXPECT_EQ(byID["r2"]["response"]["body"],
              PlistValue("application/x-www-form-urlencoded|t2|a=1"));
    // A completed fetch with a 404 is a failure that keeps its real code, unlike the failures
    // before any fetch, which report 0.
    EXPECT_EQ(byID["r3"]["success"], PlistValue("false"));
    EXPECT_EQ(byID["r3"]["response"]["response_code"], PlistValue(404));
}

TEST_F(SDKCoreRelayTest, AHeaderValueThatIsNotUTF8ReachesThePageAsLatin1) {
    relay(R"({"http_request_id":"r1","url":")" + server.url("/latin") + R"("})");
    environment.runUntilIdle();
    auto answers = replies();
    ASSERT_EQ(answers.size(), 1u);
    // Checks that headers is an array before it is dereferenced in the loop.
    ASSERT_TRUE(answers[0]["response"]["headers"].array());
    bool placeHeader = false;
    for (const auto& header : *answers[0]["response"]["headers"].array()) {
        placeHeader = placeHeader || (header["key"] == PlistValue("x-place") &&
                                      header["value"] == PlistValue("caf\u00e9"));
    }
    EXPECT_TRUE(placeHeader);
    EXPECT_EQ(answers[0]["response"]["body"], PlistValue("<p>latin</p>"));
}

TEST_F(SDKCoreRelayTest, ASecondRequestWithTheIdOfARunningRelayIsIgnored) {
    const std::string slow = R"({"http_request_id":"r1","url":")" + server.url("/slow") + R"("})";
    relay(slow);
    // Runs the main loop only, so the held /slow response stays pending while the id is checked.
    environment.runMainLoopUntilIdle();
    EXPECT_TRUE(webView->SDKCoreZMSGHandler()->isFetchInProgressForFetchRequestID("r1"));
    // The same id while r1 is still running is dropped, so only one reply arrives.
    relay(slow);
    environment.runMainLoopUntilIdle();
    // Lets the held /slow handler answer.
    server.release();
    environment.runUntilIdle();
    auto answers = replies();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["response"]["body"], PlistValue("late"));
    EXPECT_FALSE(webView->SDKCoreZMSGHandler()->isFetchInProgressForFetchRequestID("r1"));
    // Once answered, the id may be used again.
    relay(slow);
    environment.runUntilIdle();
    // replies() re-reads every command the engine has run, so the earlier reply plus the new one
    // makes 2.
    EXPECT_EQ(replies().size(), 2u);
}

TEST(SDKCoreRelayReplyTest, TheReplyIsOneJSONArgument) {
    // The reply becomes one JSON argument. The body "')" shows that a quote and a paren stay
    // inside the JSON string. The expected text lists the keys in sorted order.
    EXPECT_EQ(
        ZADSDKCoreZMSGHandler::replyCommandForReply(
            {{"success", "true"}, {"response", PlistValue::Dictionary{{"body", "')"}}}}),
        R"js(ROZU_ReceiveMessage("fetchHttpRequestCompleted", {"response":{"body":"')"},"success":"true"});)js");
    // A reply that is no JSON still ends the page's wait.
    EXPECT_EQ(ZADSDKCoreZMSGHandler::replyCommandForReply({{"bad", "\xFF"}}),
              R"js(ROZU_ReceiveMessage("fetchHttpRequestCompleted");)js");
}

} // namespace
