#include "platform/foundation/NSURL.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(NSURLTest, SplitsAURLIntoItsParts) {
    struct Case {
        std::string text, scheme, host;
        std::optional<int> port;
        std::string path, query, fragment;
    };
    const Case cases[] = {
        {"http://example.com", "http", "example.com", {}, "", "", ""},
        {"https://Ex.com:8443/a/b%20c/?q=1&r=%2F#top", "https", "Ex.com", 8443, "/a/b c",
         "q=1&r=%2F", "top"},
        {"http://user:secret@example.com/", "http", "example.com", {}, "/", "", ""},
        {"http://[::1]:8080/x", "http", "::1", 8080, "/x", "", ""},
        {"http://h/a#frag?not-a-query", "http", "h", {}, "/a", "", "frag?not-a-query"},
        {"zmsg://close?reason=done", "zmsg", "close", {}, "", "reason=done", ""},
        {"mailto:someone@example.com", "mailto", "", {}, "someone@example.com", "", ""},
        {"file:///tmp/a%20b/", "file", "", {}, "/tmp/a b", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = NSURL::URLWithString(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->description(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
        EXPECT_EQ(url->fragment(), c.fragment);
        EXPECT_EQ(url->isFileURL(), c.scheme == "file");
    }
}

TEST(NSURLTest, TextThatIsNotAURLGivesNone) {
    const char* cases[] = {
        "",
        "example.com/path",     // no scheme
        "/an/absolute/path",    // no scheme
        ":nothing",             // empty scheme
        "1http://example.com/", // a scheme starts with a letter
        "http://exa mple.com/", // spaces
        "http://example.com/a b",
        "http://example.com/\t", // control characters
        "http://example.com/\x01",
        "http://example.com/caf\xc3\xa9", // not ASCII
        "http://example.com/<tag>",
        "http://example.com/a%zz", // bad escapes
        "http://example.com/a%2",
        "http://example.com/#one#two",
        "http://example.com/[x]",
        "http://example.com:99999/", // port out of range
    };
    for (const char* text : cases) {
        EXPECT_FALSE(NSURL::URLWithString(text)) << text;
    }
}

TEST(NSURLTest, FileURLsComeFromPaths) {
    TempFolder folder;
    std::string file = folder.write("a b#1.txt", "x");
    auto url = NSURL::fileURLWithPath(file);
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->isFileURL());
    EXPECT_EQ(url->absoluteString(), "file://" + folder.path() + "/a%20b%231.txt");
    EXPECT_EQ(url->path(), file);
    EXPECT_EQ(url->fragment(), "");

    // A folder gets its trailing slash; a relative path starts at the working folder.
    EXPECT_EQ(NSURL::fileURLWithPath(folder.path())->absoluteString(),
              "file://" + folder.path() + "/");
    EXPECT_EQ(NSURL::fileURLWithPath("some/file")->path(),
              (std::filesystem::current_path() / "some/file").string());
    EXPECT_FALSE(NSURL::fileURLWithPath(""));
}

TEST(NSURLTest, AppendingAPathComponentKeepsQueryAndFragment) {
    struct Case {
        const char* base;
        const char* component;
        const char* expected;
    };
    const Case cases[] = {
        {"http://h", "x", "http://h/x"},
        {"http://h/a/", "b c", "http://h/a/b%20c"},
        {"http://h/a?q=1#f", "b", "http://h/a/b?q=1#f"},
        {"file:///tmp", "x/y?", "file:///tmp/x/y%3F"},
    };
    for (const Case& c : cases) {
        auto url = NSURL::URLWithString(c.base)->URLByAppendingPathComponent(c.component);
        ASSERT_TRUE(url) << c.base;
        EXPECT_EQ(url->absoluteString(), c.expected);
    }
}

TEST(NSURLTest, ATextRelativeToABaseResolvesAsALocationHeaderWould) {
    const auto base = NSURL::URLWithString("http://a.test:8080/x/y/z?q=1#f");
    const struct {
        const char* text;
        const char* resolved; // null: no URL
    } cases[] = {
        {"/ads?n=1", "http://a.test:8080/ads?n=1"},
        {"w", "http://a.test:8080/x/y/w"},
        {"../w", "http://a.test:8080/x/w"},
        {"?n=2", "http://a.test:8080/x/y/z?n=2"},
        {"//b.test/p", "http://b.test/p"},
        {"https://c.test/", "https://c.test/"},
        {"http://bad host/", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto url = NSURL::URLWithStringRelativeToURL(c.text, base);
        if (!c.resolved) {
            EXPECT_FALSE(url);
            continue;
        }
        ASSERT_TRUE(url);
        EXPECT_EQ(url->absoluteString(), c.resolved);
    }
}

} // namespace
