/*
 * Tests NSDateFormatter round trips: each pattern writes one fixed instant as text and reads that
 * text back to the same instant. Reading rejects empty, partial, trailing or impossible text, and
 * numeric zone fields shift the instant by their offset. A formatter needs init followed by
 * setDateFormat; the helper does both, so every case starts from a fresh one. Patterns without a
 * zone letter write and read in GMT, since their text shows the GMT time and reads back to the
 * same instant.
 */
#include "platform/foundation/NSDateFormatter.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<NSDateFormatter> formatter(const char* pattern) {
    auto made = NSDateFormatter::init();
    made->setDateFormat(pattern);
    return made;
}

// 1994-11-06 08:49:37 GMT, a Sunday.
const NSDate kDate = NSDate::dateWithTimeIntervalSince1970(784111777);

// "yy" writes 94 and reads it back as 1994; a single "d" writes 6 with no leading zero.
TEST(NSDateFormatterTest, WritesAndReadsBackEachPattern) {
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"EEE, dd MMM yyyy HH:mm:ss z", "Sun, 06 Nov 1994 08:49:37 GMT"},
        {"EEE, dd MMM yyyy HH:mm:ss", "Sun, 06 Nov 1994 08:49:37"},
        {"EEEE, dd-MMM-yy HH:mm:ss z", "Sunday, 06-Nov-94 08:49:37 GMT"},
        {"EEE MMM d HH:mm:ss yyyy", "Sun Nov 6 08:49:37 1994"},
        {"yyyy-MM-dd'T'HH:mm:ss", "1994-11-06T08:49:37"},
        {"EEEE, d MMMM yyyy HH:mm:ss", "Sunday, 6 November 1994 08:49:37"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto made = formatter(c.pattern);
        EXPECT_EQ(made->stringFromDate(kDate), c.text);
        EXPECT_EQ(made->dateFromString(c.text), kDate);
    }
    // Dates before 1970 and in leap years come out right.
    const auto iso = formatter("yyyy-MM-dd HH:mm:ss");
    // The first text is one second before the epoch, so its interval is negative.
    for (const char* text : {"1969-12-31 23:59:59", "2000-02-29 12:00:00", "2026-01-01 00:00:00"}) {
        SCOPED_TRACE(text);
        const auto date = iso->dateFromString(text);
        ASSERT_TRUE(date);
        EXPECT_EQ(iso->stringFromDate(*date), text);
    }
}

TEST(NSDateFormatterTest, ReadsOnlyWholeRealDates) {
    const auto http = formatter("EEE, dd MMM yyyy HH:mm:ss z");
    // Rejected in turn: empty text, missing zone, trailing blank, 29 February of a non-leap year,
    // hour 24, unknown month, unknown weekday, a zone other than GMT, and another layout.
    for (const char* text : {"", "Sun, 06 Nov 1994 08:49:37", "Sun, 06 Nov 1994 08:49:37 GMT ",
                             "Sun, 29 Feb 1995 08:49:37 GMT", "Sun, 06 Nov 1994 24:00:00 GMT",
                             "Sun, 06 Nox 1994 08:49:37 GMT", "Xyz, 06 Nov 1994 08:49:37 GMT",
                             "Sun, 06 Nov 1994 08:49:37 CET", "Sunday, 06-Nov-94 08:49:37 GMT"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(http->dateFromString(text));
    }
    // Runs of blanks read as one; case of names does not matter.
    EXPECT_EQ(formatter("EEE MMM d HH:mm:ss yyyy")->dateFromString("sun NOV  6 08:49:37 1994"),
              kDate);
    // A letter it does not know makes the pattern unusable.
    EXPECT_EQ(formatter("yyyy QQ")->stringFromDate(kDate), "");
    EXPECT_FALSE(formatter("yyyy QQ")->dateFromString("1994 04"));
}

} // namespace

namespace {

// ISO 8601 with a numeric zone: the offset moves the instant, "Z" is GMT, and a text
// without its zone, its seconds or its "T" is no date.
TEST(NSDateFormatterTest, ReadsNumericZones) {
    // ZZZZZ accepts "Z" or ±hh:mm. For example, 09:49:37+01:00 less one hour is 08:49:37 GMT, and
    // 03:19:37-05:30 plus 5:30 is the same. A missing zone, "+0100", a one-digit hour, +24:00,
    // missing seconds, or a blank instead of "T" all fail.
    const auto iso = formatter("yyyy-MM-dd'T'HH:mm:ssZZZZZ");
    const struct {
        const char* text;
        std::optional<NSDate> date;
    } cases[] = {
        {"1994-11-06T08:49:37Z", kDate},
        {"1994-11-06T09:49:37+01:00", kDate},
        {"1994-11-06T03:19:37-05:30", kDate},
        {"1994-11-06T08:49:37", std::nullopt},
        {"1994-11-06T08:49:37+0100", std::nullopt},
        {"1994-11-06T08:49:37+1:00", std::nullopt},
        {"1994-11-06T08:49:37+24:00", std::nullopt},
        {"1994-11-06T08:49+01:00", std::nullopt},
        {"1994-11-06 08:49:37+01:00", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(iso->dateFromString(c.text), c.date);
    }
    // GMT is written as "Z", not as +00:00.
    EXPECT_EQ(iso->stringFromDate(kDate), "1994-11-06T08:49:37Z");
    // A single "Z" reads +0100 without a colon: 09:49 less an hour is 08:49 on 1 January 1970,
    // 31740 seconds after the epoch.
    EXPECT_EQ(formatter("HHmmZ")->dateFromString("0949+0100"),
              NSDate::dateWithTimeIntervalSince1970(8 * 3600 + 49 * 60));
    // The same letter writes +0000 for GMT.
    EXPECT_EQ(formatter("HHmm Z")->stringFromDate(kDate), "0849 +0000");
}

} // namespace
