// The ad preprocessor against a scripted native ads page: the page in the engine pages'
// process, the answer's JSON and the engine's environment handed to the page once its
// script is loaded, the page's configuration returned with the slot; JSON that does not
// decode failing without a page; an answer that does not decode, a page that does not
// load, and a page that never answers (five seconds of the mock clock) each failing as they
// should; and messages after the end changing nothing.
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/native/ZADAdPreprocessor.h"
#include "ads/formats/public/ZADNativeAd.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/foundation/NSError.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class AdPreprocessorTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeWebViewEngine::install();
        server.server().Get(ZADNativeAd::kSupportPagePath, [this](const httplib::Request&,
                                                                  httplib::Response& response) {
            if (pageMissing) {
                response.status = 404;
                return;
            }
            response.set_content("<html><body>native ads</body></html>", "text/html");
        });
        ASSERT_TRUE(server.start());
        ZADAdServer::setBaseURL(server.url(""));
        preprocessor = ZADAdPreprocessor::initWithAdUnitID("native-unit");
    }

    // Starts with the JSON and lets the page load.
    void start(const std::string& json = kAnswer) {
        preprocessor->preprocessNativeAdJSONCompletionHandler(
            json,
            [this](const PlistValue& configuration, const std::shared_ptr<ZADSlotControl>& slot,
                   const std::shared_ptr<NSError>& error) {
                ++calls;
                this->configuration = configuration;
                this->slot = slot;
                this->error = error;
            });
        environment.runUntilIdle();
        page = FakeWebViewEngine::latest();
        ASSERT_TRUE(page);
        page->finishLoad();
        environment.runUntilIdle();
    }
    void pageSends(const std::string& message) {
        page->navigate("zmsg://native/" + message, UIWebViewNavigationType::Other);
        environment.runUntilIdle();
    }

    static constexpr const char* kAnswer = R"({"ads":[{"type":"native","template_id":2}]})";
    TaskEnvironment environment;
    TestHome home;
    bool pageMissing = false;
    LoopbackServer server;
    std::shared_ptr<ZADAdPreprocessor> preprocessor;
    FakeWebViewEngine* page = nullptr;
    int calls = 0;
    PlistValue configuration;
    std::shared_ptr<ZADSlotControl> slot;
    std::shared_ptr<NSError> error;
};

TEST_F(AdPreprocessorTest, ThePageGetsTheJSONWithTheEnvironmentAndItsAnswerComesBack) {
    start();
    EXPECT_THAT(page->scripts, Not(Contains(HasSubstr("preProcessJsonZmsg"))))
        << "nothing before the page's script is loaded";
    pageSends("jsLoaded");
    EXPECT_THAT(page->scripts, Contains(ZADAdView::JSCommandForAsynchronousScript(
                                   std::string("zivido.rozu.nativeAds.preProcessJsonZmsg(") +
                                   kAnswer + ", {\"sdk_version\":\"7.8.1\"})")));
    pageSends("nativeAdPreProcess?success=%7B%22ads%22%3A%5B%5D%2C%22n%22%3A1%7D");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(error);
    EXPECT_EQ(configuration,
              PlistValue(PlistValue::Dictionary{{"ads", PlistValue::Array{}}, {"n", 1}}));
    EXPECT_EQ(slot, preprocessor->slot());
    EXPECT_FALSE(slot->wholeSlot()->adLoadDelegate()) << "the slot is handed over";

    // Later messages and the time-out find nothing to finish.
    pageSends("nativeAdPreProcess?success=%7B%7D");
    environment.fastForwardBy(ZADAdPreprocessor::kTimeout + 1);
    EXPECT_EQ(calls, 1);
}

// The native ads page is the engine's own, not a creative: it loads in the web process the
// engine's pages share, never one started for it (a process start cost each native ad most
// of its load).
TEST_F(AdPreprocessorTest, ThePageLoadsInTheEnginePagesProcess) {
    start();
    EXPECT_EQ(page->sharedProcess, ZADAdView::kEnginePagesWebProcess);
}

TEST_F(AdPreprocessorTest, JSONThatDoesNotDecodeFailsLaterWithoutAPage) {
    preprocessor->preprocessNativeAdJSONCompletionHandler(
        "{\"ads\": [", [this](const PlistValue&, const std::shared_ptr<ZADSlotControl>& slot,
                              const std::shared_ptr<NSError>& error) {
            ++calls;
            this->slot = slot;
            this->error = error;
        });
    EXPECT_EQ(calls, 0) << "never inside the call";
    environment.runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(error);
    EXPECT_FALSE(slot);
    EXPECT_FALSE(preprocessor->slot()->loadingRequest()) << "no page was loaded";
}

TEST_F(AdPreprocessorTest, AnAnswerThatDoesNotDecodeIsAnInvalidResponse) {
    for (const char* answer : {"nativeAdPreProcess?success=%7Bnope", "nativeAdPreProcess"}) {
        calls = 0;
        preprocessor = ZADAdPreprocessor::initWithAdUnitID("native-unit");
        start();
        pageSends("jsLoaded");
        pageSends(answer);
        EXPECT_EQ(calls, 1) << answer;
        ASSERT_TRUE(error) << answer;
        EXPECT_EQ(error->domain(), ZADRequestError::kDomain);
        EXPECT_EQ(error->code(), ZADRequestError::ReceivedInvalidResponse);
        EXPECT_FALSE(slot);
    }
}

TEST_F(AdPreprocessorTest, APageThatNeverAnswersTimesOutAfterFiveSeconds) {
    start();
    pageSends("jsLoaded");
    environment.fastForwardBy(ZADAdPreprocessor::kTimeout - 0.1);
    EXPECT_EQ(calls, 0);
    environment.fastForwardBy(0.2);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "com.zivido.ads.private");
    EXPECT_EQ(error->code(), 2);
    EXPECT_EQ(error->localizedDescription(),
              "Timed out waiting for jsLoaded or nativeAdPreProcess ZMSGs.");
    EXPECT_FALSE(slot);

    pageSends("nativeAdPreProcess?success=%7B%7D");
    EXPECT_EQ(calls, 1) << "an answer after the time-out is ignored";
}

TEST_F(AdPreprocessorTest, APageThatDoesNotLoadFailsWithTheSlotsError) {
    pageMissing = true;
    preprocessor->preprocessNativeAdJSONCompletionHandler(
        kAnswer, [this](const PlistValue&, const std::shared_ptr<ZADSlotControl>& slot,
                        const std::shared_ptr<NSError>& error) {
            ++calls;
            this->slot = slot;
            this->error = error;
        });
    environment.runUntilIdle();
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), ZADRequestError::kDomain);
    EXPECT_FALSE(slot);
}

} // namespace
