// A cached file against our ad server: downloaded into the home's caches folder, dated as
// the server dates it, revalidated with a 304 that leaves it alone, and kept through
// failures.
#include "ads/signals/ZADCachedFile.h"
#include "ads/signals/ZADCachedFileDelegate.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHome.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace {

// Counts every delegate callback and keeps the last failure's error. The redirect answer is
// whatever redirectRefusal holds: null lets each hop go on, and any error refuses it.
class RecordingFileDelegate : public ZADCachedFileDelegate {
public:
    std::shared_ptr<NSError> cachedFileShouldRedirectToURL(ZADCachedFile&,
                                                           const std::shared_ptr<NSURL>&) override {
        ++redirects;
        // A non-null error returned here ends the download as a failure rather than an end. The
        // second redirect test sees this same error come back through cachedFileDownloadDidFail,
        // with ended left at 0.
        return redirectRefusal;
    }
    void cachedFileDownloadDidEnd(ZADCachedFile&) override { ++ended; }
    void cachedFileDownloadDidFail(ZADCachedFile&,
                                   const std::shared_ptr<NSError>& failure) override {
        ++failed;
        // Only the latest failure is kept. The error stays null when the failure was an HTTP
        // status such as 404, and is set for a network failure such as a refused connection.
        error = failure;
    }

    std::shared_ptr<NSError> redirectRefusal;
    int redirects = 0;
    int ended = 0;
    int failed = 0;
    std::shared_ptr<NSError> error;
};

class CachedFileOnAdServer : public ::testing::Test {
protected:
    // An empty string means the ad server came up, so no test sends requests to a server that
    // never started.
    void SetUp() override { ASSERT_EQ(server.error(), ""); }

    // The file takes whichever delegate the fixture holds at the time of the call. A test that
    // swaps in a fresh delegate must build its file after the swap, as the redirect test does.
    std::shared_ptr<ZADCachedFile> fileFor(const std::string& path) {
        auto file = ZADCachedFile::initWithURL(NSURL::URLWithString(server.baseURL() + path));
        file->setDelegate(delegate);
        return file;
    }
    // Keeps the server's recorded requests for one path in the order they arrived, so index 0 is
    // the first download and index 1 the revalidation.
    std::vector<nlohmann::json> hitsOf(const std::string& path) const {
        std::vector<nlohmann::json> found;
        for (const auto& hit : server.hits()) {
            if (hit["path"] == path) {
                found.push_back(hit);
            }
        }
        return found;
    }

    TestHome home;
    TaskEnvironment environment;
    RunningAdServer server;
    std::shared_ptr<RecordingFileDelegate> delegate = std::make_shared<RecordingFileDelegate>();
};

TEST_F(CachedFileOnAdServer, AnUnchangedFileIsRevalidatedWithA304) {
    auto file = fileFor("/static/picture.png");
    // filePath is optional and is dereferenced below, so its presence is asserted first.
    ASSERT_TRUE(file->filePath());
    EXPECT_THAT(*file->filePath(),
                ::testing::StartsWith(NSHomeDirectory() + "/Library/Caches/127.0.0.1/"));
    EXPECT_FALSE(file->fileExists());
    file->validate();
    // The second call comes while the first download is still pending. The single end counted
    // below shows it started nothing.
    file->validate(); // one download at a time
    environment.runUntilIdle();
    EXPECT_EQ(delegate->ended, 1);
    EXPECT_EQ(file->HTTPStatusCode(), 200);
    ASSERT_TRUE(file->fileExists());
    EXPECT_EQ(TempFolder::read(*file->filePath()),
              TempFolder::read(RunningAdServer::bundled("site") / "picture.png"));
    // The file carries the server's date, written back without its zone.
    const auto lastModified = file->HTTPHeaders().at("Last-Modified");
    const auto dated = file->fileModificationRFC1123DateString();
    ASSERT_TRUE(dated);
    // With a Last-Modified of "Mon, 01 Jan 2024 00:00:00 GMT", the file's date string is the same
    // text without " GMT". Appending the zone must give back the header exactly.
    EXPECT_EQ(*dated + " GMT", lastModified);
    // The write time is taken now so the 304 pass below can prove the file was not rewritten.
    const auto written = std::filesystem::last_write_time(*file->filePath());

    file->validate();
    environment.runUntilIdle();
    EXPECT_EQ(delegate->ended, 2);
    EXPECT_EQ(delegate->failed, 0);
    EXPECT_EQ(file->HTTPStatusCode(), 304);
    EXPECT_EQ(std::filesystem::last_write_time(*file->filePath()), written);
    const auto hits = hitsOf("/static/picture.png");
    ASSERT_EQ(hits.size(), 2u);
    // The first download is unconditional. The revalidation sends the zoneless date string read
    // back from the file, and the server answers 304 to it.
    EXPECT_FALSE(hits[0]["headers"].contains("If-Modified-Since"));
    EXPECT_EQ(hits[1]["headers"].value("If-Modified-Since", ""), *dated);
    EXPECT_EQ(hits[1]["status"], 304);
}

TEST_F(CachedFileOnAdServer, ACacheBusterGoesIntoTheQueryAndFreshAnswersAreAskedForGood) {
    auto file = fileFor("/static/picture.png");
    EXPECT_EQ(file->cachePolicy(), NSURLRequestCachePolicy::UseProtocolCachePolicy);
    file->validateWithCacheBuster();
    environment.runUntilIdle();
    EXPECT_EQ(delegate->ended, 1);
    // The cache buster switches the policy from the protocol default to reloading past local cache
    // data, and the policy stays switched after the download ends.
    EXPECT_EQ(file->cachePolicy(), NSURLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    const auto hits = hitsOf("/static/picture.png");
    ASSERT_EQ(hits.size(), 1u);
    // The mock clock's date, in seconds since 2001.
    EXPECT_EQ(hits[0]["query"].value("unique", ""), "788918400");
    // The file is the source URL's, not the busted one's.
    EXPECT_TRUE(file->fileExists());
    // The "unique" query parameter is added only to the request sent. sourceURL, and with it the
    // cache file, keeps the plain path.
    EXPECT_EQ(file->sourceURL()->absoluteString(), server.baseURL() + "/static/picture.png");
}

TEST_F(CachedFileOnAdServer, FailuresKeepTheOldFile) {
    auto missing = fileFor("/static/nothing.png");
    // No download has succeeded for this URL yet, so the caches subfolder is made by hand. The
    // "old" content then shows that a failed download leaves the file alone.
    std::filesystem::create_directories(std::filesystem::path(*missing->filePath()).parent_path());
    std::ofstream(*missing->filePath()) << "old";
    missing->validate();
    environment.runUntilIdle();
    EXPECT_EQ(delegate->failed, 1);
    EXPECT_FALSE(delegate->error); // a status is no error of the network
    EXPECT_EQ(missing->HTTPStatusCode(), 404);
    EXPECT_EQ(missing->contentAsString(), "old");

    // A fresh delegate restarts every count at zero for the second case.
    delegate = std::make_shared<RecordingFileDelegate>();
    // The test counts on nothing answering at port 1. Unlike the 404, this failure is a network
    // error, so the delegate's error is set.
    auto refused = ZADCachedFile::initWithURL(NSURL::URLWithString("http://127.0.0.1:1/x"));
    refused->setDelegate(delegate);
    refused->validate();
    environment.runUntilIdle();
    EXPECT_EQ(delegate->failed, 1);
    EXPECT_TRUE(delegate->error);

    // invalidate removes the kept file, even the "old" one that outlived the 404.
    missing->invalidate();
    EXPECT_FALSE(missing->fileExists());
}

TEST_F(CachedFileOnAdServer, RedirectsAreOfferedAndARefusalIsTheFailure) {
    // With n=2 the delegate is asked three times before the picture is reached, as the first half
    // asserts.
    const std::string chain = "/zadpage/redirect?n=2&to=/static/picture.png";
    auto followed = fileFor(chain);
    followed->validate();
    environment.runUntilIdle();
    EXPECT_EQ(delegate->redirects, 3);
    EXPECT_EQ(delegate->ended, 1);
    EXPECT_EQ(followed->HTTPDestinationURL()->absoluteString(),
              server.baseURL() + "/static/picture.png");
    EXPECT_TRUE(followed->fileExists());

    delegate = std::make_shared<RecordingFileDelegate>();
    delegate->redirectRefusal = makeError("Test", 3, "stay");
    // The extra parameter gives a different URL and so a different cache file. Otherwise
    // fileExists would still see the picture that `followed` downloaded.
    auto refused = fileFor(chain + "&other=1");
    refused->validate();
    environment.runUntilIdle();
    // Refusing the first hop stops the chain, so only one ask is counted and nothing is written.
    EXPECT_EQ(delegate->redirects, 1);
    EXPECT_EQ(delegate->ended, 0);
    ASSERT_EQ(delegate->failed, 1);
    EXPECT_EQ(delegate->error->code(), 3);
    EXPECT_FALSE(refused->fileExists());
    // Failure releases the connection, as it does for the oversize answer below.
    EXPECT_FALSE(refused->connection());
}

// A loopback server is used so both handlers can be defined inline. TestHome and TaskEnvironment
// are created by hand because there is no fixture.
TEST(CachedFileTest, CookiesSetOnTheWayAreSentToTheNextHopAndTheNextValidation) {
    TestHome home;
    TaskEnvironment environment;
    LoopbackServer server;
    // A click URL that sets a cookie and sends on to a page that writes back the cookies
    // it was sent.
    server.server().Get("/click", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "clicked=1; Path=/");
        response.set_redirect("/landing");
    });
    server.server().Get(
        "/landing", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("cookies: " + request.get_header_value("Cookie"), "text/plain");
        });
    ASSERT_TRUE(server.start());
    // The click's own redirect already carries the cookie; a later download of the
    // landing page sends it too.
    for (const std::string path : {"/click", "/landing"}) {
        SCOPED_TRACE(path);
        auto delegate = std::make_shared<RecordingFileDelegate>();
        auto file = ZADCachedFile::initWithURL(NSURL::URLWithString(server.url(path)));
        file->setDelegate(delegate);
        file->validate();
        environment.runUntilIdle();
        EXPECT_EQ(delegate->ended, 1);
        // For "/click" this is the landing page's body, reached through the redirect with the
        // cookie already set.
        EXPECT_EQ(file->contentAsString(), "cookies: clicked=1");
    }
}

// A server's answer longer than what the cache keeps ends the download as it passes the
// bound, instead of being held whole in memory; the file kept from before stays.
TEST(CachedFileTest, AnAnswerLongerThanTheCacheKeepsEndsAndLeavesTheOldFile) {
    TestHome home;
    TaskEnvironment environment;
    LoopbackServer server;
    server.server().Get("/huge", [](const httplib::Request&, httplib::Response& response) {
        // One byte past kMaximumContentLength is the shortest body that must cross the bound.
        response.set_content(std::string(ZADCachedFile::kMaximumContentLength + 1, 'x'),
                             "text/plain");
    });
    ASSERT_TRUE(server.start());
    auto delegate = std::make_shared<RecordingFileDelegate>();
    auto file = ZADCachedFile::initWithURL(NSURL::URLWithString(server.url("/huge")));
    file->setDelegate(delegate);
    // As in the 404 case, a prior "old" file is planted so its survival can be checked after the
    // cut.
    std::filesystem::create_directories(std::filesystem::path(*file->filePath()).parent_path());
    std::ofstream(*file->filePath()) << "old";
    file->validate();
    environment.runUntilIdle();
    EXPECT_EQ(delegate->ended, 0);
    ASSERT_EQ(delegate->failed, 1);
    ASSERT_TRUE(delegate->error);
    // The cut is reported as this specific network error code, not as an HTTP status.
    EXPECT_EQ(delegate->error->code(), NSURLErrorDataLengthExceedsMaximum);
    EXPECT_EQ(file->contentAsString(), "old");
    EXPECT_FALSE(file->connection());
}

// Headers come back only for an HTTP response. A plain URL response and a null response both give
// nullopt, not an empty map.
TEST(CachedFileTest, OnlyHTTPResponsesHaveHeaders) {
    auto url = NSURL::URLWithString("http://ads.test/x");
    const auto http = NSHTTPURLResponse::initWithURLStatusCodeHTTPVersionHeaderFields(
        url, 302, "HTTP/1.1", {{"Location", "/y"}, {"Set-Cookie", "a=1"}});
    EXPECT_EQ(ZADCachedFile::headersForResponse(http),
              (NSHTTPHeaderFields{{"Location", "/y"}, {"Set-Cookie", "a=1"}}));
    EXPECT_EQ(ZADCachedFile::headersForResponse(
                  NSURLResponse::initWithURLMIMETypeExpectedContentLengthTextEncodingName(
                      url, "text/plain", 1, "utf-8")),
              std::nullopt);
    EXPECT_EQ(ZADCachedFile::headersForResponse(nullptr), std::nullopt);
}

TEST(CachedFileTest, AURLWithoutHostIsKeptUnderLocal) {
    TestHome home;
    auto file = ZADCachedFile::initWithURL(NSURL::URLWithString("file:///tmp/ad.html"));
    ASSERT_TRUE(file && file->filePath());
    // A file URL has no host, so "@local" stands in as the folder name.
    EXPECT_THAT(*file->filePath(), ::testing::HasSubstr("/Library/Caches/@local/"));
    // The same URL names the same file, in any object.
    EXPECT_EQ(file->filePath(),
              ZADCachedFile::initWithURL(NSURL::URLWithString("file:///tmp/ad.html"))->filePath());
    // A null URL yields no object at all.
    EXPECT_FALSE(ZADCachedFile::initWithURL(nullptr));
}

TEST(CachedFileTest, AHostThatWouldLeaveTheCachesFolderNamesNoFile) {
    TestHome home;
    // Each host is a dot segment, plain or percent-encoded, that could climb out of the caches
    // folder. The object is still made, but it names no path and reports no file.
    for (const std::string url : {"http://../x", "http://%2e%2e/x", "http://./x"}) {
        SCOPED_TRACE(url);
        auto file = ZADCachedFile::initWithURL(NSURL::URLWithString(url));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->filePath(), std::nullopt);
        EXPECT_FALSE(file->fileExists());
    }
}

} // namespace
