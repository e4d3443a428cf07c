// The core controller on a scripted core page: requests queued until the page is ready
// and numbered in order, the page's answers reaching the one that asked (on the main
// thread), the stale-page boundary, failures and the time-out, the constants stored as
// settings, and the web views lent to active-view monitoring.
#include "ads/core/ZADSDKCoreController.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADMRAIDInterceptor.h"
#include "ads/core/ZADSDKCoreControllerDelegate.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/render/corepage/ZADSDKCoreWebView.h"
#include "ads/render/corepage/ZADSDKCoreZMSGHandler.h"
#include "ads/signals/ZADActiveViewObserver.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADCSITimeRecorder.h"
#include "ads/signals/ZADLocationService.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/webkit/UIWebView.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/core/RecordingLoader.h"
#include "tests/support/ads/render/PageCommands.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Key;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// The ad server is set in SetUp before the shared controller is taken.
constexpr const char* kAdServerURL = "https://ads.test";

class ZADSDKCoreControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeWebViewEngine::install();
        ZADAdServer::setBaseURL(kAdServerURL);
        // Getting the shared controller is what creates the core page's engine, which is why
        // latest() is read straight after.
        controller = ZADSDKCoreController::sharedInstance();
        engine = FakeWebViewEngine::latest();
        ASSERT_NE(engine, nullptr) << "the controller's core page made no engine";
        environment.runUntilIdle();
    }

    std::shared_ptr<RecordingLoader> ask(const std::string& slotname,
                                         long adType = ZADSDKCoreControllerDelegate::kBannerAd) {
        auto loader = std::make_shared<RecordingLoader>(slotname, adType);
        controller->buildAdURL(loader);
        environment.runUntilIdle();
        return loader;
    }
    void finishLoad() {
        engine->finishLoad();
        environment.runUntilIdle();
    }
    // The page sends a zmsg message.
    void pageSends(const std::string& message) {
        engine->navigate("zmsg://core/" + message, UIWebViewNavigationType::Other);
        environment.runUntilIdle();
    }
    // Requests of the core page made so far.
    size_t pageLoads() const {
        // Each "request " call on the engine is one load of the core page.
        return std::count_if(engine->calls.begin(), engine->calls.end(),
                             [](const std::string& call) { return call.starts_with("request "); });
    }
    std::vector<std::string> adEvents() const {
        std::vector<std::string> events;
        for (const auto& entry : EventLog::entries()) {
            if (entry.starts_with("ad: ")) {
                events.push_back(entry);
            }
        }
        return events;
    }
    void storeConstants(const ZADSDKCoreZMSGHandlerDelegate::Parameters& constants) {
        // This calls the handler's delegate method directly, without a page message.
        controller->sdkCoreZMSGHandlerDidLoadSDKConstants(constants);
        environment.runUntilIdle();
    }
    static PlistValue setting(const std::string& name) {
        // Settings are stored in the standard defaults under the /zivido/ads/ prefix.
        return NSUserDefaults::standardUserDefaults()->objectForKey("/zivido/ads/" + name);
    }

    TaskEnvironment environment;
    std::shared_ptr<ZADSDKCoreController> controller;
    FakeWebViewEngine* engine = nullptr;
};

TEST_F(ZADSDKCoreControllerTest, RequestsBeforeThePageIsReadyWaitAndGetIdsInOrder) {
    auto first = ask("unit-a");
    auto second = ask("unit-b");
    // The extra parameters are set after the ask and still appear in the sent call, so the
    // loader's parameters are read when the call is sent, not when it is queued.
    second->extraParameters = {{"eid", "21,22"}};
    EXPECT_EQ(pageLoads(), 1u) << "one load serves both";
    EXPECT_THAT(commandsRunIn(*engine), IsEmpty());
    // The request timer starts at the ask itself, before any call goes out.
    EXPECT_THAT(first->recorder->ongoingVariables(), Contains(Key("rur_ios")));

    finishLoad();
    EXPECT_EQ(first->requestID(), "1");
    EXPECT_EQ(second->requestID(), "2");
    auto commands = commandsRunIn(*engine);
    // The constants call goes first, then the queued requests in the order they were asked, with
    // ids counting up from 1.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_THAT(commands[0], StartsWith("ROZU_getSdkConstants({"));
    EXPECT_THAT(commands[0], HasSubstr(R"("js":"rozu-sdk-i-v7.8.1")"));
    EXPECT_EQ(commands[1], R"(ROZU_getAd({"request_id":"1","slotname":"unit-a"});)");
    // The JSON keys come out in alphabetical order. The eid value is then split at its comma into
    // two experiment ids.
    EXPECT_EQ(commands[2], R"(ROZU_getAd({"eid":"21,22","request_id":"2","slotname":"unit-b"});)");
    EXPECT_EQ(second->recorder->experimentIDs(), (std::vector<std::string>{"21", "22"}));
    EXPECT_THAT(controller->pendingBuildAdURLRequestIDs(), ElementsAre("1", "2"));
    EXPECT_THAT(adEvents(), ElementsAre("ad: core page loaded"));

    // Once the page is ready a request goes out at once; the mediation adapter's asks the
    // page's other entry point.
    auto mediated = std::make_shared<RecordingLoader>("unit-m");
    // This parameter sends the request to the page's mediation entry point, and its id continues
    // the count at 3.
    mediated->extraParameters = {{"zivido-ad-url-mediation", "1"}};
    controller->buildAdURL(mediated);
    environment.runUntilIdle();
    EXPECT_EQ(pageLoads(), 1u);
    EXPECT_THAT(commandsRunIn(*engine).back(),
                StartsWith(R"(ROZU_getAdapterLessMediationAd({"request_id":"3")"));
}

TEST_F(ZADSDKCoreControllerTest, TheAnswerForAnIdReachesTheOneThatAskedOnTheMainThread) {
    CapturedLog log;
    auto url = ask("u1");
    auto error = ask("u2");
    auto invalid = ask("u3");
    auto other = ask("u4");
    finishLoad();

    // The loader is given percent-decoded values, as the recorded calls below show.
    pageSends("loadAdURL?request_id=1&url=https%3A%2F%2Fads.test%2Fads%3Fa%3D1");
    pageSends("loadAdURL?request_id=2&errors=no%20ad%20to%20show");
    pageSends("invalidRequest?request_id=3&errors=unknown%20unit");
    // Unknown ids, no id, and a second answer for an answered id reach nobody.
    pageSends("loadAdURL?request_id=99&url=x");
    pageSends("loadAdURL?url=x");
    // Id 1 was already answered and has left the pending set, so this second answer is dropped.
    pageSends("invalidRequest?request_id=1");

    // Each loader first records its parameters being read at send time, then the answer's fields,
    // listed in alphabetical order.
    EXPECT_THAT(url->calls, ElementsAre("parameters", "loadAdURL request_id=1 "
                                                      "url=https://ads.test/ads?a=1"));
    EXPECT_THAT(error->calls, ElementsAre("parameters", "loadAdURL errors=no ad to show "
                                                        "request_id=2"));
    EXPECT_THAT(invalid->calls, ElementsAre("parameters", "invalid"));
    EXPECT_THAT(other->calls, ElementsAre("parameters"));
    for (const auto& loader : {url, error, invalid}) {
        EXPECT_TRUE(loader->allOnMainThread);
    }
    // Only the unanswered request 4 is still pending.
    EXPECT_THAT(controller->pendingBuildAdURLRequestIDs(), ElementsAre("4"));
    // An ad URL ends the rur_ios timing and starts nwl_ios. An invalid-request answer leaves no
    // timing behind.
    EXPECT_THAT(url->recorder->completedVariables(), Contains(Key("rur_ios")));
    EXPECT_THAT(url->recorder->ongoingVariables(), Contains(Key("nwl_ios")));
    EXPECT_THAT(invalid->recorder->ongoingVariables(), IsEmpty());
    EXPECT_THAT(invalid->recorder->completedVariables(), IsEmpty());
    EXPECT_THAT(log.lines(), Contains("<Zivido> Invalid Request. \"unknown unit\""));
    EXPECT_THAT(adEvents(),
                ElementsAre("ad: core page loaded",
                            "ad: request 1 answered with ad URL \"https://ads.test/ads?a=1\"",
                            "ad: request 2 answered with error \"no ad to show\"",
                            "ad: request 3 answered invalid: \"unknown unit\""));
}

TEST_F(ZADSDKCoreControllerTest, TheLogQuotesOnlyTheStartOfThePagesLongAnswers) {
    // The answer is 512 KiB. Each one must add exactly one event line, and that line and every log
    // line stay under 200 characters.
    const std::string huge(512 * 1024, 'e');
    const std::string answers[] = {
        "loadAdURL?request_id=1&url=https%3A%2F%2Fads.test%2F" + huge,
        "loadAdURL?request_id=2&errors=" + huge,
        "invalidRequest?request_id=3&errors=" + huge,
    };
    CapturedLog log;
    for (const char* unit : {"u1", "u2", "u3"}) {
        ask(unit);
    }
    finishLoad();
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.substr(0, 30));
        const size_t eventsBefore = adEvents().size();
        pageSends(answer);
        const auto events = adEvents();
        ASSERT_EQ(events.size(), eventsBefore + 1);
        EXPECT_LT(events.back().size(), 200u);
    }
    EXPECT_THAT(log.lines(), Contains(StartsWith("<Zivido> Invalid Request.")));
    for (const auto& line : log.lines()) {
        EXPECT_LT(line.size(), 200u);
    }
}

TEST_F(ZADSDKCoreControllerTest, AReadyAdBecomesARecordOfTheRequestedKind) {
    // The requested kind decides the record. A banner gets a ZADBannerAd, a plain ask gets a bare
    // ZADAd still typed Failure, and an unknown kind such as 7 gets no ad at all, though loadAd is
    // still called.
    auto banner = ask("b", ZADSDKCoreControllerDelegate::kBannerAd);
    auto plain = ask("p", ZADSDKCoreControllerDelegate::kPlainAd);
    auto unknownKind = ask("x", 7);
    finishLoad();

    pageSends("loadAd?request_id=1&fetched_ad=%7B%22ad_url%22%3A%22https%3A%2F%2Fads.test%2Fa%22"
              "%2C%22is_mediation%22%3Atrue%7D");
    pageSends(
        "loadAd?request_id=2&fetched_ad=%7B%22ad_url%22%3A%22https%3A%2F%2Fads.test%2Fb%22%7D");
    pageSends("loadAd?request_id=3&fetched_ad=%7B%7D");

    ASSERT_NE(std::dynamic_pointer_cast<ZADBannerAd>(banner->loadedAd), nullptr);
    EXPECT_EQ(banner->loadedAd->responseType(), ZADAd::Mediation);
    // The first answer is a mediation response. Only that banner gets the x-rozu-mediation and
    // JSON content-type headers, and the plain ad gets none.
    EXPECT_EQ(
        banner->loadedHeaders,
        (PlistValue::Dictionary{{"x-rozu-mediation", 1}, {"Content-Type", "application/json"}}));
    ASSERT_NE(plain->loadedAd, nullptr);
    EXPECT_EQ(plain->loadedAd->className(), "ZADAd");
    EXPECT_EQ(plain->loadedAd->responseType(), ZADAd::Failure) << "not classified yet";
    EXPECT_THAT(plain->loadedHeaders, IsEmpty());
    EXPECT_EQ(unknownKind->loadedAd, nullptr);
    EXPECT_THAT(unknownKind->calls, ElementsAre("parameters", "loadAd"));
}

TEST_F(ZADSDKCoreControllerTest, APageOlderThanAnHourIsReloadedAtTheNextRequest) {
    auto answer = [&](const std::shared_ptr<RecordingLoader>& loader) {
        pageSends("loadAdURL?request_id=" + loader->requestID() + "&url=u");
    };
    auto first = ask("a");
    finishLoad();
    answer(first);
    // Until the constants are stored, every load notice asks for them again.
    pageSends("loadSdkConstants?ping_interval=60");

    // The page's age is measured from its load. At exactly 3600 s it is still kept, and 1 ms later
    // the next request reloads it.
    environment.fastForwardBy(3600);
    auto atTheHour = ask("b");
    EXPECT_EQ(pageLoads(), 1u) << "3,600,000 ms is not stale yet";
    answer(atTheHour);

    environment.fastForwardBy(0.001);
    auto past = ask("c");
    EXPECT_EQ(pageLoads(), 2u) << "3,600,001 ms is";
    // An id is given only when the call is sent, so a request waiting on the reload has none yet.
    EXPECT_TRUE(past->requestID().empty()) << "waits for the reloaded page";
    finishLoad();
    // Ids keep counting across the reload: two calls were sent before, so this one is 3.
    EXPECT_EQ(past->requestID(), "3");
    auto commands = commandsRunIn(*engine);
    EXPECT_EQ(
        std::count_if(commands.begin(), commands.end(),
                      [](const std::string& c) { return c.starts_with("ROZU_getSdkConstants"); }),
        2)
        << "a reloaded page is asked for the constants again, before the request";
    EXPECT_THAT(commands.back(), StartsWith("ROZU_getAd("));
}

TEST_F(ZADSDKCoreControllerTest, AFailedPageFailsTheWaitingRequestsAndIsLoadedAgainNextTime) {
    auto first = ask("a");
    auto second = ask("b");
    // A failed core page fails every waiting request with failedJavaScriptFile on the main thread,
    // and the next ask loads the page again.
    engine->failLoad(
        NSURLErrorWithCode(NSURLErrorCannotConnectToHost, ZADSDKCoreWebView::SDKCoreURLString()));
    environment.runUntilIdle();
    EXPECT_THAT(first->calls, ElementsAre("failedJavaScriptFile"));
    EXPECT_THAT(second->calls, ElementsAre("failedJavaScriptFile"));
    EXPECT_TRUE(first->allOnMainThread);
    EXPECT_THAT(adEvents(), ElementsAre("ad: core page failed"));

    auto retry = ask("c");
    EXPECT_EQ(pageLoads(), 2u);
    finishLoad();
    // The first two requests were never sent, so the first call sent after the retry is still
    // numbered 1.
    EXPECT_EQ(retry->requestID(), "1") << "ids count sent calls only";
}

// A loaded page that stopped answering and was ended is gone: the next request loads it
// again and is sent to the new page.
TEST_F(ZADSDKCoreControllerTest, APageEndedForNotAnsweringIsLoadedAgainAtTheNextRequest) {
    auto first = ask("a");
    finishLoad();
    pageSends("loadAdURL?request_id=" + first->requestID() + "&url=u");
    // The page stops answering, and after the engine's unresponsive limit it is terminated.
    engine->setResponsive(false);
    environment.fastForwardBy(UIWebView::kUnresponsivePageLimit);
    ASSERT_THAT(engine->calls, Contains("terminate"));

    auto next = ask("b");
    EXPECT_EQ(pageLoads(), 2u);
    finishLoad();
    // This request is sent to the reloaded page, and its id continues from the one request sent
    // earlier.
    EXPECT_EQ(next->requestID(), "2");
    EXPECT_THAT(commandsRunIn(*engine).back(), StartsWith("ROZU_getAd("));
}

TEST_F(ZADSDKCoreControllerTest, ARequestThePageNeverAnswersEndsWithATimeOutError) {
    // The page never loads.
    auto waiting = ask("a");
    // The clock runs from the ask even when the page never loads. At 0.1 s before the limit
    // nothing has happened, and 0.1 s after it the loader gets error 5.
    environment.fastForwardBy(ZADSDKCoreController::kAdURLRequestTimeout - 0.1);
    EXPECT_THAT(waiting->calls, IsEmpty());
    environment.fastForwardBy(0.2);
    EXPECT_THAT(waiting->calls, ElementsAre("error 5"));
    ASSERT_NE(std::dynamic_pointer_cast<ZADRequestError>(waiting->failure), nullptr);
    // The failure is a ZADRequestError in the com.zivido.ads domain, carrying the standard text
    // for Timeout, and no timing is left running.
    EXPECT_EQ(waiting->failure->domain(), "com.zivido.ads");
    EXPECT_EQ(waiting->failure->localizedDescription(),
              ZADRequestError::standardMessageForCode(ZADRequestError::Timeout));
    EXPECT_TRUE(waiting->allOnMainThread);
    EXPECT_THAT(waiting->recorder->ongoingVariables(), IsEmpty());

    // The page loads, the call goes out, and the page stays silent: the same loader can
    // ask again and is timed out again; a late answer is ignored.
    controller->buildAdURL(waiting);
    environment.runUntilIdle();
    finishLoad();
    ASSERT_EQ(waiting->requestID(), "1");
    environment.fastForwardBy(ZADSDKCoreController::kAdURLRequestTimeout);
    // A full timeout after the send ends request 1 and removes it from the pending set, so the
    // late answer below is ignored.
    EXPECT_THAT(waiting->calls, ElementsAre("error 5", "parameters", "error 5"));
    EXPECT_THAT(controller->pendingBuildAdURLRequestIDs(), IsEmpty());
    pageSends("loadAdURL?request_id=1&url=late");
    EXPECT_EQ(waiting->calls.size(), 3u);
    // A timeout before the page loads is logged differently from the timeout of a request that was
    // sent.
    EXPECT_THAT(adEvents(), ElementsAre("ad: request timed out waiting for the core page",
                                        "ad: core page loaded", "ad: request 1 timed out"));

    // An answer in time stops the clock for that request.
    auto answered = ask("b");
    // The page is already loaded, so the ask is sent at once as id 2. Its answer cancels the
    // timer, and twice the timeout brings no error.
    pageSends("loadAdURL?request_id=2&url=u");
    environment.fastForwardBy(ZADSDKCoreController::kAdURLRequestTimeout * 2);
    EXPECT_THAT(answered->calls, ElementsAre("parameters", "loadAdURL request_id=2 url=u"));
}

TEST_F(ZADSDKCoreControllerTest, ALoaderWithoutParametersFailsAtOnce) {
    auto loader = std::make_shared<RecordingLoader>("a");
    loader->withoutParameters = true;
    controller->buildAdURL(loader);
    environment.runUntilIdle();
    finishLoad();
    // Missing parameters end the ask with error 11 right after they are read, and no getAd call is
    // sent.
    EXPECT_THAT(loader->calls, ElementsAre("parameters", "error 11"));
    EXPECT_EQ(commandsRunIn(*engine).size(), 1u) << "only the constants call";
}

TEST_F(ZADSDKCoreControllerTest, EveryKindOfConstantIsStoredAsItsTableSays) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // These seeded values show how each rule treats what was already stored: kept when the new
    // value is empty, removed when the key is absent, replaced when the value is derived.
    defaults->setObjectForKey("kept", "/zivido/ads/bad_ad_report_path");
    defaults->setObjectForKey(PlistValue::Array{"old"},
                              "/zivido/ads/zads:interstitial_ad_pool:schema");
    defaults->setObjectForKey("stale", "/zivido/ads/experiment_id_string");
    ZADSDKCoreZMSGHandlerDelegate::Parameters constants = {
        {"mraid_banner_path", "https://ads.test/b.js"},
        {"mraid_interstitial_path", "https://ads.test/i.js"},
        {"active_view_unload_cache_size", "5"},
        {"use_new_web_views_for_active_view", "1"},
        {"mraid_disable_redirect", "1"},
        {"refresh_intervals",
         R"({"active_view_sampling_interval":"0.5","swipe_to_view_sampling_interval":0.25})"},
        {"whitelisted_ad_request_domains", R"(["ads.test", 7, "cdn.test"])"},
        {"clickthrough_confirm_schemes", R"({"tel":"Call?","bad":1})"},
        {"zads:interstitial_ad_pool:field_names", R"({"a":2})"},
        {"auto_collect_location", "true"},
        {"bad_ad_report_path", ""},
        {"first_experiment_id", "11"},
        {"second_experiment_id", "12"},
        {"adapter_class_names", "ZADRequest, NoSuchAdapter"},
        {"csi_reporting_probability", "0.5"},
        {"zads:interstitial_ad_pool:enabled", "1"},
        {"native-indiscriminate-recognition", "YES"},
        {"not_a_setting", "x"},
    };
    // Non-string array items and dictionary values are dropped, and experiment ids are joined as
    // "11,12". NoSuchAdapter is dropped while ZADRequest stays, the probability and other flags
    // are stored as text, and an unknown key is not stored.
    storeConstants(constants);

    EXPECT_EQ(ZADMRAIDInterceptor::bannerImplementationPath(), "https://ads.test/b.js");
    EXPECT_EQ(ZADMRAIDInterceptor::interstitialImplementationPath(), "https://ads.test/i.js");
    EXPECT_EQ(ZADMRAIDInterceptor::expandedBannerImplementationPath(), std::nullopt);
    EXPECT_FALSE(ZADMRAIDInterceptor::isAllowed());
    EXPECT_EQ(controller->activeViewUnloadCacheMaxSize(), 5u);
    EXPECT_TRUE(controller->useNewWebViewsForActiveViewProcessing());
    EXPECT_DOUBLE_EQ(controller->activeViewSamplingInterval(), 0.5);
    EXPECT_DOUBLE_EQ(controller->swipeToViewSamplingInterval(), 0.25);
    EXPECT_EQ(setting("whitelisted_ad_request_domains"),
              PlistValue(PlistValue::Array{"ads.test", "cdn.test"}));
    EXPECT_EQ(setting("clickthrough_confirm_schemes"),
              PlistValue(PlistValue::Dictionary{{"tel", "Call?"}}));
    // Once its only entry is dropped, no text-to-text pair is left, so nothing is stored under
    // this key.
    EXPECT_TRUE(setting("zads:interstitial_ad_pool:field_names").isNull())
        << "no pair of texts left";
    EXPECT_TRUE(setting("zads:interstitial_ad_pool:schema").isNull()) << "absent: removed";
    EXPECT_TRUE(ZADLocationService::sharedInstance()->featureEnabled());
    EXPECT_EQ(setting("bad_ad_report_path"), PlistValue("kept")) << "empty: unchanged";
    EXPECT_EQ(setting("experiment_id_string"), PlistValue("11,12"));
    EXPECT_EQ(ZADApplication::sharedInstance()->availableAdapterNames(),
              std::vector<std::string>{"ZADRequest"});
    EXPECT_EQ(setting("csi_reporting_probability"), PlistValue("0.5")) << "stored as text";
    EXPECT_EQ(setting("zads:interstitial_ad_pool:enabled"), PlistValue("1"));
    EXPECT_EQ(setting("native-indiscriminate-recognition"), PlistValue("YES"));
    EXPECT_TRUE(setting("not_a_setting").isNull());

    // A second delivery: what is absent goes back to its default where the table says so.
    storeConstants({{"experiment_id_string", "9"},
                    {"zads:interstitial_ad_pool:schema", "a,b"},
                    {"refresh_intervals", "[0.1]"},
                    {"active_view_unload_cache_size", "0"}});
    EXPECT_TRUE(ZADMRAIDInterceptor::isAllowed());
    EXPECT_EQ(ZADMRAIDInterceptor::bannerImplementationPath(), std::nullopt);
    EXPECT_FALSE(controller->useNewWebViewsForActiveViewProcessing());
    // A cache size of 0 is ignored, and an array in place of the intervals object is ignored too.
    EXPECT_EQ(controller->activeViewUnloadCacheMaxSize(), 5u) << "0 keeps the limit";
    EXPECT_DOUBLE_EQ(controller->activeViewSamplingInterval(), 0.5) << "not an object";
    EXPECT_FALSE(ZADLocationService::sharedInstance()->featureEnabled());
    EXPECT_EQ(setting("experiment_id_string"), PlistValue("9"));
    EXPECT_EQ(setting("zads:interstitial_ad_pool:schema"), PlistValue(PlistValue::Array{"a", "b"}));
}

// A sampling interval must be a positive number: anything else would make the samplers
// spin or stop, so it is dropped with a log line and the last good one stays.
TEST_F(ZADSDKCoreControllerTest, SamplingIntervalsThatAreNotPositiveNumbersAreIgnored) {
    // The baseline shows that a number and numeric text are both accepted: 2 and "1.5".
    storeConstants({{"refresh_intervals", R"({"active_view_sampling_interval":2,)"
                                          R"("swipe_to_view_sampling_interval":"1.5"})"}});
    const std::pair<std::string, std::string> cases[] = {
        {"zero", "0"},
        {"negative", "-1"},
        {"negative text", R"("-0.5")"},
        {"text", R"("soon")"},
        {"empty text", R"("")"},
        {"boolean", "true"},
        {"object", R"({"s":1})"},
        {"array", "[1]"},
        {"null", "null"},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        CapturedLog log;
        // Every invalid value is rejected for both intervals, logging one line for each, and the
        // previous values stay. This includes text that holds a negative number.
        storeConstants(
            {{"refresh_intervals", R"({"active_view_sampling_interval":)" + value +
                                       R"(,"swipe_to_view_sampling_interval":)" + value + "}"}});
        EXPECT_DOUBLE_EQ(controller->activeViewSamplingInterval(), 2);
        EXPECT_DOUBLE_EQ(controller->swipeToViewSamplingInterval(), 1.5);
        EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("active_view_sampling_interval"),
                                             HasSubstr("swipe_to_view_sampling_interval")));
    }
    // A delivery that names only one interval changes just that one.
    storeConstants({{"refresh_intervals", R"({"active_view_sampling_interval":0.25})"}});
    EXPECT_DOUBLE_EQ(controller->activeViewSamplingInterval(), 0.25);
}

// A load controller that asks again has moved on from its earlier ask: the page's answer to
// it reaches nothing, even one already on its way to the main thread.
TEST_F(ZADSDKCoreControllerTest, AnAnswerToAnAskTheLoaderHasMovedOnFromReachesNothing) {
    auto loader = ask("a");
    finishLoad();
    ASSERT_EQ(loader->requestID(), "1");

    // The answer leaves for the main thread; meanwhile the loader asks again (clearing its id
    // as a new ask does).
    engine->navigate("zmsg://core/invalidRequest?request_id=1", UIWebViewNavigationType::Other);
    loader->setRequestID({});
    controller->buildAdURL(loader);
    environment.runUntilIdle();
    ASSERT_EQ(loader->requestID(), "2");
    EXPECT_THAT(loader->calls, ElementsAre("parameters", "parameters")) << "nothing of ask 1";
    pageSends("loadAdURL?request_id=2&url=new");
    EXPECT_EQ(loader->calls.back(), "loadAdURL request_id=2 url=new");
}

// Two asks of one loader before the page loads: the first is dropped, so its time-out never
// comes and the page gets one call.
TEST_F(ZADSDKCoreControllerTest, AnAskRepeatedBeforeThePageLoadsReplacesTheFirst) {
    auto loader = ask("a");
    // With timeout k, the first ask at 0 would time out at k. The repeat at 5 replaces it, so at
    // k+4 nothing has fired, and at k+5 the second ask's timeout does.
    environment.fastForwardBy(5);
    controller->buildAdURL(loader);
    environment.fastForwardBy(ZADSDKCoreController::kAdURLRequestTimeout - 1);
    EXPECT_THAT(loader->calls, IsEmpty()) << "the first ask's time-out is gone";
    finishLoad();
    EXPECT_EQ(loader->requestID(), "1");
    EXPECT_EQ(commandsRunIn(*engine).size(), 2u) << "the constants and one request";
    environment.fastForwardBy(1);
    EXPECT_THAT(loader->calls, ElementsAre("parameters", "error 5")) << "the second's comes";
}

TEST_F(ZADSDKCoreControllerTest, ConstantsThePageSendsAreStored) {
    ask("a");
    finishLoad();
    // The constants arrive as query values and are stored as text.
    pageSends("loadSdkConstants?as_domains=ads.test&ping_interval=30");
    EXPECT_EQ(setting("as_domains"), PlistValue("ads.test"));
    EXPECT_EQ(setting("ping_interval"), PlistValue("30"));
}

class RunningUnit : public ZADActiveViewObserver {
public:
    void activeViewVisibilityChanged(bool) override {}
    void activeViewMonitoringDidStop() override { stopped = true; }
    bool stopped = false;
};

TEST_F(ZADSDKCoreControllerTest, ActiveViewLendingAndTheUnloadCache) {
    // One shared view, until the page asks for a reload.
    ask("a");
    finishLoad();
    // The same shared view is lent again until the page asks for a reload. After that a fresh view
    // is lent, never the page that answers ad-URL requests.
    auto shared = controller->SDKCoreWebViewForActiveViewProcessing();
    EXPECT_EQ(controller->SDKCoreWebViewForActiveViewProcessing(), shared);
    pageSends("requestReload");
    auto fresh = controller->SDKCoreWebViewForActiveViewProcessing();
    EXPECT_NE(fresh, shared);
    EXPECT_NE(fresh, controller->activeSDKCoreWebView()) << "the ad-URL page is not lent";

    // Four views still running after their ads, a cache of three: the oldest is cleared.
    std::vector<std::shared_ptr<ZADSDKCoreWebView>> views;
    std::vector<std::shared_ptr<RunningUnit>> units;
    for (uint64_t id = 1; id <= 4; ++id) {
        auto view = ZADSDKCoreWebView::init();
        auto unit = std::make_shared<RunningUnit>();
        view->setActiveViewObserverForActiveViewID(unit, id);
        environment.runUntilIdle();
        views.push_back(view);
        units.push_back(unit);
        // Each view is returned while its observer is still active. The fourth return evicts the
        // first: its observer is told to stop and its monitoring ends, while the other three keep
        // running.
        controller->finishedUsingSDKCoreWebViewForActiveViewProcessing(view);
    }
    EXPECT_TRUE(units[0]->stopped);
    EXPECT_FALSE(views[0]->isActiveViewRunning());
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_FALSE(units[i]->stopped) << i;
        EXPECT_TRUE(views[i]->isActiveViewRunning()) << i;
    }

    // A view whose work has ended is not cached.
    auto idle = ZADSDKCoreWebView::init();
    // A view with no active work is not kept, so returning it evicts nothing.
    controller->finishedUsingSDKCoreWebViewForActiveViewProcessing(idle);
    EXPECT_TRUE(views[1]->isActiveViewRunning());
}

} // namespace
