// The ad record made from an ad dictionary: which keys win, what a wrong type leaves, and
// the defaults of a fresh record.
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADBannerAd.h"
#include "platform/foundation/NSURL.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gmock/gmock.h>

#include <map>
#include <mutex>
#include <string>

namespace {
using Dictionary = PlistValue::Dictionary;
using Array = PlistValue::Array;

// A null URL becomes "(none)", so the tables can state an absent URL as text.
std::string urlText(const std::shared_ptr<NSURL>& url) {
    return url ? url->absoluteString() : "(none)";
}

// A record made without a dictionary has no click-protection object at all. Building from a
// dictionary, even an empty one, always attaches one, as checked further down.
TEST(ZADAdTest, AFreshRecordHasTheDefaults) {
    TaskEnvironment environment;
    auto ad = ZADAd::init();
    EXPECT_TRUE(ad->isScrollEnabled());
    EXPECT_FALSE(ad->isFluid());
    EXPECT_EQ(ad->supportedOrientations(), 30u);
    EXPECT_EQ(ad->croppedContentThreshold(), 10000.0);
    EXPECT_EQ(ad->impressionDefinition(), 0);
    EXPECT_EQ(ad->responseType(), ZADAd::Failure);
    EXPECT_FALSE(ad->autoClickProtection());
}

// Non-empty HTML together with a base URL sets both and drops the ad URL. Empty HTML, or HTML
// without a base, leaves the HTML empty and keeps ad_url. With no HTML, an ad_json dictionary is
// written out as compact JSON in its place, while JSON given as a string is ignored. An ad_url
// that does not parse leaves no URL.
TEST(ZADAdTest, TheHTMLWithItsBaseWinsOverTheAdURLAndTheJSON) {
    TaskEnvironment environment;
    const struct {
        const char* name;
        Dictionary dictionary;
        std::string html;
        std::string baseURL;
        std::string adURL;
    } cases[] = {
        {"html and base",
         {{"ad_html", "<p>a</p>"},
          {"ad_base_url", "https://b.test/"},
          {"ad_url", "https://u.test/"},
          {"ad_json", Dictionary{{"k", 1}}}},
         "<p>a</p>",
         "https://b.test/",
         "(none)"},
        {"empty html",
         {{"ad_html", ""}, {"ad_base_url", "https://b.test/"}, {"ad_url", "https://u.test/"}},
         "",
         "(none)",
         "https://u.test/"},
        {"no base",
         {{"ad_html", "<p>a</p>"}, {"ad_url", "https://u.test/"}},
         "",
         "(none)",
         "https://u.test/"},
        {"json without html",
         {{"ad_url", "https://u.test/"}, {"ad_json", Dictionary{{"k", 1}}}},
         "{\"k\":1}",
         "(none)",
         "https://u.test/"},
        {"json of a wrong type", {{"ad_json", "{\"k\":1}"}}, "", "(none)", "(none)"},
        {"unparsable ad URL", {{"ad_url", "not a url"}}, "", "(none)", "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ad = ZADAd::initWithDictionary(c.dictionary);
        EXPECT_EQ(ad->adHTML(), c.html);
        EXPECT_EQ(urlText(ad->adBaseURL()), c.baseURL);
        EXPECT_EQ(urlText(ad->adURL()), c.adURL);
    }
}

// A malformed ad_size ("320", "wxh", "320x") gives a zero size. "landscape" changes the
// orientation mask to 24, while an unknown word keeps the default 30. The native width and height
// override ad_size only when both are present, and each may be a number or a string. The
// cropped-content threshold is likewise read from the string "12.5".
TEST(ZADAdTest, SizesOrientationsAndNativeOverridesReadAsTheyShould) {
    TaskEnvironment environment;
    const struct {
        const char* name;
        Dictionary dictionary;
        CGSize size;
        uint64_t orientations;
        double threshold;
    } cases[] = {
        {"a size", {{"ad_size", "320x50"}, {"orientation", "landscape"}}, {320, 50}, 24, 10000},
        {"no x", {{"ad_size", "320"}, {"orientation", "upright"}}, {0, 0}, 30, 10000},
        {"letters", {{"ad_size", "wxh"}}, {0, 0}, 30, 10000},
        {"no height", {{"ad_size", "320x"}}, {0, 0}, 30, 10000},
        {"both native sides win",
         {{"ad_size", "320x50"},
          {"_native_interstitial_size_width", 300},
          {"_native_interstitial_size_height", "250"},
          {"_native_cropped_content_threshold", "12.5"}},
         {300, 250},
         30,
         12.5},
        {"one native side alone",
         {{"ad_size", "320x50"}, {"_native_interstitial_size_width", 300}},
         {320, 50},
         30,
         10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ad = ZADAd::initWithDictionary(c.dictionary);
        // The sides are compared one at a time because CGSize is not compared whole here.
        EXPECT_EQ(ad->size().width, c.size.width);
        EXPECT_EQ(ad->size().height, c.size.height);
        EXPECT_EQ(ad->supportedOrientations(), c.orientations);
        EXPECT_EQ(ad->croppedContentThreshold(), c.threshold);
    }
}

// From click_urls the number 7 and "not a url" are skipped, the repeat of the first URL is kept
// once, and order is kept. impression_urls given as a single string rather than an array leaves
// that list empty.
TEST(ZADAdTest, TrackingURLsAreKeptOnceAndOtherEntriesSkipped) {
    TaskEnvironment environment;
    auto ad = ZADAd::initWithDictionary({
        {"click_urls",
         Array{"https://c.test/1", 7, "https://c.test/1", "not a url", "https://c.test/2"}},
        {"impression_urls", "https://i.test/"}, // not an array
        {"manual_impression_urls", Array{"https://m.test/"}},
    });
    std::vector<std::string> clicks;
    for (const auto& url : ad->clickURLs()) {
        clicks.push_back(url->absoluteString());
    }
    EXPECT_THAT(clicks, ::testing::ElementsAre("https://c.test/1", "https://c.test/2"));
    EXPECT_TRUE(ad->impressionURLs().empty());
    EXPECT_EQ(ad->manualImpressionURLs().size(), 1u);
}

// Each list keeps at most its cap of distinct URLs, whatever the answer names; a duplicate
// takes no place, and what is dropped is told in one line per list.
TEST(ZADAdTest, EachTrackingListKeepsAtMostItsCap) {
    TaskEnvironment environment;
    const size_t cap = ZADAd::kMaximumTrackingURLs;
    // The helper builds count distinct URLs for one list, each repeated copies times in a row. For
    // example, ("c", 2, 2) gives c/0, c/0, c/1, c/1.
    const auto urls = [](const std::string& list, size_t count, size_t copies) {
        Array array;
        for (size_t i = 0; i < count; ++i) {
            for (size_t copy = 0; copy < copies; ++copy) {
                array.emplace_back("https://" + list + ".test/" + std::to_string(i));
            }
        }
        return array;
    };
    // The drop count includes every entry that arrives after the list is full, repeats of dropped
    // URLs included, but not repeats of URLs already kept. So 10000 URLs twice each is 20000
    // entries; less the two copies of each kept URL, that leaves 19936.
    const struct {
        const char* name;
        size_t distinct;
        size_t copies;
        size_t kept;
        const char* log;
    } cases[] = {
        {"under the cap", cap - 1, 1, cap - 1, nullptr},
        {"at the cap", cap, 1, cap, nullptr},
        {"at the cap, each thrice", cap, 3, cap, nullptr},
        {"one over", cap + 1, 1, cap, "1 more dropped"},
        {"far over, each twice", 10000, 2, cap, "19936 more dropped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        auto ad = ZADAd::initWithDictionary({
            {"click_urls", urls("c", c.distinct, c.copies)},
            {"impression_urls", urls("i", c.distinct, c.copies)},
            {"manual_impression_urls", urls("m", c.distinct, c.copies)},
        });
        for (const auto* list :
             {&ad->clickURLs(), &ad->impressionURLs(), &ad->manualImpressionURLs()}) {
            ASSERT_EQ(list->size(), c.kept);
            // The first ones named, in order.
            EXPECT_EQ(urlText(list->back()).substr(urlText(list->back()).rfind('/') + 1),
                      std::to_string(c.kept - 1));
        }
        if (c.log) {
            // Exactly one line per overflowing list, in click, impression, manual order.
            EXPECT_THAT(log.lines(),
                        ::testing::ElementsAre(
                            ::testing::HasSubstr("click URLs are kept; " + std::string(c.log)),
                            ::testing::HasSubstr("impression URLs are kept; " + std::string(c.log)),
                            ::testing::HasSubstr("manual impression URLs are kept; " +
                                                 std::string(c.log))));
        } else {
            EXPECT_THAT(log.lines(), ::testing::IsEmpty());
        }
    }
    // Added later to a full list: a URL already kept is no loss; a new one is dropped.
    auto ad = ZADAd::initWithDictionary({{"click_urls", urls("c", cap, 1)}});
    CapturedLog log;
    ad->addClickURLsFromArray({NSURL::URLWithString("https://c.test/0")});
    EXPECT_THAT(log.lines(), ::testing::IsEmpty());
    ad->addClickURLsFromArray({NSURL::URLWithString("https://c.test/late")});
    EXPECT_EQ(ad->clickURLs().size(), cap);
    EXPECT_THAT(log.lines(), ::testing::ElementsAre(::testing::HasSubstr("1 more dropped")));
}

// An empty dictionary still gets a protection object, switched off. A configuration that enables
// protection wins over _native_sdk_auto_protection set to false. Without a configuration, the
// string "true" switches protection on. The passback URL is kept only for JavaScript ads. "YES"
// sets the impression definition to 1. An empty swipe dictionary gives no configuration.
// refresh_rate becomes a banner's reload interval.
TEST(ZADAdTest, ClickProtectionJavaScriptAndPresentationKeys) {
    TaskEnvironment environment;
    auto plain = ZADAd::initWithDictionary({});
    ASSERT_TRUE(plain->autoClickProtection()); // always one, switched off
    EXPECT_FALSE(plain->autoClickProtection()->enabled());

    auto configured = ZADAd::initWithDictionary({
        {"auto_protection_configuration", Dictionary{{"enable_protection", true}}},
        {"_native_sdk_auto_protection", false},
        {"ad_passback_url", "https://p.test/"},
        {"debug_dialog", "dialog"},
        {"active_view", Dictionary{{"enabled", true}}},
        {"use_displayed_impression", "YES"},
        {"swipe_to_viewcontroller", Dictionary{}},
    });
    EXPECT_TRUE(configured->autoClickProtection()->enabled());
    EXPECT_FALSE(configured->adNetworkPassbackURL()); // not JavaScript
    EXPECT_EQ(configured->debugDialogString(), "dialog");
    EXPECT_TRUE(configured->activeViewConfigurations());
    EXPECT_EQ(configured->impressionDefinition(), 1);
    EXPECT_FALSE(configured->swipeToViewControllerConfigurations()); // no entries

    auto javaScript = ZADAd::initWithDictionary({{"ad_is_javascript", 1},
                                                 {"ad_passback_url", "https://p.test/"},
                                                 {"_native_sdk_auto_protection", "true"}});
    EXPECT_TRUE(javaScript->hasAdNetworkJavaScript());
    EXPECT_EQ(urlText(javaScript->adNetworkPassbackURL()), "https://p.test/");
    EXPECT_TRUE(javaScript->autoClickProtection()->enabled());

    auto banner = ZADBannerAd::initWithDictionary({{"refresh_rate", 45}});
    EXPECT_EQ(banner->reloadInterval(), 45);
}
// After two rounds of pings, clicks hit twice, while impression and manual impression URLs hit
// once. Those two lists are emptied by their first ping, so the second round has nothing to send.
TEST(ZADAdTest, ImpressionsArePingedOnceAndClicksOnEveryClick) {
    TaskEnvironment environment;
    TestHome home;
    std::map<std::string, int> hits;
    std::mutex hitsLock;
    LoopbackServer server;
    // The handler counts requests by path name under a lock, since the server answers on its own
    // threads.
    server.server().Get(R"(/(\w+))",
                        [&](const httplib::Request& request, httplib::Response& response) {
                            std::lock_guard hold(hitsLock);
                            ++hits[request.matches[1]];
                            response.status = 200;
                        });
    ASSERT_TRUE(server.start());
    auto ad = ZADAd::init();
    ad->addClickURLsFromArray({NSURL::URLWithString(server.url("/click"))});
    ad->addImpressionURLsFromArray({NSURL::URLWithString(server.url("/impression"))});
    ad->addManualImpressionURLsFromArray({NSURL::URLWithString(server.url("/manual"))});
    for (int time = 0; time < 2; ++time) {
        ad->pingClickURLs();
        ad->pingImpressionURLs();
        ad->pingManualImpressionURLs();
        // Running the queue until idle lets each round's pings go out before the next round and
        // before counting.
        environment.runUntilIdle();
    }
    EXPECT_EQ(hits, (std::map<std::string, int>{{"click", 2}, {"impression", 1}, {"manual", 1}}));
    EXPECT_EQ(ad->clickURLs().size(), 1u);
    EXPECT_TRUE(ad->impressionURLs().empty());
    EXPECT_TRUE(ad->manualImpressionURLs().empty());
}

} // namespace
