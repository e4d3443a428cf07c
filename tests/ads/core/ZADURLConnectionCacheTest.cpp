// The memory cache's rules without a network: how long the caching headers let an answer
// live, the HTTP date forms, which URLs share an entry, and what leaves the cache.
#include "ads/base/NSHTTPURLResponse+ZADHeaderParser.h"
#include "ads/core/ZADCachedURLResponse.h"
#include "ads/core/ZADURLConnection.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSURL.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

namespace {

// The mock clock's now, 2026-01-01 00:00:00 GMT, in the HTTP date form.
constexpr const char* kNow = "Thu, 01 Jan 2026 00:00:00 GMT";
// One hour before kNow, so a max-age of 7200 counted from this Date leaves 3600 seconds, while an
// Expires counted from now is unaffected by it.
constexpr const char* kHourAgo = "Wed, 31 Dec 2025 23:00:00 GMT";

// Every case gets the same 200 answer for one fixed URL, so the headers are the only thing that
// changes between cases.
std::shared_ptr<NSHTTPURLResponse> responseWith(NSHTTPHeaderFields headers) {
    return NSHTTPURLResponse::initWithURLStatusCodeHTTPVersionHeaderFields(
        NSURL::URLWithString("http://127.0.0.1/ads"), 200, "HTTP/1.1", std::move(headers));
}

// The fixture's environment holds the clock that timeIntervalSinceNow and fastForwardBy read,
// which is why lifetimes can be compared exactly with EXPECT_DOUBLE_EQ.
class URLConnectionCacheTest : public ::testing::Test {
protected:
    TaskEnvironment environment;
};

TEST_F(URLConnectionCacheTest, TheCachingHeadersGiveTheLifetime) {
    const struct {
        NSHTTPHeaderFields headers;
        // An empty lifetime means zad_expirationDate must return nothing, so the answer is not
        // kept.
        std::optional<double> lifetime; // seconds from now; none: not kept
    } cases[] = {
        {{}, std::nullopt},
        {{{"Cache-Control", "max-age=60"}}, 60},
        {{{"Date", kNow}, {"Cache-Control", "public, max-age=60"}}, 60},
        {{{"Cache-Control", "max-age= 60"}}, 60},
        // A max-age counts from the answer's own date.
        {{{"Date", kHourAgo}, {"Cache-Control", "max-age=7200"}}, 3600},
        {{{"Cache-Control", "max-age=0"}}, std::nullopt},
        {{{"Cache-Control", "max-age=-5"}}, std::nullopt},
        {{{"Cache-Control", "no-store, max-age=60"}}, std::nullopt},
        // Directives are read whatever their case, and a quoted number is a number.
        {{{"Cache-Control", "No-Store, max-age=60"}}, std::nullopt},
        {{{"Cache-Control", "public, MAX-AGE=60"}}, 60},
        {{{"Cache-Control", "max-age=\"60\""}}, 60},
        // A directive's name inside another's quoted value is no directive.
        {{{"Cache-Control", "private=\"no-store\", max-age=60"}}, 60},
        {{{"Pragma", "no-cache"}, {"Cache-Control", "max-age=60"}}, std::nullopt},
        // Not exactly "no-cache": the pragma is no refusal.
        {{{"Pragma", "no-cache, x"}, {"Cache-Control", "max-age=60"}}, 60},
        // A max-age without a number falls back on Expires.
        {{{"Date", kNow},
          {"Cache-Control", "max-age=soon"},
          {"Expires", "Thu, 01 Jan 2026 00:02:00 GMT"}},
         120},
        // An Expires lifetime counts from now, whatever the answer's date.
        {{{"Date", kHourAgo}, {"Expires", "Thu, 01 Jan 2026 00:00:00 GMT"}}, 3600},
        {{{"Date", kNow}, {"Expires", kNow}}, std::nullopt},
        {{{"Date", kNow}, {"Expires", kHourAgo}}, std::nullopt},
        {{{"Expires", "tomorrow"}}, std::nullopt},
        // A date that does not read is now.
        {{{"Date", "yesterday"}, {"Cache-Control", "max-age=30"}}, 30},
    };
    for (const auto& c : cases) {
        // Names each failing case by its headers as "name: value; " pairs; the case with no
        // headers gives an empty trace.
        std::string trace;
        for (const auto& [name, value] : c.headers) {
            trace += name + ": " + value + "; ";
        }
        SCOPED_TRACE(trace);
        const auto expiration = ZADHeaderParser::zad_expirationDate(*responseWith(c.headers));
        ASSERT_EQ(expiration.has_value(), c.lifetime.has_value());
        if (c.lifetime) {
            // For Date an hour ago with max-age=7200, the expiry is Date plus 7200 seconds, which
            // is now plus 3600.
            EXPECT_DOUBLE_EQ(expiration->timeIntervalSinceNow(), *c.lifetime);
        }
    }
}

TEST_F(URLConnectionCacheTest, HTTPDatesReadInTheirThreeForms) {
    // The expected instant is given as seconds since 1970 but compared in reference-date seconds,
    // so the parser's epoch conversion is checked along with the fields.
    const double expected =
        NSDate::dateWithTimeIntervalSince1970(784111777).timeIntervalSinceReferenceDate;
    // These are the three HTTP date forms: the preferred GMT form, the asctime form with a
    // space-padded day, and the older form with a weekday name and two-digit year.
    for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sun Nov  6 08:49:37 1994",
                             "Sunday, 06-Nov-94 08:49:37 GMT"}) {
        SCOPED_TRACE(text);
        const auto date = ZADHeaderParser::zad_dateFromHttpDateString(text);
        ASSERT_TRUE(date);
        EXPECT_EQ(date->timeIntervalSinceReferenceDate, expected);
    }
    // Each string fails for one reason: it is empty, lacks GMT, names a day February does not
    // have, has hour 25, has trailing text, or uses an unknown month.
    for (const char* text : {"", "Sun, 06 Nov 1994 08:49:37", "Sun, 31 Feb 1994 08:49:37 GMT",
                             "Sun, 06 Nov 1994 25:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMT tail",
                             "Sun, 06 Foo 1994 08:49:37 GMT"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ZADHeaderParser::zad_dateFromHttpDateString(text));
    }
}

TEST_F(URLConnectionCacheTest, AdURLsOfOneSlotShareAnEntryOtherURLsOnlyWhenEqual) {
    const auto key = [](const char* text) {
        return ZADURLConnection::cacheKeyForURL(*NSURL::URLWithString(text));
    };
    // URLs with the same slotname on the same host and path share a key, whatever the other
    // parameters are and in whatever order they come.
    EXPECT_EQ(key("http://a.test/ads?slotname=u1&correlator=1"),
              key("http://a.test/ads?correlator=2&slotname=u1&x=y"));
    // The slot, the host and the path each keep entries apart.
    EXPECT_NE(key("http://a.test/ads?slotname=u1"), key("http://a.test/ads?slotname=u2"));
    EXPECT_NE(key("http://a.test/ads?slotname=u1"), key("http://b.test/ads?slotname=u1"));
    EXPECT_NE(key("http://a.test/ads?slotname=u1"), key("http://a.test/other?slotname=u1"));
    // Without a slotname, only identical URLs share a key, so one differing parameter value gives
    // a separate entry.
    EXPECT_EQ(key("http://a.test/ads?n=1"), key("http://a.test/ads?n=1"));
    EXPECT_NE(key("http://a.test/ads?n=1"), key("http://a.test/ads?n=2"));
    // Checks the length of the key for this one URL: 16 characters.
    EXPECT_EQ(key("http://a.test/ads").size(), 16u);
}

TEST_F(URLConnectionCacheTest, EntriesLeaveWhenTheyExpireOrBeyondTheCountLimit) {
    auto connection = ZADURLConnection::init();
    // Puts an entry straight into the shared memory cache under the URL's key, with no request
    // made, and returns the URL so it can be looked up later.
    const auto store = [](int n, double lifetime) {
        auto url = NSURL::URLWithString("http://a.test/ads?slotname=u" + std::to_string(n));
        ZADURLConnection::memoryCache().setObjectForKey(
            ZADCachedURLResponse::initWithResponseDataExpirationDateDestinationURL(
                responseWith({}), std::vector<uint8_t>{'a'},
                NSDate::dateWithTimeIntervalSinceNow(lifetime), url),
            ZADURLConnection::cacheKeyForURL(*url));
        return url;
    };
    auto first = store(0, 10);
    ASSERT_TRUE(connection->cachedResponseForURL(first));
    // Advances the clock by exactly the 10-second lifetime, so the lookup happens at the
    // expiration date itself.
    environment.fastForwardBy(10);
    EXPECT_FALSE(connection->cachedResponseForURL(first)); // expired at its date
    // The entry is gone from the memory cache itself, not only skipped by cachedResponseForURL.
    EXPECT_FALSE(
        ZADURLConnection::memoryCache().objectForKey(ZADURLConnection::cacheKeyForURL(*first)));

    std::vector<std::shared_ptr<NSURL>> urls;
    // Stores 26 distinct slots, all still live after 60 seconds, so only the count limit can
    // account for the missing one.
    for (int n = 1; n <= 26; ++n) {
        urls.push_back(store(n, 60));
    }
    int kept = 0;
    for (const auto& url : urls) {
        kept += connection->cachedResponseForURL(url) ? 1 : 0;
    }
    EXPECT_EQ(kept, 25);
    // The newest entry survives, so the limit drops an earlier entry rather than refusing the new
    // one.
    EXPECT_TRUE(connection->cachedResponseForURL(urls.back()));

    // Missing parts make no entry.
    EXPECT_FALSE(ZADCachedURLResponse::initWithResponseDataExpirationDateDestinationURL(
        responseWith({}), std::nullopt, NSDate::date(), nullptr));
    // A missing response is refused even though empty data is given.
    EXPECT_FALSE(ZADCachedURLResponse::initWithResponseDataExpirationDateDestinationURL(
        nullptr, std::vector<uint8_t>{}, NSDate::date(), nullptr));
    // Empty data with no expiration date is also refused, so empty data on its own is not the
    // reason the other cases fail.
    EXPECT_FALSE(ZADCachedURLResponse::initWithResponseDataExpirationDateDestinationURL(
        responseWith({}), std::vector<uint8_t>{}, std::nullopt, nullptr));
}

} // namespace
