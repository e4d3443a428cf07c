// The fetcher without the network (a loopback server at most): headers handed in with a
// ready ad, read into the record and the settings, classified, and the answer always after
// the start call returns; answers that never end or are too large, which still end the
// fetch.
#include "ads/core/ZADAdFetcher.h"
#include "ads/base/ZADAbsoluteTime.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADSwipeToViewControllerConfigurations.h"
#include "ads/core/ZADURLConnection.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/signals/ZADCSI.h"
#include "ads/signals/ZADLocationService.h"
#include "ads/signals/ZADTiming.h"
#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/core/HostileAdServer.h"
#include "tests/support/ads/core/RecordingFetcherDelegate.h"

#include <gmock/gmock.h>

#include <functional>

namespace {
using Dictionary = PlistValue::Dictionary;

// Turns URLs into their absolute strings so gmock matchers can compare them with plain string
// literals.
std::vector<std::string> texts(const std::vector<std::shared_ptr<NSURL>>& urls) {
    std::vector<std::string> all;
    for (const auto& url : urls) {
        all.push_back(url->absoluteString());
    }
    return all;
}

// Fixture owning a task environment whose queue the tests run by hand, a recording delegate and
// the fetcher under test; tests swap in a fresh delegate before each fetch so its counts start at
// zero.
class AdFetcherTest : public ::testing::Test {
protected:
    // A ready ad fetched with these headers; the delegate's answer once the queue ran.
    std::shared_ptr<ZADAd> fetchWithHeaders(const Dictionary& headers) {
        auto ad = ZADAd::init();
        ad->setAdHTML("<p>ad</p>");
        // A new fetcher on each call, because a fetcher that has fetched once refuses to start
        // again.
        fetcher = ZADAdFetcher::init();
        EXPECT_TRUE(fetcher->fetchRemainingContentForAdHeadersDelegateError(ad, headers, delegate,
                                                                            nullptr));
        EXPECT_EQ(delegate->told, 0); // never during the start call
        // Runs the queued work that delivers the answer; the counts on either side show it arrives
        // after the start call and only once.
        environment.runUntilIdle();
        EXPECT_EQ(delegate->told, 1);
        return ad;
    }

    TaskEnvironment environment;
    std::shared_ptr<RecordingFetcherDelegate> delegate =
        std::make_shared<RecordingFetcherDelegate>();
    std::shared_ptr<ZADAdFetcher> fetcher;
};

TEST_F(AdFetcherTest, TheClassificationFollowsTheHeadersInAnyCase) {
    // A mediation value of 1 with a JSON content type marks a mediation ad; 1 with no content
    // type, or "yes" with an HTML one, fails as a server error; 0 leaves the format header to
    // decide; only the listed values pick native or custom rendering, and "no" keeps HTML.
    const struct {
        Dictionary headers;
        uint64_t type;
        long errorCode; // -1: fetched
    } cases[] = {
        {{}, ZADAd::HTML, -1},
        {{{"X-ROZU-MEDIATION", "1"}, {"Content-Type", "application/json; charset=utf-8"}},
         ZADAd::Mediation,
         -1},
        {{{"x-rozu-mediation", "yes"}, {"content-type", "text/html"}},
         ZADAd::Failure,
         ZADRequestError::ServerError},
        {{{"x-rozu-mediation", "1"}}, ZADAd::Failure, ZADRequestError::ServerError},
        {{{"x-rozu-mediation", "0"}, {"x-rozu-ad-format", "NATIVE"}}, ZADAd::Native, -1},
        {{{"x-rozu-ad-format", "banner"}, {"x-rozu-custom-rendering-allowed", "true"}},
         ZADAd::CustomRendering,
         -1},
        {{{"x-rozu-custom-rendering-allowed", "no"}}, ZADAd::HTML, -1},
    };
    for (const auto& c : cases) {
        // A fresh delegate per case, since fetchWithHeaders expects the told count to go from 0 to
        // 1.
        delegate = std::make_shared<RecordingFetcherDelegate>();
        auto ad = fetchWithHeaders(c.headers);
        // The trace prints the case's headers, so a failing row can be told apart.
        SCOPED_TRACE(PlistValue(c.headers).description());
        EXPECT_EQ(ad->responseType(), c.type);
        if (c.errorCode < 0) {
            EXPECT_FALSE(delegate->error);
            EXPECT_EQ(delegate->ad, ad);
        } else {
            ASSERT_TRUE(delegate->error);
            EXPECT_EQ(delegate->error->code(), c.errorCode);
            // A failure decided from headers alone reports response code 0.
            EXPECT_EQ(delegate->responseCode, 0);
        }
    }
}

TEST_F(AdFetcherTest, EveryHeaderReachesTheRecordOrTheSettings) {
    auto ad = fetchWithHeaders({
        {"X-Rozu-Click-Tracking-URLs",
         "https://t.test/1  https://t.test/2\nhttps://t.test/3 nonsense"},
        {"x-rozu-tracking-urls", "https://t.test/i https://t.test/i"},
        {"x-rozu-manual-tracking-urls", "https://t.test/m"},
        {"x-rozu-content-url-opted-out", "false"},
        {"x-rozu-render-in-browser", "Yes"},
        {"x-rozu-activeview", "{\"enabled\":true}"},
        {"x-rozu-use-displayed-impression", "1"},
        {"x-rozu-orientation", "landscape"},
        {"x-rozu-refresh-rate", "0"},
        {"x-rozu-debug-dialog", "dialog"},
        {"x-rozu-ad-size", "300x250"},
        {"x-rozu-disable-activation-and-scroll", "true"},
        {"x-rozu-use-https", "1"},
        {"x-rozu-oauth-token-status", "clear"},
        {"x-rozu-fluid", "HEIGHT"},
        {"x-rozu-zws-query-id", "q-1"},
        {"x-rozu-auto-collect-location", "t"},
        {"x-rozu-swipe-to-view-controller", "{\"swipe_animation_transition_duration\":0.5}"},
        {"x-rozu-auto-protection-configuration",
         "{\"enable_protection\":true,\"reporting_urls\":[\"https://r.test/{NAVIGATION_URL}\"]}"},
    });
    // Click URLs split on runs of spaces and newlines and the word that is not a URL is dropped;
    // the repeated impression URL is kept once.
    EXPECT_THAT(texts(ad->clickURLs()),
                ::testing::ElementsAre("https://t.test/1", "https://t.test/2", "https://t.test/3"));
    EXPECT_THAT(texts(ad->impressionURLs()), ::testing::ElementsAre("https://t.test/i"));
    EXPECT_THAT(texts(ad->manualImpressionURLs()), ::testing::ElementsAre("https://t.test/m"));
    auto defaults = NSUserDefaults::standardUserDefaults();
    // An opted-out value of false stores true under the enabled key, the opposite of the header's
    // value.
    EXPECT_TRUE(defaults->boolForKey(ZADAdFetcher::kContentURLEnabledKey));
    EXPECT_TRUE(defaults->boolForKey(ZADAdFetcher::kRenderInBrowserKey));
    EXPECT_TRUE(defaults->boolForKey(ZADAdFetcher::kUseHTTPSKey));
    ASSERT_TRUE(ad->activeViewConfigurations());
    EXPECT_TRUE(ad->activeViewConfigurations()->at("enabled").boolValue());
    EXPECT_EQ(ad->impressionDefinition(), 1);
    // The landscape value is read into the ad as this orientation mask.
    EXPECT_EQ(ad->supportedOrientations(), 24u);
    // A refresh rate of 0 is read and kept, unlike the out-of-range rates in the next test.
    EXPECT_EQ(ad->reloadInterval(), 0);
    EXPECT_EQ(ad->debugDialogString(), "dialog");
    EXPECT_EQ(ad->customAdSizeString(), "300x250");
    EXPECT_FALSE(ad->isScrollEnabled());
    EXPECT_TRUE(ad->isFluid());
    // These two values go into shared singletons rather than the ad, so the next fetch can change
    // them; the plain fetch below shows the location one reset.
    EXPECT_EQ(ZADCSI::sharedInstance()->ZWSQueryID(), "q-1");
    EXPECT_TRUE(ZADLocationService::sharedInstance()->publisherAuthorized());
    ASSERT_TRUE(ad->swipeToViewControllerConfigurations());
    EXPECT_EQ(ad->swipeToViewControllerConfigurations()->swipeAnimationTransitionDuration(), 0.5);
    ASSERT_TRUE(ad->autoClickProtection());
    EXPECT_TRUE(ad->autoClickProtection()->enabled());
    EXPECT_THAT(ad->autoClickProtection()->reportingURLs(),
                ::testing::ElementsAre("https://r.test/{NAVIGATION_URL}"));
    // Names are kept lowercased in the record.
    EXPECT_EQ(ad->responseHeaders().count("x-rozu-click-tracking-urls"), 1u);

    // Without the headers: the switches go back, the record keeps its defaults.
    delegate = std::make_shared<RecordingFetcherDelegate>();
    auto plain = fetchWithHeaders({});
    // Absent its header, the content URL setting is removed rather than stored as false.
    EXPECT_TRUE(defaults->objectForKey(ZADAdFetcher::kContentURLEnabledKey).isNull());
    EXPECT_TRUE(defaults->boolForKey(ZADAdFetcher::kUseHTTPSKey)); // kept once stored
    EXPECT_FALSE(ZADLocationService::sharedInstance()->publisherAuthorized());
    EXPECT_TRUE(plain->isScrollEnabled());
    // With no debug-dialog header the optional string stays empty.
    EXPECT_FALSE(plain->debugDialogString());
}

TEST_F(AdFetcherTest, ValuesThatDoNotReadAreSkippedAndChangeNothing) {
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"x-rozu-refresh-rate", "-5"},
        {"x-rozu-refresh-rate", "1e400"},
        {"x-rozu-refresh-rate", "90000"},
        {"x-rozu-refresh-rate", "nan"},
        {"x-rozu-refresh-rate", "soon"},
        {"x-rozu-refresh-rate", "30s"},
        {"x-rozu-orientation", "sideways"},
        {"x-rozu-activeview", "{\"enabled\":"},
        {"x-rozu-activeview", "[1]"},
        {"x-rozu-swipe-to-view-controller", "[1, 2"},
        {"x-rozu-auto-protection-configuration", "not json"},
    };
    // Each value is cut short, negative, too large to be a number, above an upper bound, not a
    // number, carries a unit, or names an unknown orientation or a JSON of the wrong shape; each
    // is skipped on its own and the fetch still succeeds.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.value);
        delegate = std::make_shared<RecordingFetcherDelegate>();
        auto ad = ZADAd::init();
        ad->setAdHTML("<p>ad</p>");
        // A preset interval that a rejected refresh value must leave as it is.
        ad->setReloadInterval(12);
        fetcher = ZADAdFetcher::init();
        fetcher->fetchRemainingContentForAdHeadersDelegateError(ad, Dictionary{{c.name, c.value}},
                                                                delegate, nullptr);
        environment.runUntilIdle();
        EXPECT_EQ(delegate->ad, ad); // still an ad
        EXPECT_FALSE(delegate->error);
        EXPECT_EQ(ad->reloadInterval(), 12);
        // A rejected orientation keeps the default of every orientation.
        EXPECT_EQ(ad->supportedOrientations(), ZADAd::kAllOrientations);
        EXPECT_FALSE(ad->activeViewConfigurations());
        EXPECT_FALSE(ad->swipeToViewControllerConfigurations());
        EXPECT_FALSE(ad->autoClickProtection());
    }
}

TEST_F(AdFetcherTest, TheLogQuotesOnlyTheStartOfAHeaderThatDoesNotRead) {
    // A 256 KiB value: the log line must still name the header yet stay under 200 characters, so
    // only a short start of the value is quoted.
    const std::string huge(256 * 1024, '9');
    for (const char* name :
         {"x-rozu-refresh-rate", "x-rozu-orientation", "x-rozu-auto-protection-configuration"}) {
        SCOPED_TRACE(name);
        delegate = std::make_shared<RecordingFetcherDelegate>();
        CapturedLog log;
        fetchWithHeaders(Dictionary{{name, huge}});
        // Exactly one line per header that does not read.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(name), std::string::npos);
        EXPECT_LT(log.lines()[0].size(), 200u);
    }
}

TEST_F(AdFetcherTest, AFetcherFetchesOnceAndACancelledOneIsSilent) {
    fetchWithHeaders({});
    std::shared_ptr<NSError> error;
    // A second start on a used fetcher returns false and fills the error out-parameter with a
    // network error.
    EXPECT_FALSE(fetcher->fetchRemainingContentForAdHeadersDelegateError(
        ZADAd::init(), std::nullopt, delegate, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ZADRequestError::NetworkError);
    EXPECT_EQ(error->localizedDescription(),
              "Could not start fetch. This object has already been used to fetch.");

    auto silent = std::make_shared<RecordingFetcherDelegate>();
    auto cancelled = ZADAdFetcher::init();
    auto ad = ZADAd::init();
    ad->setAdHTML("<p>ad</p>");
    cancelled->fetchRemainingContentForAdHeadersDelegateError(ad, std::nullopt, silent, nullptr);
    // Cancelling before the queue runs suppresses the answer already on its way.
    cancelled->cancel();
    environment.runUntilIdle();
    EXPECT_EQ(silent->told, 0);

    // Nothing to fetch and no HTML: no ad.
    delegate = std::make_shared<RecordingFetcherDelegate>();
    fetcher = ZADAdFetcher::init();
    // An ad with neither headers nor HTML: the answer is the no-fill error.
    fetcher->fetchRemainingContentForAdHeadersDelegateError(ZADAd::init(), std::nullopt, delegate,
                                                            nullptr);
    environment.runUntilIdle();
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->code(), ZADRequestError::NoFill);
}

// Notes whether the fetcher's timer still ran when the answer came.
class TimerWatchingDelegate : public RecordingFetcherDelegate {
public:
    // Reads the timer before passing the call on, so the recorded flag shows whether the span
    // ended before the delegate was told.
    void adFetcherDidFetchAd(ZADAdFetcher& fetcher, const std::shared_ptr<ZADAd>& ad) override {
        timerActiveWhenTold = fetcher.timer()->isActive();
        RecordingFetcherDelegate::adFetcherDidFetchAd(fetcher, ad);
    }
    void adFetcherDidFailToFetchAdWithErrorResponseCode(ZADAdFetcher& fetcher,
                                                        const std::shared_ptr<ZADAd>& ad,
                                                        const std::shared_ptr<NSError>& error,
                                                        long code) override {
        timerActiveWhenTold = fetcher.timer()->isActive();
        RecordingFetcherDelegate::adFetcherDidFailToFetchAdWithErrorResponseCode(fetcher, ad, error,
                                                                                 code);
    }
    std::optional<bool> timerActiveWhenTold;
};

TEST_F(AdFetcherTest, TheTimerSpansTheFetchUntilTheDelegateIsToldOfAnAdOrAFailure) {
    const struct {
        Dictionary headers;
        bool fetched;
    } cases[] = {{{}, true}, {{{"x-rozu-mediation", "1"}}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fetched);
        auto watching = std::make_shared<TimerWatchingDelegate>();
        fetcher = ZADAdFetcher::init();
        const auto& timer = fetcher->timer();
        EXPECT_THAT(timer->category(), ::testing::StartsWith("ZADAdFetcher ("));
        // Each fetcher makes its own timer category, so two new fetchers differ.
        EXPECT_NE(timer->category(), ZADAdFetcher::init()->timer()->category()); // one per fetcher
        // A timer not yet started has a start stamp of zero.
        EXPECT_EQ(timer->startTimestamp(), 0u);

        // Moving the clock on first gives a non-zero time, so the equality below shows the start
        // is stamped at the fetch call itself.
        environment.fastForwardBy(1.5);
        auto ad = ZADAd::init();
        ad->setAdHTML("<p>ad</p>");
        fetcher->fetchRemainingContentForAdHeadersDelegateError(ad, c.headers, watching, nullptr);
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->startTimestamp(), ZADMonotonicTimeInMilliseconds());
        environment.runUntilIdle();
        ASSERT_EQ(watching->told, 1);
        EXPECT_EQ(watching->error == nullptr, c.fetched);
        // False rather than unset: the delegate was told, and by then the timer had already
        // stopped.
        EXPECT_EQ(watching->timerActiveWhenTold, false);
        // The end stamp is set and comes no earlier than the start.
        EXPECT_GE(timer->endTimestamp(), timer->startTimestamp());
    }
}

// A fetch that tells its delegate nothing: its span ends only when the fetch itself ends
// there, never on a cancel, whichever answer was on its way.
TEST_F(AdFetcherTest, TheTimerEndsWithAFetchThatCouldNotStartAndStaysOpenWhenCancelled) {
    // A loopback server lets the fetcher's connection really start loading in the first case.
    LoopbackServer server;
    server.server().Get("/ad", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<p>ad</p>", "text/html");
    });
    ASSERT_TRUE(server.start());
    const auto ready = [] {
        auto ad = ZADAd::init();
        ad->setAdHTML("<p>ad</p>");
        return ad;
    };
    const struct {
        const char* name;
        std::function<bool(ZADAdFetcher&, std::shared_ptr<NSError>*)> start;
        bool cancelled;
        bool started;
        bool timerActive;
    } cases[] = {
        {"the connection is already loading",
         [&](ZADAdFetcher& fetcher, std::shared_ptr<NSError>* error) {
             const auto request =
                 NSURLRequest::requestWithURL(NSURL::URLWithString(server.url("/ad")));
             // Starting the fetcher's own connection first leaves it loading, so the fetch that
             // follows cannot start and fails with a network error but no delegate call.
             EXPECT_TRUE(
                 fetcher.adConnection()->startWithRequestURLDelegateError(request, {}, nullptr));
             return fetcher.fetchRequestURLDelegateError(request, delegate, error);
         },
         false, false, false},
        {"cancelled with nothing to fetch",
         [&](ZADAdFetcher& fetcher, std::shared_ptr<NSError>* error) {
             return fetcher.fetchRemainingContentForAdHeadersDelegateError(ready(), std::nullopt,
                                                                           delegate, error);
         },
         true, true, true},
        {"cancelled on its way to fail",
         [&](ZADAdFetcher& fetcher, std::shared_ptr<NSError>* error) {
             return fetcher.fetchRemainingContentForAdHeadersDelegateError(
                 ready(), Dictionary{{"x-rozu-mediation", "1"}}, delegate, error);
         },
         true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate = std::make_shared<RecordingFetcherDelegate>();
        fetcher = ZADAdFetcher::init();
        std::shared_ptr<NSError> error;
        // The start call's result and error show whether the fetch began.
        EXPECT_EQ(c.start(*fetcher, &error), c.started);
        if (c.started) {
            EXPECT_FALSE(error);
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), ZADRequestError::NetworkError);
            EXPECT_EQ(error->localizedDescription(), "Failed to start ad connection.");
        }
        if (c.cancelled) {
            fetcher->cancel();
        }
        environment.runUntilIdle();
        EXPECT_EQ(delegate->told, 0);
        // The timer stays active only for the cancelled fetches; the fetch that could not start
        // has closed its span.
        EXPECT_EQ(fetcher->timer()->isActive(), c.timerActive);
        // Every case started the timer, even the one that could not load.
        EXPECT_NE(fetcher->timer()->startTimestamp(), 0u);
    }
}

// A fetch of the ad URL on a hostile server, told on the main loop alone: the load may
// still run on the loader's thread.
class HostileAdFetchTest : public AdFetcherTest {
protected:
    void fetchAdAt(const std::string& path) {
        auto ad = ZADAd::init();
        // The ad carries a URL rather than HTML, so the fetcher must load its body from the
        // server.
        ad->setAdURL(NSURL::URLWithString(server.url(path)));
        fetcher = ZADAdFetcher::init();
        ASSERT_TRUE(
            fetcher->fetchRemainingContentForAdHeadersDelegateError(ad, {}, delegate, nullptr));
    }

    HostileAdServer server;
};

// The loader's own time-out counts only silence: an answer that brings a byte now and
// then never reaches it, and a silent one only after a minute.
TEST_F(HostileAdFetchTest, AnAnswerThatNeverEndsFailsAsTimedOutAtTheFetchDeadline) {
    for (const char* path : {"/silent", "/trickle"}) {
        SCOPED_TRACE(path);
        delegate = std::make_shared<RecordingFetcherDelegate>();
        fetchAdAt(path);
        const bool trickles = std::string(path) == "/trickle";
        if (trickles) {
            // Waits until the server has sent three pieces, so the load is under way before time
            // moves.
            server.waitForTrickled(3);
        }
        // Half a second short of the deadline nothing has been told, even while bytes keep
        // arriving.
        environment.fastForwardMainLoopBy(ZADAdFetcher::kFetchDeadline - 0.5);
        EXPECT_EQ(delegate->told, 0);
        // The last half-second reaches the deadline and delivers the time-out.
        environment.fastForwardMainLoopBy(0.5);
        ASSERT_EQ(delegate->told, 1);
        ASSERT_TRUE(delegate->error);
        EXPECT_EQ(delegate->error->domain(), ZADRequestError::kDomain);
        EXPECT_EQ(delegate->error->code(), ZADRequestError::Timeout);
        EXPECT_EQ(delegate->error->localizedDescription(),
                  ZADRequestError::standardMessageForCode(ZADRequestError::Timeout));
        // The time-out closes the timer's span like any other failure.
        EXPECT_FALSE(fetcher->timer()->isActive());
        if (trickles) {
            server.waitForTrickleStoppedByClient(); // the load itself ended
        }
    }
}

TEST_F(HostileAdFetchTest, TheLoadersOwnTimeOutIsATimeOutToo) {
    // A request with its own 0.2-second time-out on a path that never answers.
    auto request = NSMutableURLRequest::requestWithURLCachePolicyTimeoutInterval(
        NSURL::URLWithString(server.url("/silent")),
        NSURLRequestCachePolicy::ReloadIgnoringLocalCacheData, 0.2);
    fetcher = ZADAdFetcher::init();
    ASSERT_TRUE(fetcher->fetchRequestURLDelegateError(request, delegate, nullptr));
    environment.runUntilIdle(); // time stays put: the fetch deadline is far
    ASSERT_EQ(delegate->told, 1);
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->code(), ZADRequestError::Timeout);
    ASSERT_TRUE(delegate->error->underlyingError());
    // The loader's own time-out is kept as the underlying error beneath the fetcher's time-out
    // code.
    EXPECT_EQ(delegate->error->underlyingError()->code(), NSURLErrorTimedOut);
}

TEST_F(HostileAdFetchTest, AnAnswerOverTheLargestSizeFailsWithoutBeingReadWhole) {
    const struct {
        const char* path;
        bool fetched;
    } cases[] = {
        {"/largest", true},
        // Its body never comes: the announced length alone fails it.
        {"/large/announced", false},
        {"/large/chunked", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        delegate = std::make_shared<RecordingFetcherDelegate>();
        fetchAdAt(c.path);
        environment.runUntilIdle();
        ASSERT_EQ(delegate->told, 1);
        if (c.fetched) {
            EXPECT_FALSE(delegate->error);
            // The largest accepted answer is read whole, exactly the maximum body size.
            EXPECT_EQ(delegate->ad->adHTML().size(), ZADAdFetcher::kMaximumAdBodySize);
            continue;
        }
        ASSERT_TRUE(delegate->error);
        EXPECT_EQ(delegate->error->code(), ZADRequestError::ReceivedInvalidResponse);
        EXPECT_EQ(delegate->error->localizedDescription(),
                  "Request Error: Received invalid response (too large).");
        ASSERT_TRUE(delegate->error->underlyingError());
        EXPECT_EQ(delegate->error->underlyingError()->code(), NSURLErrorDataLengthExceedsMaximum);
        // A too-large answer leaves the ad's HTML empty, with nothing partial stored.
        EXPECT_TRUE(delegate->ad->adHTML().empty());
    }
    // The chunked answer was cut off before the server could send all of it.
    EXPECT_FALSE(server.waitForChunkedEndSentWhole());
}

TEST_F(AdFetcherTest, OnlyHTTPSToAWhitelistedHostAsksForTheSignedInToken) {
    // Stores the whitelist in user defaults, from which whitelistedDomains reads it back as a set.
    NSUserDefaults::standardUserDefaults()->setObjectForKey(
        PlistValue(PlistValue::Array{PlistValue("ads.test")}),
        ZADAdFetcher::kWhitelistedDomainsKey);
    EXPECT_EQ(ZADAdFetcher::whitelistedDomains(), std::set<std::string>{"ads.test"});
    // No signed-in user exists yet: no token, so no header even for such a URL.
    auto fetcher = ZADAdFetcher::init();
    EXPECT_FALSE(fetcher->requestHeadersForURL(NSURL::URLWithString("https://ads.test/ads")));
    // A plain HTTP URL to the same host gets no headers either.
    EXPECT_FALSE(fetcher->requestHeadersForURL(NSURL::URLWithString("http://ads.test/ads")));
}
} // namespace
