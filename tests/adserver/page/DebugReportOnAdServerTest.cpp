// The debug menu's bad-ad report against our own ad server: the debug text of the unit's
// answer goes back to the server's report endpoint, which takes it, and nothing in the
// request names the device.
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdFetcher.h"
#include "ads/render/debug/ZADDebugOptionsMenuSheet.h"
#include "ads/signals/ZADDevice.h"
#include "adserver/AdServer.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/core/RecordingFetcherDelegate.h"

#include <gmock/gmock.h>

namespace {

TEST(DebugReportOnAdServer, TheReportOfAnAdsDebugTextIsTakenByTheServer) {
    TaskEnvironment environment;
    TestHome home;
    RunningAdServer server;
    // An empty error means the server started; every later step talks to it, so the test stops
    // here otherwise.
    ASSERT_EQ(server.error(), "");
    // Points the SDK's server requests at the test server, so the report sent later shows up among
    // this server's hits.
    ZADAdServer::setBaseURL(server.baseURL());
    auto delegate = std::make_shared<RecordingFetcherDelegate>();
    auto ad = ZADAd::init();
    ad->setAdURL(NSURL::URLWithString(server.baseURL() + AdServer::kAdPath + "?slotname=default"));
    auto fetcher = ZADAdFetcher::init();
    // Fetches the ad's content with no extra headers and no error out-parameter; runUntilIdle lets
    // the fetch finish, after which the ad must carry debug text for the sheet to report.
    ASSERT_TRUE(fetcher->fetchRemainingContentForAdHeadersDelegateError(ad, std::nullopt, delegate,
                                                                        nullptr));
    environment.runUntilIdle();
    ASSERT_TRUE(ad->debugDialogString());

    // A launched app with a key, visible window and a root view controller gives the sheet
    // somewhere to show its alert.
    UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
    auto window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    auto root = UIViewController::init();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto sheet = ZADDebugOptionsMenuSheet::init();
    sheet->showWithAdDebugDialogStringRootViewController(ad->debugDialogString(), root);
    ASSERT_TRUE(sheet->creativeInformationAlertView());
    // The "Report" tap sends the report; the following runUntilIdle lets that request reach the
    // server.
    ASSERT_TRUE(sheet->creativeInformationAlertView()->tapButtonWithTitle("Report"));
    environment.runUntilIdle();

    const std::string identifier = ZADDevice::sharedInstance()->rawDeviceIdentifier();
    int reports = 0;
    // Only hits on the report path are counted and checked; every other request the server saw is
    // skipped.
    for (const auto& hit : server.hits()) {
        if (hit.value("path", "") != ZADDebugOptionsMenuSheet::kBadAdReportPath) {
            continue;
        }
        ++reports;
        EXPECT_EQ(hit.value("method", ""), "POST");
        EXPECT_EQ(hit.value("status", 0), 204);
        // The body is compared by size only, as {"debugHeader":"…"} around the debug text: 16
        // bytes before it and 2 after, so the text "abc" gives 21.
        EXPECT_EQ(hit["body_size"],
                  (R"({"debugHeader":")" + *ad->debugDialogString() + "\"}").size());
        // The whole hit record, dumped to text, must not contain the raw device identifier
        // anywhere.
        EXPECT_EQ(hit.dump().find(identifier), std::string::npos);
    }
    // Exactly one report: zero means the tap sent nothing, two means it was sent twice.
    EXPECT_EQ(reports, 1);
}

} // namespace
