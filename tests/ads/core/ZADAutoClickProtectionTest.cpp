// Where a blocked navigation is reported: each reporting template pinged with the escaped
// URL in every placeholder, or, without templates, the core page told "navigationBlocked".
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADSDKCoreController.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/core/FakeCorePage.h"

#include <gmock/gmock.h>

#include <mutex>
#include <vector>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

namespace {

class AutoClickProtectionTest : public ::testing::Test {
protected:
    // The core controller's active page must be the fake, so notifications sent to it can be read
    // back; without it the test stops here.
    void SetUp() override {
        corePage = std::dynamic_pointer_cast<FakeCorePage>(
            ZADSDKCoreController::sharedInstance()->activeSDKCoreWebView());
        ASSERT_NE(corePage, nullptr);
    }
    // Builds enabled protection whose reporting_urls array holds the given templates.
    static std::shared_ptr<ZADAutoClickProtection>
    protectionWith(const std::vector<std::string>& templates) {
        PlistValue::Array urls;
        for (const auto& url : templates) {
            urls.emplace_back(url);
        }
        return ZADAutoClickProtection::initWithDictionary(
            {{"enable_protection", PlistValue(true)}, {"reporting_urls", PlistValue(urls)}});
    }
    // Keeps only the notifications about blocked navigations, in the order they were sent.
    std::vector<FakeCorePage::Notification> blockedMessages() const {
        std::vector<FakeCorePage::Notification> messages;
        for (const auto& notification : corePage->notifications()) {
            if (notification.name == "navigationBlocked") {
                messages.push_back(notification);
            }
        }
        return messages;
    }

    TaskEnvironment environment;
    std::shared_ptr<FakeCorePage> corePage;
};

// The navigation URL is percent-escaped, so ':', '/', '?', '=' and '&' are all encoded. It
// replaces both placeholders in the first template. The ftp template is not pinged; it is logged
// once as "not a web URL". Because templates exist, the core page is told nothing.
TEST_F(AutoClickProtectionTest, TemplatesArePingedWithTheEscapedURLInEveryPlaceholder) {
    std::mutex mutex;
    std::vector<std::string> hits;
    LoopbackServer server;
    server.server().Get("/blocked", [&](const httplib::Request& request, httplib::Response&) {
        std::lock_guard lock(mutex);
        hits.push_back(request.target);
    });
    ASSERT_TRUE(server.start());
    auto protection = protectionWith({server.url("/blocked?a={NAVIGATION_URL}&b={NAVIGATION_URL}"),
                                      server.url("/blocked?only={NAVIGATION_URL}"),
                                      "ftp://reports.test/{NAVIGATION_URL}"});
    CapturedLog log;
    protection->reportSpamOpenActionWithAdDebugDialogStringNavigationURLString(
        "creative 42", "https://land.test/go?x=1&y=2");
    environment.runUntilIdle();
    // The lock is taken before reading, since the handler appends from the server's threads.
    std::lock_guard lock(mutex);
    const std::string escaped = "https%3A%2F%2Fland.test%2Fgo%3Fx%3D1%26y%3D2";
    EXPECT_THAT(hits, UnorderedElementsAre("/blocked?a=" + escaped + "&b=" + escaped,
                                           "/blocked?only=" + escaped));
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("not a web URL")));
    EXPECT_THAT(blockedMessages(), IsEmpty()) << "templates replace the core page's message";
}

// Without templates, each block sends the core page one navigationBlocked message, in order. A
// missing debug dialog leaves out the debugDialog key entirely rather than sending it empty.
TEST_F(AutoClickProtectionTest, WithoutTemplatesTheCorePageHearsOfTheBlock) {
    auto protection = ZADAutoClickProtection::initWithAutoClickProtectionEnabled(true);
    protection->reportSpamOpenActionWithAdDebugDialogStringNavigationURLString(
        "creative 42", "https://land.test/go");
    protection->reportSpamOpenActionWithAdDebugDialogStringNavigationURLString(
        std::nullopt, "https://land.test/other");
    environment.runUntilIdle();
    using Notification = FakeCorePage::Notification;
    EXPECT_THAT(
        blockedMessages(),
        ElementsAre(
            Notification{"navigationBlocked",
                         PlistValue::Dictionary{{"debugDialog", "creative 42"},
                                                {"navigationURL", "https://land.test/go"}}},
            Notification{"navigationBlocked",
                         PlistValue::Dictionary{{"navigationURL", "https://land.test/other"}}}));
}

// Templates beyond the cap are dropped when the protection is built, with one log line. Entries
// that are not text are skipped, and the string "yes" counts as enabling.
TEST_F(AutoClickProtectionTest, AServerGetsAtMostSoManyTemplatesPingedPerBlock) {
    std::vector<std::string> templates(ZADAutoClickProtection::kMaximumReportingURLs + 5,
                                       "https://reports.test/{NAVIGATION_URL}");
    CapturedLog log;
    auto protection = protectionWith(templates);
    EXPECT_EQ(protection->reportingURLs().size(), ZADAutoClickProtection::kMaximumReportingURLs);
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("reporting URLs are kept")));
    // Entries that are no text are skipped, not counted.
    auto mixed = ZADAutoClickProtection::initWithDictionary(
        {{"enable_protection", PlistValue("yes")},
         {"reporting_urls", PlistValue(PlistValue::Array{
                                PlistValue(3), PlistValue("https://r.test/{NAVIGATION_URL}")})}});
    EXPECT_TRUE(mixed->enabled());
    EXPECT_THAT(mixed->reportingURLs(), ElementsAre("https://r.test/{NAVIGATION_URL}"));
}

} // namespace
