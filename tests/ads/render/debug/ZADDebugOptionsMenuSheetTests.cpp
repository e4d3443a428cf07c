// The debug menu a wiggle opens: which alert comes first and what it offers, Copy to the
// pasteboard, Report as a POST that carries the debug text and nothing that names the
// device, and the preview page in the in-app browser.
#include "ads/base/public/ZADAdServer.h"
#include "ads/render/browser/ZADBrowserViewController.h"
#include "ads/render/debug/ZADDebugOptionsMenuSheet.h"
#include "ads/signals/ZADDevice.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIPasteboard.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ads/render/FullScreenTest.h"

#include <gmock/gmock.h>

#include <mutex>
#include <optional>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// One POST received on the report path. The headers are kept as "name: value" lines, so one
// substring search covers all of them.
struct ReceivedReport {
    std::string body;
    std::string contentType;
    std::string headers;
};

// The report route is registered in the constructor, and the ad server's base URL points at the
// loopback server, so reports sent to the default endpoint land in reports.
class DebugOptionsMenuSheetTest : public FullScreenTest<ZADBrowserViewController> {
protected:
    DebugOptionsMenuSheetTest() {
        server.server().Post(
            ZADDebugOptionsMenuSheet::kBadAdReportPath,
            [this](const httplib::Request& request, httplib::Response& response) {
                // The handler runs on the server's thread; the mutex guards reports against
                // received() on the test thread.
                std::lock_guard lock(mutex);
                ReceivedReport report{request.body, request.get_header_value("Content-Type"), ""};
                for (const auto& [name, value] : request.headers) {
                    report.headers += name + ": " + value + "\n";
                }
                reports.push_back(std::move(report));
                // 204 with no content: the route only records what it got.
                response.status = 204;
            });
        EXPECT_TRUE(server.start());
        ZADAdServer::setBaseURL(server.url(""));
    }

    // The switch is stored as the string "1" or "0", and the URL under its own key. The sheet
    // reads both when it is shown, as the cases below depend on.
    void setPreview(bool enabled, const std::string& URL) {
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setObjectForKey(PlistValue(enabled ? "1" : "0"),
                                  ZADDebugOptionsMenuSheet::kEnableInAppPreviewDialogKey);
        defaults->setObjectForKey(PlistValue(URL), ZADDebugOptionsMenuSheet::kInAppPreviewURLKey);
    }
    // The sheet's alert on screen; null when none is.
    std::shared_ptr<UIAlertView> shownAlert() const {
        // Checks the information alert before the options alert and returns the first one that is
        // visible.
        for (const auto& alert :
             {sheet->creativeInformationAlertView(), sheet->debugOptionsAlertView()}) {
            if (alert && alert->isVisible()) {
                return alert;
            }
        }
        return nullptr;
    }
    // Titles in button index order, for comparing with a case's expected list.
    static std::vector<std::string> buttonsOf(const UIAlertView& alert) {
        std::vector<std::string> titles;
        for (long i = 0; i < alert.numberOfButtons(); ++i) {
            titles.push_back(alert.buttonTitleAtIndex(i));
        }
        return titles;
    }
    // Shows the sheet and taps through the creative information alert's button.
    void tapInCreativeInformation(const std::optional<std::string>& text, const char* button) {
        // A new sheet on each call, so no alert state carries over from an earlier tap.
        sheet = ZADDebugOptionsMenuSheet::init();
        sheet->showWithAdDebugDialogStringRootViewController(text, stage->root);
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        // tapButtonWithTitle returns false when no button has that title, and the ASSERT then
        // stops the test.
        ASSERT_TRUE(alert->tapButtonWithTitle(button));
        // Lets a Report's POST reach the server before received() is read.
        environment.runUntilIdle();
    }
    std::vector<ReceivedReport> received() {
        // Returns a copy taken under the lock.
        std::lock_guard lock(mutex);
        return reports;
    }

    std::mutex mutex;
    std::vector<ReceivedReport> reports;
    LoopbackServer server;
    std::shared_ptr<ZADDebugOptionsMenuSheet> sheet;
};

// The options alert appears only when preview is on and the URL parses. An empty debug text is
// treated as none, and with no text the information alert offers only OK.
TEST_F(DebugOptionsMenuSheetTest, TheFirstAlertFollowsThePreviewSettingsAndTheDebugText) {
    const std::vector<std::string> information = {"OK", "Copy", "Report"};
    const std::vector<std::string> noInformation = {"OK"};
    const struct {
        const char* what;
        bool previewEnabled;
        const char* previewURL;
        std::optional<std::string> text;
        const char* title;
        const char* message;
        std::vector<std::string> buttons;
    } cases[] = {
        {"no preview: the creative information", false, "https://preview.test/p", "creative 42",
         "Debug Creative Information", "creative 42", information},
        {"no debug text: only OK", false, "", std::nullopt, "Debug Creative Information",
         "Creative information is not available", noInformation},
        {"empty debug text: as none", false, "", "", "Debug Creative Information",
         "Creative information is not available", noInformation},
        {"preview on with a URL: the options",
         true,
         "https://preview.test/p",
         "creative 42",
         "Debug Options",
         "",
         {"Dismiss", "Creative Information", "In App Preview"}},
        {"preview on without a URL: the creative information", true, "", "creative 42",
         "Debug Creative Information", "creative 42", information},
        {"preview on with a URL that does not parse", true, "http://[::1", "creative 42",
         "Debug Creative Information", "creative 42", information},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setPreview(c.previewEnabled, c.previewURL);
        sheet = ZADDebugOptionsMenuSheet::init();
        sheet->showWithAdDebugDialogStringRootViewController(c.text, stage->root);
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_EQ(buttonsOf(*alert), c.buttons);
        // In every case the first button is also the cancel button.
        EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), c.buttons.front());
        // Tapping cancel must leave no alert visible; the loop checks this for every case.
        ASSERT_TRUE(alert->tapButtonWithTitle(c.buttons.front()));
        EXPECT_FALSE(shownAlert()) << "the cancel button leads nowhere";
    }
    // After all six cases, nothing has been posted.
    environment.runUntilIdle();
    EXPECT_THAT(received(), IsEmpty());
}

TEST_F(DebugOptionsMenuSheetTest, CopyPutsTheWholeTextOnThePasteboardAndSendsNothing) {
    // A server's text is shown only by its start, so that it cannot fill the screen or the
    // event log; the copy is whole.
    const std::string text = "creative \xC3\xA9" + std::string(100000, 'd');
    tapInCreativeInformation(text, "Copy");
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), text);
    const std::string& shown = sheet->creativeInformationAlertView()->message();
    // The extra 3 bytes allow for the UTF-8 ellipsis U+2026. The StartsWith check also needs the
    // two-byte character to stay whole.
    EXPECT_LE(shown.size(), ZADDebugOptionsMenuSheet::kMaximumShownLength + 3);
    EXPECT_THAT(shown, ::testing::StartsWith("creative \xC3\xA9"
                                             "ddd"));
    EXPECT_THAT(shown, ::testing::EndsWith("\u2026"));
    EXPECT_THAT(received(), IsEmpty());
}

TEST_F(DebugOptionsMenuSheetTest, ReportPostsTheDebugTextAndNothingThatNamesTheDevice) {
    const std::string identifier = ZADDevice::sharedInstance()->rawDeviceIdentifier();
    // An empty identifier is a substring of everything, so the Not(HasSubstr) checks below could
    // never pass.
    ASSERT_FALSE(identifier.empty());
    // Seeded so the last check can show that Report leaves the pasteboard unchanged.
    UIPasteboard::generalPasteboard()->setString("before");

    // To the ad server's own endpoint unless the server's settings name another.
    tapInCreativeInformation("creative \"42\"\nline two", "Report");
    // The second report goes to the URL taken from the settings key. It points at the same
    // loopback route with a query, so both reports are recorded.
    NSUserDefaults::standardUserDefaults()->setObjectForKey(
        PlistValue(server.url(ZADDebugOptionsMenuSheet::kBadAdReportPath) + "?from=settings"),
        ZADDebugOptionsMenuSheet::kBadAdReportURLKey);
    tapInCreativeInformation("second", "Report");

    const auto sent = received();
    ASSERT_EQ(sent.size(), 2u);
    // The text travels as the debugHeader string, with its quotes and newline escaped as JSON.
    EXPECT_EQ(sent[0].body, R"({"debugHeader":"creative \"42\"\nline two"})");
    EXPECT_EQ(sent[1].body, R"({"debugHeader":"second"})");
    for (const auto& report : sent) {
        EXPECT_EQ(report.contentType, "application/json");
        EXPECT_THAT(report.headers, Not(HasSubstr(identifier)));
        EXPECT_THAT(report.body, Not(HasSubstr(identifier)));
    }
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "before");
}

TEST_F(DebugOptionsMenuSheetTest, AReportURLThatIsNoWebURLSendsNothingAndSaysSo) {
    // An address that does not parse, and one whose scheme is not a web scheme.
    for (const char* address : {"http://[::1", "file:///etc/passwd"}) {
        SCOPED_TRACE(address);
        NSUserDefaults::standardUserDefaults()->setObjectForKey(
            PlistValue(address), ZADDebugOptionsMenuSheet::kBadAdReportURLKey);
        // Scoped to the iteration, so each address must log exactly one line and that line says
        // nothing is sent.
        CapturedLog log;
        tapInCreativeInformation("creative 42", "Report");
        EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("nothing is sent")));
    }
    EXPECT_THAT(received(), IsEmpty());
}

TEST_F(DebugOptionsMenuSheetTest, TheOptionsLeadToTheCreativeInformationAndToThePreview) {
    setPreview(true, "https://preview.test/page");
    sheet = ZADDebugOptionsMenuSheet::init();
    sheet->showWithAdDebugDialogStringRootViewController("creative 42", stage->root);
    // Creative Information leads to the information alert, and OK closes it. The same sheet is
    // then shown again.
    ASSERT_TRUE(shownAlert()->tapButtonWithTitle("Creative Information"));
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(shownAlert()->title(), "Debug Creative Information");
    ASSERT_TRUE(shownAlert()->tapButtonWithTitle("OK"));

    sheet->showWithAdDebugDialogStringRootViewController("creative 42", stage->root);
    // In App Preview presents a browser controller on the root, checked after the tasks have run.
    ASSERT_TRUE(shownAlert()->tapButtonWithTitle("In App Preview"));
    environment.runUntilIdle();
    screen =
        std::dynamic_pointer_cast<ZADBrowserViewController>(stage->root->presentedViewController());
    ASSERT_TRUE(screen);
    // The page loads with no referring page.
    auto* page = FakeWebViewEngine::latest();
    ASSERT_TRUE(page);
    // The only call is a request for the preview URL. The empty requestHeaders means no referring
    // page or any other header was added.
    EXPECT_THAT(page->calls, ElementsAre("request https://preview.test/page"));
    EXPECT_EQ(page->requestHeaders, NSHTTPHeaderFields{});
}

} // namespace
