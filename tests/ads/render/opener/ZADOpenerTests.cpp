// The opener on a stage with a key window: the click gate of auto-click protection, the
// confirmation of schemes that leave for a call, and the in-app browser, which opens from
// the top-most screen when the ad's own screen is not on screen and only for web pages.
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADSlot+InAppPurchase.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/slot/ZADSlotActiveView.h"
#include "ads/core/slot/ZADSlotMRAIDBridge.h"
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewDelegate.h"
#include "ads/render/browser/ZADBrowserViewController.h"
#include "ads/render/mraid/ZADMRAIDResizeProperties.h"
#include "ads/render/opener/ZADMessageComposeDelegateProxy.h"
#include "ads/render/opener/ZADOpener.h"
#include "ads/render/opener/ZADOpenerAppAction.h"
#include "ads/render/opener/ZADOpenerComposerAction.h"
#include "ads/render/opener/ZADOpenerContext.h"
#include "ads/render/opener/ZADOpenerDeeplinkPlusAction.h"
#include "ads/render/opener/ZADOpenerDelegate.h"
#include "ads/render/opener/ZADOpenerStoreAction.h"
#include "ads/render/opener/ZADOpenerWebAppAction.h"
#include "ads/render/opener/ZADOpenerZMSGHandler.h"
#include "ads/render/overlays/ZADIntermission.h"
#include "ads/render/screens/ZADAdAppAdViewDelegate.h"
#include "ads/render/screens/ZADExpandedAdAppViewController.h"
#include "ads/render/screens/ZADSupplementalAdAppViewController.h"
#include "ads/render/screens/ZADViewController.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/messageui/MFMailComposeViewController.h"
#include "platform/messageui/MFMessageComposeViewController.h"
#include "platform/storekit/SKProductsRequest.h"
#include "platform/storekit/SKStoreProductViewController.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIImageView.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestHome.h"
#include "tests/support/TrackingHitServer.h"
#include "tests/support/ads/render/AppOpeningLimiter.h"
#include "tests/support/ads/render/BannerHost.h"
#include "tests/support/ads/render/FullScreenStage.h"
#include "tests/support/ads/render/FullScreenTest.h"
#include "tests/support/ads/render/MRAIDErrorRecorder.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

namespace {

// A banner's resize that grows it 200 points above its place.
std::shared_ptr<ZADMRAIDResizeProperties> resizeAbove() {
    return ZADMRAIDResizeProperties::initWithDictionary({{"width", "320"},
                                                         {"height", "250"},
                                                         {"offsetX", "0"},
                                                         {"offsetY", "-200"},
                                                         {"customClosePosition", "top-right"},
                                                         {"allowOffscreen", "false"}});
}

// Writes down the clicks the slot hears of and the application it leaves.
class ClickStage : public FullScreenStage, public ZADSlotDelegate {
public:
    void slotDidReceiveAdClick(ZADSlotControl&) override { heard.push_back("click"); }
    void slotWillLeaveApplication(ZADSlotControl&) override { heard.push_back("will leave"); }
};

class OpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage->listenToSlot(stage);
        stage->slot->setSlotDelegate(stage);
        opener->setSlot(stage->slot->adViewEvents());
        opener->setViewController(stage->root);
        opener->setAdView(ZADSlotRendering::adView(*stage->slot->adViewEvents()));
    }

    // The user taps the ad: a question to them may follow.
    void tap() { ZADSlotRendering::adView(*stage->slot->adViewEvents())->setTouched(true); }
    std::vector<std::string> opened() {
        environment.runUntilIdle();
        return UIApplication::sharedApplication()->openedURLs();
    }
    // Has the store's lookup find every item it is asked for, named "App <id>".
    void serveEveryItem() {
        catalogue.server().Get(
            "/lookup", [](const httplib::Request& request, httplib::Response& response) {
                const std::string id = request.get_param_value("id");
                response.set_content(R"({"results":[{"trackId":")" + id + R"(","trackName":"App )" +
                                         id + R"("}]})",
                                     "application/json");
            });
        ASSERT_TRUE(catalogue.start());
        SKProductsRequest::setStoreURL(catalogue.url(""));
    }
    std::shared_ptr<UIAlertView> shownAlert() const {
        for (const auto& view : stage->window->subviews()) {
            if (auto alert = std::dynamic_pointer_cast<UIAlertView>(view)) {
                return alert;
            }
        }
        return nullptr;
    }

    TaskEnvironment environment;
    LoopbackServer catalogue;
    std::shared_ptr<ClickStage> stage = std::make_shared<ClickStage>();
    std::shared_ptr<ZADOpener> opener = ZADOpener::init();
};

TEST_F(OpenerTest, AnUntouchedAdCannotNavigateAndWhileProtectionIsOnEachBlockIsReported) {
    std::mutex mutex;
    std::vector<std::string> reports;
    LoopbackServer server;
    server.server().Get("/spam", [&](const httplib::Request& request, httplib::Response&) {
        std::lock_guard lock(mutex);
        reports.push_back(request.get_param_value("u"));
    });
    ASSERT_TRUE(server.start());
    const std::string navigation = "https://land.test/go?x=1";
    opener->setNavigationURL(navigation);
    const auto URL = NSURL::URLWithString("https://land.test/go");

    struct Case {
        const char* protection;
        bool touched;
        bool opens;
    };
    // With no protection or with it off, an untouched ad opens nothing either, but nothing
    // is reported.
    for (const Case& c : {Case{"none", false, false}, Case{"off", false, false},
                          Case{"on", true, true}, Case{"on", false, false}}) {
        const std::string label = std::string(c.protection) + (c.touched ? " touched" : "");
        if (std::string(c.protection) == "none") {
            opener->setAutoClickProtection(nullptr);
        } else {
            opener->setAutoClickProtection(ZADAutoClickProtection::initWithDictionary(
                {{"enable_protection", PlistValue(std::string(c.protection) == "on")},
                 {"reporting_urls", PlistValue(PlistValue::Array{
                                        PlistValue(server.url("/spam?u={NAVIGATION_URL}"))})}}));
        }
        const auto adView = ZADSlotRendering::adView(*stage->slot->adViewEvents());
        const size_t before = opened().size();
        stage->heard.clear();
        // A touch for each opening.
        adView->setTouched(c.touched);
        opener->openApp(URL);
        adView->setTouched(c.touched);
        opener->openBrowserToURLSupportedOrientations(URL, UIInterfaceOrientationMaskAll);
        EXPECT_EQ(opened().size(), before + (c.opens ? 1 : 0)) << label;
        EXPECT_EQ(stage->root->presentedViewController() != nullptr, c.opens) << label;
        if (!c.opens) {
            EXPECT_THAT(stage->heard, IsEmpty()) << label;
        }
        if (auto browser = stage->root->presentedViewController()) {
            std::static_pointer_cast<ZADBrowserViewController>(browser)
                ->relinquishScreenWithCompletion(nullptr);
            environment.runUntilIdle();
        }
    }
    std::lock_guard lock(mutex);
    // One report for each blocked action, carrying the navigation.
    EXPECT_THAT(reports, ElementsAre(navigation, navigation));
}

// Each call is confirmed, the one the user confirmed before too.
TEST_F(OpenerTest, ACallIsConfirmedEachTime) {
    const auto call = NSURL::URLWithString("tel:5551234");
    tap();
    opener->openApp(call);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "5551234");
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "Cancel");
    EXPECT_THAT(opened(), IsEmpty());
    EXPECT_THAT(stage->heard, IsEmpty());

    ASSERT_TRUE(alert->tapButtonWithTitle("Cancel"));
    EXPECT_THAT(opened(), IsEmpty());

    tap();
    opener->openApp(call);
    ASSERT_TRUE(shownAlert());
    ASSERT_TRUE(shownAlert()->tapButtonWithTitle("Call"));
    EXPECT_THAT(opened(), ElementsAre("tel:5551234"));
    EXPECT_THAT(stage->heard, ElementsAre("click", "will leave"));
    EXPECT_TRUE(opener->didOpenAnotherApplication());

    tap();
    opener->openApp(call);
    ASSERT_TRUE(shownAlert());
    EXPECT_THAT(opened(), ElementsAre("tel:5551234"));
}

// A scheme in capitals is the same scheme: the call is still confirmed first. A page's
// endless number is cut to what an alert shows, on one line.
TEST_F(OpenerTest, ACallInCapitalsOrWithAnEndlessNumberIsConfirmedShort) {
    tap();
    opener->openApp(NSURL::URLWithString("TEL:5551234"));
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(shownAlert()->message(), "5551234");
    EXPECT_THAT(opened(), IsEmpty());
    ASSERT_TRUE(shownAlert()->tapButtonWithTitle("Cancel"));

    tap();
    opener->openApp(NSURL::URLWithString("tel:" + std::string(300'000, '5')));
    ASSERT_TRUE(shownAlert());
    EXPECT_LE(shownAlert()->message().size(), ZADOpenerAppAction::kConfirmationTextAtMost + 3);
    EXPECT_TRUE(shownAlert()->message().starts_with("555"));
    ASSERT_TRUE(shownAlert()->tapButtonWithTitle("Cancel"));
    EXPECT_THAT(opened(), IsEmpty());
}

TEST_F(OpenerTest, TheConfirmSettingReplacesTheBuiltInSchemes) {
    NSUserDefaults::standardUserDefaults()->setObjectForKey(
        PlistValue(PlistValue::Dictionary{{"sms", PlistValue("Text")}}),
        ZADOpenerAppAction::kClickthroughConfirmSchemesKey);
    tap();
    opener->openApp(NSURL::URLWithString("tel:5551234"));
    EXPECT_FALSE(shownAlert());
    EXPECT_THAT(opened(), ElementsAre("tel:5551234"));

    tap();
    opener->openApp(NSURL::URLWithString("sms:5551234"));
    ASSERT_TRUE(shownAlert());
    EXPECT_TRUE(shownAlert()->tapButtonWithTitle("Text"));
    EXPECT_THAT(opened(), ElementsAre("tel:5551234", "sms:5551234"));
}

// A link the platform refuses leaves nothing: no click, no ping, nothing that waits for the
// user's return (an interstitial would otherwise close then); the log says so once.
TEST_F(OpenerTest, ALinkNoApplicationOpensIsNoClick) {
    CapturedLog log;
    opener->openApp(NSURL::URLWithString("nosuchapp://open?x=1"));
    EXPECT_THAT(opened(), IsEmpty());
    EXPECT_THAT(stage->heard, IsEmpty());
    EXPECT_FALSE(opener->didOpenAnotherApplication());
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& line) {
                                return line == std::string("<Zivido> ") +
                                                   ZADOpenerAppAction::kCannotOpenAppMessage;
                            }),
              1);
    // A link it opens is the click.
    tap();
    opener->openApp(NSURL::URLWithString("https://land.test/out"));
    EXPECT_THAT(opened(), ElementsAre("https://land.test/out"));
    EXPECT_THAT(stage->heard, ElementsAre("click", "will leave"));
    EXPECT_TRUE(opener->didOpenAnotherApplication());
}

TEST_F(OpenerTest, TheBrowserOpensOverTheTopMostScreenWhenTheAdsScreenIsOffScreen) {
    // A banner's root screen that is never put on screen.
    auto offScreen = UIViewController::init();
    opener->setViewController(offScreen);
    tap();
    opener->openBrowserToURLSupportedOrientations(NSURL::URLWithString("https://land.test/"),
                                                  UIInterfaceOrientationMaskAll);
    environment.runUntilIdle();
    auto browser =
        std::dynamic_pointer_cast<ZADBrowserViewController>(stage->root->presentedViewController());
    ASSERT_TRUE(browser);
    EXPECT_THAT(stage->heard, ElementsAre("kAdModalViewControllerWillPresentFullScreen",
                                          "will present", "click"));
    EXPECT_EQ(browser->intermission(), stage->slot->adViewEvents()->intermission());
    takeDownScreenLeftUp(browser, environment);
}

TEST_F(OpenerTest, TheBrowserAndWebAppsOpenWebPagesOnly) {
    for (const char* page : {"file:///etc/passwd", "javascript:alert(1)", "about:blank"}) {
        opener->openBrowserToURLSupportedOrientations(NSURL::URLWithString(page),
                                                      UIInterfaceOrientationMaskAll);
        opener->openWebAppSupportedOrientationsUsingCustomClose(
            NSURL::URLWithString(page), UIInterfaceOrientationMaskAll, false);
        environment.runUntilIdle();
        EXPECT_FALSE(stage->root->presentedViewController()) << page;
    }
    EXPECT_THAT(stage->heard, IsEmpty());
}

TEST_F(OpenerTest, AWebAppOfHTMLOpensFullScreenWithTheAdsOrientationsAndClose) {
    opener->openWebAppWithHTMLSupportedOrientationsUsingCustomClose(
        "<p>more</p>", UIInterfaceOrientationMaskLandscapeLeft, true);
    environment.runUntilIdle();
    auto webApp = std::dynamic_pointer_cast<ZADSupplementalAdAppViewController>(
        stage->root->presentedViewController());
    ASSERT_TRUE(webApp);
    EXPECT_EQ(webApp->supportedInterfaceOrientations(), UIInterfaceOrientationMaskLandscapeLeft);
    EXPECT_TRUE(webApp->useCustomClose());
    EXPECT_EQ(webApp->slot(), stage->slot->adViewEvents());
    EXPECT_THAT(stage->heard, ElementsAre("kAdModalViewControllerWillPresentFullScreen",
                                          "will present", "click"));
    webApp->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);
}

// The names and states of the engine events a page was sent, in order.
std::vector<std::string> events(const FakeWebViewEngine& page) {
    std::vector<std::string> sent;
    for (const auto& script : page.scripts) {
        for (const char* name : {"onReadyEventReceived", "onAdVisibilityChanged", "onStateChanged",
                                 "expanding", "collapsed"}) {
            if (script.find(std::string("\"") + name + "\"") == std::string::npos) {
                continue;
            }
            std::string event = name;
            for (const char* detail :
                 {"expanded", "default", "\"visible\":\"1\"", "\"visible\":\"0\""}) {
                if (script.find(detail) != std::string::npos) {
                    event += std::string(" ") + detail;
                }
            }
            sent.push_back(event);
        }
    }
    return sent;
}

TEST_F(OpenerTest, AWebAppTellsItsOwnPageAndTheBannersWhileItIsUp) {
    ZADSlotRendering::adView(*stage->slot->adViewEvents())
        ->loadHTMLStringBaseURL("<p>ad</p>", NSURL::URLWithString("https://ads.test/"));
    environment.runUntilIdle();
    stage->adPage->finishLoad();
    environment.runUntilIdle();
    opener->openWebAppWithHTMLSupportedOrientationsUsingCustomClose(
        "<p>more</p>", UIInterfaceOrientationMaskAll, false);
    environment.runUntilIdle();
    auto* webAppPage = FakeWebViewEngine::latest();
    ASSERT_NE(webAppPage, stage->adPage);

    webAppPage->finishLoad();
    environment.fastForwardBy(1);
    auto webApp = std::static_pointer_cast<ZADSupplementalAdAppViewController>(
        stage->root->presentedViewController());
    webApp->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);

    EXPECT_THAT(events(*webAppPage),
                ElementsAre("onAdVisibilityChanged \"visible\":\"1\"", "onStateChanged expanded",
                            "onReadyEventReceived", "onAdVisibilityChanged \"visible\":\"0\""))
        << "a ready listener must read the state it is in";
    EXPECT_THAT(events(*stage->adPage),
                ElementsAre("onStateChanged expanded", "onStateChanged default"));
}

// A web app whose page fails its first load, is answered with an HTTP error (the server's
// error page), or has not loaded by the deadline, goes: the banner's page is back to
// "default" rather than left under a blank screen. A load replaced by another (cancelled) is
// no failure.
TEST_F(OpenerTest, AWebAppWhosePageNeverShowsGoes) {
    const struct {
        const char* name;
        std::optional<long> failure; // the page's load fails with this code; none: silence
        long errorStatus;            // else the page loads with this HTTP status; 0: silence
    } cases[] = {
        {"fails", NSURLErrorCannotConnectToHost, 0},
        {"not found", std::nullopt, 404},
        {"server error", std::nullopt, 500},
        {"never answers", std::nullopt, 0},
    };
    ZADSlotRendering::adView(*stage->slot->adViewEvents())
        ->loadHTMLStringBaseURL("<p>ad</p>", NSURL::URLWithString("https://ads.test/"));
    environment.runUntilIdle();
    stage->adPage->finishLoad();
    environment.runUntilIdle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        opener->openWebAppSupportedOrientationsUsingCustomClose(
            NSURL::URLWithString("https://ads.test/second"), UIInterfaceOrientationMaskAll, false);
        environment.fastForwardBy(1);
        auto webApp = std::dynamic_pointer_cast<ZADSupplementalAdAppViewController>(
            stage->root->presentedViewController());
        ASSERT_TRUE(webApp);
        auto* page = FakeWebViewEngine::latest();
        page->failLoad(
            NSError::errorWithDomainCodeUserInfo(NSURLErrorDomain, NSURLErrorCancelled, {}));
        if (c.failure) {
            page->failLoad(NSError::errorWithDomainCodeUserInfo(NSURLErrorDomain, *c.failure, {}));
        }
        if (c.errorStatus) {
            page->finishLoad(c.errorStatus);
        }
        if (!c.failure && !c.errorStatus) {
            environment.fastForwardBy(ZADSupplementalAdAppViewController::kPageLoadDeadline - 2);
            EXPECT_EQ(stage->root->presentedViewController(), webApp) << "not before the deadline";
        }
        environment.fastForwardBy(3);
        EXPECT_EQ(stage->root->presentedViewController(), nullptr);
        EXPECT_FALSE(webApp->ownsItself());
        EXPECT_THAT(events(*stage->adPage),
                    ElementsAre("onStateChanged expanded", "onStateChanged default"));
        stage->adPage->scripts.clear();
    }
}

// A screen the platform refuses (nothing on show to present it from) is no click: the slot
// hears nothing, nothing is pinged, and the slot is left with no intermission waiting.
TEST_F(OpenerTest, ARefusedScreenRecordsNoClick) {
    // The key window's screen has been taken off it, and the ad's own is not on show.
    stage->root->view()->removeFromSuperview();
    auto offScreen = UIViewController::init();
    opener->setViewController(offScreen);
    const auto page = NSURL::URLWithString("https://land.test/");
    opener->openBrowserToURLSupportedOrientations(page, UIInterfaceOrientationMaskAll);
    opener->openWebAppSupportedOrientationsUsingCustomClose(page, UIInterfaceOrientationMaskAll,
                                                            false);
    opener->openWebAppWithHTMLSupportedOrientationsUsingCustomClose(
        "<p>more</p>", UIInterfaceOrientationMaskAll, false);
    environment.fastForwardBy(1);
    const auto count = [&](const char* what) {
        return std::count(stage->heard.begin(), stage->heard.end(), what);
    };
    EXPECT_EQ(count("click"), 0) << ::testing::PrintToString(stage->heard);
    EXPECT_EQ(count("kAdModalViewControllerWillPresentFullScreen"),
              count("kAdModalViewControllerDidDismissFullScreen"));
    if (auto intermission = stage->slot->adViewEvents()->intermission()) {
        EXPECT_TRUE(intermission->activeParticipants().empty());
    }
}

// The store sheet: shown at once or once loaded, taken down by its Done through its proxy,
// and when it cannot load, taken down with the store's own link opened instead, unless
// the click was waiting for the load.
TEST_F(OpenerTest, TheStoreSheetShowsTheProductAndFallsBackWhenItCannotLoad) {
    serveEveryItem();
    const auto fallback = NSURL::URLWithString("itms-apps://app?id=42");
    struct Case {
        const char* product;
        bool wait;
        bool shownBeforeTheLoad;
        bool shownAfter;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"42", false, true, true, {}},
        {"42", true, false, true, {}},
        {"forty-two", false, true, false, {"itms-apps://app?id=42"}},
        {"forty-two", true, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.product) + (c.wait ? " waiting" : ""));
        stage->heard.clear();
        const size_t before = opened().size();
        tap();
        opener->openInAppStoreWithProductIDFallbackURLShouldWaitForFetch(c.product, fallback,
                                                                         c.wait);
        EXPECT_EQ(stage->root->presentedViewController() != nullptr, c.shownBeforeTheLoad);
        environment.fastForwardBy(1);
        auto sheet = std::dynamic_pointer_cast<SKStoreProductViewController>(
            stage->root->presentedViewController());
        EXPECT_EQ(sheet != nullptr, c.shownAfter);
        auto all = opened();
        EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), c.opened);
        if (!sheet) {
            // A sheet taken down was a click (it showed); one never shown was not.
            EXPECT_EQ(std::count(stage->heard.begin(), stage->heard.end(), "click"),
                      c.shownBeforeTheLoad ? 2 : 0);
            continue;
        }
        EXPECT_EQ(sheet->productDescription(), "App 42");
        EXPECT_THAT(stage->heard, ElementsAre("kAdModalViewControllerWillPresentFullScreen",
                                              "will present", "click"));
        sheet->finish();
        environment.fastForwardBy(1);
        EXPECT_FALSE(stage->root->presentedViewController());
        EXPECT_THAT(stage->heard, Contains("kAdModalViewControllerDidDismissFullScreen"));
    }
}

// A sheet fetched ahead shows at once, without waiting, and serves one click: the next
// click for the product loads a new sheet.
TEST_F(OpenerTest, AStoreSheetFetchedAheadServesOneClick) {
    serveEveryItem();
    opener->fetchInAppStoreForProductID("42");
    opener->fetchInAppStoreForProductID("7");
    environment.runUntilIdle();
    std::shared_ptr<UIViewController> first;
    for (int click = 0; click < 2; ++click) {
        tap();
        opener->openInAppStoreWithProductIDFallbackURLShouldWaitForFetch("42", nullptr, true);
        auto sheet = stage->root->presentedViewController();
        EXPECT_EQ(sheet != nullptr, click == 0) << click;
        environment.fastForwardBy(1);
        sheet = stage->root->presentedViewController();
        ASSERT_TRUE(std::dynamic_pointer_cast<SKStoreProductViewController>(sheet));
        EXPECT_NE(sheet, first);
        first = sheet;
        std::static_pointer_cast<SKStoreProductViewController>(sheet)->finish();
        environment.fastForwardBy(1);
    }
    EXPECT_EQ(std::count(stage->heard.begin(), stage->heard.end(), "click"), 2);
}

// A page cannot have sheets loaded and kept without end: only so many are kept (a newer
// one replaces the oldest), and asking again for a product still loading loads nothing new.
TEST_F(OpenerTest, OnlySoManyStoreSheetsAreKeptAndNoneIsLoadedTwice) {
    serveEveryItem();
    const size_t kept = ZADOpenerStoreAction::kMaximumCachedStoreSheets;
    const auto fetch = [&](size_t product) {
        opener->fetchInAppStoreForProductID(std::to_string(product));
    };
    // Whether a click that waits for the load finds the sheet kept: it shows at once.
    const auto isKept = [&](size_t product) {
        tap();
        opener->openInAppStoreWithProductIDFallbackURLShouldWaitForFetch(std::to_string(product),
                                                                         nullptr, true);
        const bool atOnce = stage->root->presentedViewController() != nullptr;
        environment.fastForwardBy(1);
        if (auto sheet = std::dynamic_pointer_cast<SKStoreProductViewController>(
                stage->root->presentedViewController())) {
            sheet->finish();
        }
        environment.fastForwardBy(1);
        return atOnce;
    };
    // "2" asked for again and again while it loads takes one place only.
    fetch(1);
    for (size_t i = 0; i < kept * 2; ++i) {
        fetch(2);
    }
    environment.runUntilIdle();
    for (size_t product = 3; product <= kept; ++product) {
        fetch(product);
        environment.runUntilIdle();
    }
    EXPECT_TRUE(isKept(1));
    // Past the bound a newer sheet replaces the oldest.
    for (size_t product = kept + 1; product <= kept + 2; ++product) {
        fetch(product);
        environment.runUntilIdle();
    }
    EXPECT_FALSE(isKept(2));
    for (size_t product = 3; product <= kept + 2; ++product) {
        EXPECT_TRUE(isKept(product)) << product;
    }
}

// Mail and message links fill their composers as the links say; the composer's end takes
// it down through its proxy (the slot's intermission ends) and lets its delegate proxy go.
TEST_F(OpenerTest, MailAndMessageLinksFillTheirComposersWhichTheirEndTakesDown) {
    tap();
    opener->openEmailComposer(NSURL::URLWithString(
        "mailto:a@x.test,b@x.test?cc=c1@x.test,c2@x.test&Subject=Hi%20there&body=Hello"));
    auto mail = std::dynamic_pointer_cast<MFMailComposeViewController>(
        stage->root->presentedViewController());
    ASSERT_TRUE(mail);
    EXPECT_THAT(mail->toRecipients(), ElementsAre("a@x.test,b@x.test"));
    EXPECT_THAT(mail->ccRecipients(), ElementsAre("c1@x.test", "c2@x.test"));
    EXPECT_THAT(mail->bccRecipients(), IsEmpty());
    EXPECT_EQ(mail->subject(), "Hi there");
    EXPECT_EQ(mail->messageBody(), "Hello");
    EXPECT_FALSE(mail->isHTML());
    EXPECT_THAT(stage->heard, ElementsAre("kAdModalViewControllerWillPresentFullScreen",
                                          "will present", "click"));
    std::weak_ptr<MFMailComposeViewControllerDelegate> mailProxy = mail->mailComposeDelegate();
    ASSERT_FALSE(mailProxy.expired());
    environment.fastForwardBy(1);
    mail->mailComposeDelegate()->mailComposeControllerDidFinishWithResultError(
        *mail, MFMailComposeResult::Sent, nullptr);
    environment.fastForwardBy(1);
    EXPECT_FALSE(stage->root->presentedViewController());
    EXPECT_THAT(stage->heard, Contains("kAdModalViewControllerDidDismissFullScreen"));
    std::weak_ptr<MFMailComposeViewController> mailGone = mail;
    mail.reset();
    EXPECT_TRUE(mailProxy.expired());
    EXPECT_TRUE(mailGone.expired());

    // Without a "?" the whole text is the address; a message link's numbers are split.
    tap();
    opener->openSmsComposer(NSURL::URLWithString("sms:5551,5552?body=See%20you"));
    auto message = std::dynamic_pointer_cast<MFMessageComposeViewController>(
        stage->root->presentedViewController());
    ASSERT_TRUE(message);
    EXPECT_THAT(message->recipients(), ElementsAre("5551", "5552"));
    EXPECT_EQ(message->body(), "See you");
    environment.fastForwardBy(1);
    message->messageComposeDelegate()->messageComposeViewControllerDidFinishWithResult(
        *message, MessageComposeResult::Cancelled);
    environment.fastForwardBy(1);
    EXPECT_FALSE(stage->root->presentedViewController());
    EXPECT_FALSE(message->messageComposeDelegate());

    tap();
    opener->openEmailComposer(NSURL::URLWithString("mailto:solo@x.test"));
    mail = std::dynamic_pointer_cast<MFMailComposeViewController>(
        stage->root->presentedViewController());
    ASSERT_TRUE(mail);
    EXPECT_THAT(mail->toRecipients(), ElementsAre("solo@x.test"));
    EXPECT_EQ(mail->subject(), "");
    mail->mailComposeDelegate()->mailComposeControllerDidFinishWithResultError(
        *mail, MFMailComposeResult::Cancelled, nullptr);
    environment.fastForwardBy(1);
}

// While the ad's screen takes no touches (it is still coming up), a composer waits, and
// comes up on the first try after the screen takes them again.
TEST_F(OpenerTest, AComposerWaitsWhileTheAdsScreenTakesNoTouches) {
    auto screen = ZADViewController::init();
    screen->view()->setUserInteractionEnabled(false);
    opener->setViewController(screen);
    tap();
    opener->openSmsComposer(NSURL::URLWithString("sms:5551"));
    environment.fastForwardBy(1);
    EXPECT_FALSE(stage->root->presentedViewController());
    EXPECT_THAT(stage->heard, IsEmpty());
    screen->view()->setUserInteractionEnabled(true);
    environment.fastForwardBy(ZADOpenerComposerAction::kComposerRetrySeconds);
    auto message = std::dynamic_pointer_cast<MFMessageComposeViewController>(
        stage->root->presentedViewController());
    ASSERT_TRUE(message);
    EXPECT_THAT(stage->heard, Contains("click"));
    message->messageComposeDelegate()->messageComposeViewControllerDidFinishWithResult(
        *message, MessageComposeResult::Cancelled);
    environment.fastForwardBy(1);
}

// A composer that does not come up is let go of, with its delegate proxy, whatever kept
// it from coming up; a screen that never takes touches again is not waited for without end.
// The composer's action on its own: the opener lets none through that cannot come up.
TEST_F(OpenerTest, AComposerThatDoesNotComeUpIsLetGo) {
    auto screenWithoutTouches = ZADViewController::init();
    screenWithoutTouches->view()->setUserInteractionEnabled(false);
    // Whoever the composer's end would go to; the composer never ends here.
    struct NoEnd : MFMessageComposeViewControllerDelegate {
        void messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController&,
                                                             MessageComposeResult) override {}
    };
    const auto composerDelegate = std::make_shared<NoEnd>();
    std::shared_ptr<ZADOpenerContext> context;
    std::shared_ptr<ZADOpenerComposerAction> action;
    const struct {
        const char* name;
        std::function<void()> before;
        std::function<void()> after;
        bool logged;
    } cases[] = {
        {"the click is refused",
         [&] {
             context->setAutoClickProtection(
                 ZADAutoClickProtection::initWithDictionary({{"enable_protection", true}}));
         },
         nullptr, false},
        {"no screen to present from", [&] { context->setViewController({}); }, nullptr, false},
        {"the platform refuses",
         [&] {
             stage->root->view()->removeFromSuperview();
             context->setViewController(UIViewController::init());
         },
         nullptr, false},
        {"the action goes while it waits",
         [&] { context->setViewController(screenWithoutTouches); }, [&] { action.reset(); }, false},
        {"the ad's screen never takes touches again",
         [&] { context->setViewController(screenWithoutTouches); }, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stage = std::make_shared<ClickStage>();
        stage->listenToSlot(stage);
        stage->slot->setSlotDelegate(stage);
        context = std::make_shared<ZADOpenerContext>();
        context->setSlot(stage->slot->adViewEvents());
        context->setViewController(stage->root);
        context->setAdView(ZADSlotRendering::adView(*stage->slot->adViewEvents()));
        action = ZADOpenerComposerAction::initWithContext(context);
        c.before();
        auto composer = MFMessageComposeViewController::init();
        std::weak_ptr<ZADMessageComposeDelegateProxy> proxy =
            ZADMessageComposeDelegateProxy::associatedDelegateProxyForController(composer);
        proxy.lock()->setMessageComposeDelegate(composerDelegate);
        std::weak_ptr<MFMessageComposeViewController> composerGone = composer;
        CapturedLog log;
        action->presentComposerController(composer);
        composer.reset();
        if (c.after) {
            c.after();
        }
        environment.fastForwardBy(ZADOpenerComposerAction::kComposerRetrySeconds *
                                  (ZADOpenerComposerAction::kMaximumComposerRetries + 2));
        EXPECT_FALSE(stage->root->presentedViewController());
        EXPECT_EQ(std::count(stage->heard.begin(), stage->heard.end(), "click"), 0);
        EXPECT_TRUE(proxy.expired());
        EXPECT_TRUE(composerGone.expired());
        EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                                [](const std::string& line) {
                                    return line.find("composer is not shown") != std::string::npos;
                                }),
                  c.logged ? 1 : 0);
    }
}

// A purchase no one handles is dropped with the public line, which quotes nothing of the
// page's product identifier.
TEST_F(OpenerTest, APurchaseNobodyHandlesIsDroppedWithOnePublicLineQuotingNothingOfThePage) {
    CapturedLog log;
    opener->openInAppPurchaseQuantityReportingURLStringFormats(std::string(100000, 'g'), 1, {});
    environment.runUntilIdle();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(ZADSlotInAppPurchase::kNoDelegateMessage), std::string::npos);
    EXPECT_EQ(log.lines()[0].find("ggg"), std::string::npos);
}

// The opener's delegate hears where each acted-on click went: out of the app, or into a
// screen inside it.
TEST_F(OpenerTest, TheDelegateHearsWhetherAClickLeftOrOpenedInside) {
    class Delegate : public ZADOpenerDelegate {
    public:
        void didLeaveApplication() override { heard.push_back("left"); }
        void didOpenInApplication() override { heard.push_back("inside"); }
        std::vector<std::string> heard;
    };
    auto delegate = std::make_shared<Delegate>();
    opener->setDelegate(delegate);
    tap();
    opener->openApp(NSURL::URLWithString("https://land.test/out"));
    tap();
    opener->openBrowserToURLSupportedOrientations(NSURL::URLWithString("https://land.test/in"),
                                                  UIInterfaceOrientationMaskAll);
    environment.runUntilIdle();
    EXPECT_THAT(delegate->heard, ElementsAre("left", "inside"));
    takeDownScreenLeftUp(
        std::static_pointer_cast<ZADBrowserViewController>(stage->root->presentedViewController()),
        environment);
}

// The page's "open" calls as the opener takes them (mraid.open sends "browser"): the page
// hears of each refusal, and only an opening let through takes a place under the cap.
class PageOpenTest : public OpenerTest {
protected:
    void SetUp() override {
        OpenerTest::SetUp();
        stage->loadReadyAd(environment);
        opener->setAdView(ZADSlotRendering::adView(*stage->slot->adViewEvents()));
        stage->slot->ad()->setMRAIDEventHandler(recorder);
    }
    void open(const std::string& URL) {
        ask(URL);
        environment.runUntilIdle();
    }
    // The page's call, in this turn.
    void ask(const std::string& URL) { send({{"a", "browser"}, {"u", URL}}); }
    // A slot of its own, with a page of its own: the slot keeps what its ads opened.
    void freshSlot() {
        stage = std::make_shared<ClickStage>();
        opener = ZADOpener::init();
        handler = ZADOpenerZMSGHandler::initWithOpenerAppOpeningLimiter(opener, appOpeningLimiter);
        SetUp();
        environment.fastForwardBy(ZADAdViewDelegate::kAppOpeningPeriod);
    }
    // How many links the application has handed out so far.
    size_t handedOut() { return opened().size(); }
    // The browser the page opened, if one is up, goes.
    void takeDownBrowser() {
        if (auto browser = std::dynamic_pointer_cast<ZADBrowserViewController>(
                stage->root->presentedViewController())) {
            takeDownScreenLeftUp(browser, environment);
        }
    }
    void send(const ZADNotification::Parameters& parameters) {
        handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters("open", parameters), nullptr);
    }
    // As the home's mail and message settings say.
    static void writeComposeSettings(const std::string& home, const char* settings) {
        std::ofstream(fs::path(home) / "Library/Preferences/MessageUI.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" << settings
            << "</plist>";
    }
    // How many questions are before the user: an alert, a screen over the root's.
    size_t questionsUp() const {
        size_t up = shownAlert() ? 1 : 0;
        for (auto screen = stage->root->presentedViewController(); screen;
             screen = screen->presentedViewController()) {
            ++up;
        }
        return up;
    }
    // The user answers the question up: cancels it, or is done with it.
    void answer() {
        if (auto alert = shownAlert()) {
            alert->tapButtonWithTitle("Cancel");
        } else if (auto mail = std::dynamic_pointer_cast<MFMailComposeViewController>(
                       stage->root->presentedViewController())) {
            mail->mailComposeDelegate()->mailComposeControllerDidFinishWithResultError(
                *mail, MFMailComposeResult::Cancelled, nullptr);
        } else if (auto message = std::dynamic_pointer_cast<MFMessageComposeViewController>(
                       stage->root->presentedViewController())) {
            message->messageComposeDelegate()->messageComposeViewControllerDidFinishWithResult(
                *message, MessageComposeResult::Cancelled);
        } else if (auto sheet = std::dynamic_pointer_cast<SKStoreProductViewController>(
                       stage->root->presentedViewController())) {
            sheet->finish();
        }
        environment.fastForwardBy(1);
    }

    std::shared_ptr<MRAIDErrorRecorder> recorder = std::make_shared<MRAIDErrorRecorder>();
    std::shared_ptr<ZADRateLimiter> appOpeningLimiter = makeAppOpeningLimiter();
    std::shared_ptr<ZADOpenerZMSGHandler> handler =
        ZADOpenerZMSGHandler::initWithOpenerAppOpeningLimiter(opener, appOpeningLimiter);
};

// With auto-click protection off too, a page cannot ask the user anything without a tap:
// each question comes from a tap on the ad since the last one (with protection on, one tap
// lets one through, not a stream), and never over another.
TEST_F(PageOpenTest, AQuestionComesOnlyFromATapSinceTheLastOneAndNeverOverAnother) {
    serveEveryItem();
    for (bool protection : {false, true}) {
        for (const char* link :
             {"tel:5551234", "mailto:a@x.test", "sms:5551", "itms-apps://apps.test/app/id42"}) {
            SCOPED_TRACE(std::string(link) + (protection ? " protection on" : " protection off"));
            freshSlot();
            opener->setAutoClickProtection(
                ZADAutoClickProtection::initWithDictionary({{"enable_protection", protection}}));
            recorder->errors.clear();

            open(link);
            EXPECT_EQ(questionsUp(), 0u) << "no tap yet";
            tap();
            open(link);
            EXPECT_EQ(questionsUp(), 1u) << "the tap's question";
            open(link);
            EXPECT_EQ(questionsUp(), 1u) << "a second without a tap";
            tap();
            open(link);
            EXPECT_EQ(questionsUp(), 1u) << "a tapped one over the first";
            answer();
            EXPECT_EQ(questionsUp(), 0u);
            // The tap made while the first was up came after it: it lets one more through.
            open(link);
            EXPECT_EQ(questionsUp(), 1u) << "after the answer";
            answer();
            open(link);
            EXPECT_EQ(questionsUp(), 0u) << "once more without a tap";
            EXPECT_EQ(recorder->errors.size(), 4u) << ::testing::PrintToString(recorder->errors);
            EXPECT_THAT(opened(), IsEmpty());
            EXPECT_EQ(std::count(stage->heard.begin(), stage->heard.end(), "click"),
                      std::string(link).starts_with("tel") ? 0 : 2);
        }
    }
}

// Two ads on one screen: one tapped earlier that opened nothing puts nothing over what the
// other opened for its own tap, and opens again once that has gone.
TEST_F(PageOpenTest, NoAdOpensOverAnotherAdsScreen) {
    serveEveryItem();
    for (const char* link : {"https://land.test/q", "mailto:a@x.test", "tel:5551234",
                             "itms-apps://apps.test/app/id42"}) {
        SCOPED_TRACE(link);
        freshSlot();
        tap();
        const auto first = stage;
        const auto firstHandler = handler;
        freshSlot();
        opener->setViewController(first->root);
        tap();
        open("https://land.test/p");
        const auto screensUp = [&] {
            size_t up = shownAlert() ? 1 : 0;
            for (auto screen = first->root->presentedViewController(); screen;
                 screen = screen->presentedViewController()) {
                ++up;
            }
            return up;
        };
        ASSERT_EQ(screensUp(), 1u);
        recorder->errors.clear();
        const size_t before = handedOut();
        firstHandler->handleNotificationAdView(
            ZADNotification::initWithNameParameters("open", {{"a", "browser"}, {"u", link}}),
            nullptr);
        environment.runUntilIdle();
        EXPECT_EQ(screensUp(), 1u);
        EXPECT_EQ(handedOut(), before);
        EXPECT_EQ(recorder->errors.size(), 1u);
        takeDownScreenLeftUp(std::dynamic_pointer_cast<ZADBrowserViewController>(
                                 first->root->presentedViewController()),
                             environment);
        EXPECT_EQ(screensUp(), 0u);
    }
}

// Whatever the page asks to open, with auto-click protection off (the inventory's default)
// as on: untouched, nothing opens (no browser, nothing handed out of the app) and each call
// hears why; a tap lets one opening through, not a stream, and none over another.
TEST_F(PageOpenTest, AnUntouchedPageOpensNothingAndATapOpensOneWhateverItAsks) {
    for (bool protection : {false, true}) {
        for (const char* link : {"https://land.test/p", "itms-apps://app?id=1187402671"}) {
            SCOPED_TRACE(std::string(link) + (protection ? " protection on" : " protection off"));
            freshSlot();
            opener->setAutoClickProtection(
                ZADAutoClickProtection::initWithDictionary({{"enable_protection", protection}}));
            recorder->errors.clear();
            const size_t before = handedOut();
            for (int i = 0; i < 3; ++i) {
                open(link);
            }
            EXPECT_EQ(questionsUp(), 0u);
            EXPECT_EQ(handedOut(), before);
            EXPECT_EQ(recorder->errors.size(), 3u);
            EXPECT_THAT(stage->heard, IsEmpty());
            tap();
            for (int i = 0; i < 3; ++i) {
                open(link);
            }
            EXPECT_EQ(questionsUp() + handedOut() - before, 1u);
            EXPECT_EQ(recorder->errors.size(), 5u);
            EXPECT_EQ(std::count(stage->heard.begin(), stage->heard.end(), "click"), 1);
            takeDownBrowser();
        }
    }
}

// The page's navigations are roads to the same openings: a link the page follows or that a
// script navigates to opens nothing untouched, and one thing for a tap however often the
// page navigates after it (a rich-media ad's web link opens the in-app browser, another
// ad's leaves the app as its click).
TEST_F(PageOpenTest, APageNavigatingToALinkOpensNothingUntouchedAndOneThingForATap) {
    const auto followed = UIWebViewNavigationType::LinkClicked;
    const auto scripted = UIWebViewNavigationType::Other;
    const struct {
        const char* link;
        UIWebViewNavigationType type;
        bool richMedia;
    } cases[] = {
        {"itms-apps://app?id=1187402671", followed, true},
        {"itms-apps://app?id=1187402671", scripted, true},
        {"https://land.test/p", followed, true},
        {"https://land.test/p", followed, false},
        {"tel:5551234", scripted, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.link) + (c.type == followed ? " followed" : " scripted") +
                     (c.richMedia ? " rich media" : ""));
        freshSlot();
        if (!c.richMedia) {
            stage->slot->ad()->setMRAIDEventHandler({});
        }
        ZADSlotRendering::adView(*stage->slot->adViewEvents())->setViewController(stage->root);
        const size_t before = handedOut();
        for (int i = 0; i < 3; ++i) {
            stage->adPage->navigate(c.link, c.type);
        }
        EXPECT_EQ(handedOut(), before);
        EXPECT_EQ(questionsUp(), 0u);
        tap();
        for (int i = 0; i < 3; ++i) {
            stage->adPage->navigate(c.link, c.type);
        }
        EXPECT_EQ(handedOut() - before + questionsUp(), 1u);
        takeDownBrowser();
        answer();
    }
}

// A call the user confirmed is not kept as allowed: the page's untouched repeats are refused
// and heard, and a tapped one is asked again. A call with no number is refused before the
// user is asked anything, and spends no tap.
TEST_F(PageOpenTest, ACallIsConfirmedEachTimeAndOneWithoutANumberIsRefused) {
    const size_t before = handedOut();
    tap();
    open("tel:5551234");
    ASSERT_TRUE(shownAlert());
    ASSERT_TRUE(shownAlert()->tapButtonWithTitle("Call"));
    EXPECT_EQ(handedOut(), before + 1);
    recorder->errors.clear();
    for (int i = 0; i < 3; ++i) {
        open("tel:5551234");
    }
    EXPECT_FALSE(shownAlert());
    EXPECT_EQ(handedOut(), before + 1);
    EXPECT_EQ(recorder->errors.size(), 3u);
    tap();
    open("tel:5551234");
    ASSERT_TRUE(shownAlert()) << "asked again";
    answer();

    recorder->errors.clear();
    tap();
    for (const char* link : {"tel:", "TEL:", "tel://", "facetime:"}) {
        SCOPED_TRACE(link);
        open(link);
        EXPECT_FALSE(shownAlert());
    }
    EXPECT_EQ(recorder->errors.size(), 4u);
    EXPECT_EQ(handedOut(), before + 1);
    open("tel:5551234");
    EXPECT_TRUE(shownAlert()) << "the tap is still there";
}

// A deeplink+ link its own cap refuses is refused whole: it takes no place under the cap of
// openings, which the user's next tap still finds room under.
TEST_F(PageOpenTest, ADeeplinkPlusLinkItsCapRefusesTakesNoPlaceUnderTheOpeningsCap) {
    const std::string link =
        "deeplink+://navigate?primaryUrl=shop%3A%2F%2Fitem&fallbackUrl=https%3A%2F%2Fland.test";
    const size_t before = handedOut();
    const size_t cap = ZADOpenerDeeplinkPlusAction::kMaximumDeeplinkPlusLinksPerPeriod;
    const size_t openings = ZADAdViewDelegate::kMaximumAppOpeningsPerPeriod;
    ASSERT_LE(cap * 2, openings);
    for (size_t i = 0; i < cap * 2; ++i) {
        tap();
        open(link);
    }
    EXPECT_EQ(handedOut(), before + cap);
    EXPECT_EQ(recorder->errors.size(), cap);
    // The openings' cap has room for as many more as were let through.
    for (size_t i = 0; i < openings - cap; ++i) {
        tap();
        open("itms-apps://app?id=" + std::to_string(i));
    }
    EXPECT_EQ(handedOut(), before + openings);
    EXPECT_EQ(recorder->errors.size(), cap);
}

// Opens refused for want of a tap do not use up the cap: the user's tap still opens.
TEST_F(PageOpenTest, RefusedOpensTakeNoPlaceUnderTheCap) {
    const size_t cap = ZADAdViewDelegate::kMaximumAppOpeningsPerPeriod;
    for (bool protection : {true, false}) {
        SCOPED_TRACE(protection ? "protection on" : "protection off");
        opener->setAutoClickProtection(
            ZADAutoClickProtection::initWithDictionary({{"enable_protection", protection}}));
        environment.fastForwardBy(ZADAdViewDelegate::kAppOpeningPeriod);
        recorder->errors.clear();
        for (size_t i = 0; i < cap * 2; ++i) {
            open("tel:5551234");
        }
        EXPECT_EQ(questionsUp(), 0u);
        EXPECT_EQ(recorder->errors.size(), cap * 2);
        tap();
        open("tel:5551234");
        EXPECT_EQ(questionsUp(), 1u);
        answer();
    }
    // What the cap refuses is heard too.
    environment.fastForwardBy(ZADAdViewDelegate::kAppOpeningPeriod);
    recorder->errors.clear();
    for (size_t i = 0; i < cap * 2; ++i) {
        tap();
        open("https://land.test/p");
        if (auto browser = std::dynamic_pointer_cast<ZADBrowserViewController>(
                stage->root->presentedViewController())) {
            browser->relinquishScreenWithCompletion(nullptr);
            environment.runUntilIdle();
        }
    }
    EXPECT_THAT(
        recorder->errors,
        std::vector<std::string>(cap, std::string("open: ") + ZADOpener::kTooManyOpeningsMessage));
}

// A link no application here opens (a script, a file, inline data), one that does not parse
// and a deeplink+ link that names no app open nothing, and the page waiting on its call
// hears so.
TEST_F(PageOpenTest, ALinkThatOpensNothingIsHeardAsAnError) {
    for (const char* link :
         {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,hi", "nosuchapp://x",
          "not a link", "deeplink+://other?primaryUrl=a%3A%2F%2Fb",
          "deeplink+://navigate?fallbackUrl=c%3A%2F%2Fd"}) {
        SCOPED_TRACE(link);
        recorder->errors.clear();
        tap();
        open(link);
        EXPECT_EQ(recorder->errors.size(), 1u);
        EXPECT_EQ(questionsUp(), 0u);
    }
    EXPECT_THAT(opened(), IsEmpty());
    EXPECT_THAT(stage->heard, IsEmpty());

    // A page asking for them without end hears each refusal, and the log has a few lines.
    environment.fastForwardBy(ZADOpenerAppAction::kCannotOpenLinesPeriod);
    CapturedLog log;
    recorder->errors.clear();
    const size_t flood = ZADAdViewDelegate::kMaximumAppOpeningsPerPeriod * 4;
    for (size_t i = 0; i < flood; ++i) {
        open("javascript:" + std::to_string(i));
    }
    EXPECT_EQ(recorder->errors.size(), flood);
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& line) {
                                return line.find("no application here opens \"") !=
                                       std::string::npos;
                            }),
              static_cast<long>(ZADOpenerAppAction::kMaximumCannotOpenLinesPerPeriod));
}

// A composer that cannot come up (no mail or message service, no screen to present from) is
// refused before it is let through: the page hears why, and the user's tap is still there
// for the next question.
TEST_F(PageOpenTest, AComposerThatCannotComeUpIsHeardAndSpendsNoTap) {
    TestHome home;
    const struct {
        const char* settings;
        const char* link;
        bool screen;
    } cases[] = {
        {"<dict><key>canSendMail</key><false/></dict>", "mailto:a@x.test", true},
        {"<dict><key>canSendText</key><false/></dict>", "sms:5551", true},
        {"<dict/>", "mailto:a@x.test", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.link) + " " + c.settings);
        writeComposeSettings(home.path(), c.settings);
        opener->setViewController(c.screen ? stage->root : nullptr);
        recorder->errors.clear();
        environment.fastForwardBy(ZADAdViewDelegate::kAppOpeningPeriod);
        tap();
        open(c.link);
        EXPECT_EQ(questionsUp(), 0u);
        EXPECT_EQ(recorder->errors.size(), 1u);
        opener->setViewController(stage->root);
        open("tel:5551234");
        EXPECT_EQ(questionsUp(), 1u) << "the tap's question";
        answer();
    }
    EXPECT_THAT(stage->heard, IsEmpty());
}

// A question let through but not yet up (a store sheet waiting for its product, a composer
// waiting for the ad's screen to take touches, a calendar event's editor waiting for the
// calendar's permission) holds off another as one on screen does; one given up on (its
// product not found, a screen that never takes touches) leaves the way open.
TEST_F(PageOpenTest, AQuestionOnItsWayHoldsOffAnotherUntilItShowsOrIsGivenUp) {
    TestHome home;
    serveEveryItem();
    const auto screen = ZADViewController::init();
    const auto store = [&](const char* product) {
        send({{"a", "in_app_store"}, {"product_id", product}});
    };
    const auto composerWaiting = [&] {
        screen->view()->setUserInteractionEnabled(false);
        opener->setViewController(screen);
        ask("sms:5551");
    };
    const struct {
        const char* name;
        std::function<void()> question;
        bool givenUp;
    } cases[] = {
        {"a store sheet waiting for its product", [&] { store("42"); }, false},
        {"a composer waiting for the ad's screen", composerWaiting, false},
        {"a calendar event waiting for permission",
         [&] {
             opener->openCalendarWithDictionary({{"description", "Launch"}});
         },
         false},
        {"a store sheet whose product is not found", [&] { store("forty-two"); }, true},
        {"a composer whose screen never takes touches", composerWaiting, true},
    };
    // Long enough for a load, a permission and every try of a composer.
    const auto settle = [&] {
        environment.fastForwardBy(ZADOpenerComposerAction::kComposerRetrySeconds *
                                  (ZADOpenerComposerAction::kMaximumComposerRetries + 2));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshSlot();
        tap();
        c.question();
        if (c.givenUp) {
            settle();
        }
        tap();
        ask("tel:5551234");
        screen->view()->setUserInteractionEnabled(true);
        opener->setViewController(stage->root);
        settle();
        EXPECT_EQ(questionsUp(), 1u);
        EXPECT_EQ(shownAlert() != nullptr, c.givenUp);
    }
}

// A deeplink+ link's tracking is pinged only once the opener lets the link through: a call
// refused for want of a tap pings nothing (no click was made), a tapped one pings as it opens.
TEST_F(PageOpenTest, ADeeplinkPlusLinkIsPingedOnlyWhenItOpens) {
    TrackingHitServer server;
    ASSERT_TRUE(server.start());
    opener->setAutoClickProtection(
        ZADAutoClickProtection::initWithDictionary({{"enable_protection", true}}));
    const std::string link = "deeplink+://navigate?primaryUrl=shop%3A%2F%2Fitem&fallbackUrl="
                             "https%3A%2F%2Fland.test%2Fitem&fallbackTrackingUrl=" +
                             server.url("/f1");
    open(link);
    EXPECT_THAT(opened(), IsEmpty());
    EXPECT_EQ(recorder->errors.size(), 1u);
    EXPECT_THAT(server.hits(), IsEmpty()) << "an untapped ad's open";
    tap();
    open(link);
    EXPECT_THAT(opened(), ElementsAre("https://land.test/item"));
    EXPECT_EQ(server.hits(), (std::map<std::string, int>{{"f1", 1}}));
}

// A banner expands into a screen of its own: its ad view moves there and a picture of it
// stays in its place; when the screen goes the ad view comes back as it was. The page
// hears each step.
class ExpandTest : public OpenerTest {
protected:
    void SetUp() override {
        OpenerTest::SetUp();
        stage->showBanner(banner, place, environment);
    }
    // The screen the banner expanded into, if any.
    std::shared_ptr<ZADExpandedAdAppViewController> expandedScreen() const {
        return std::dynamic_pointer_cast<ZADExpandedAdAppViewController>(
            stage->root->presentedViewController());
    }
    // Once the screen has the ad view, the page's calls reach the screen's own opener.
    std::shared_ptr<ZADOpener> openerOfScreen(ZADExpandedAdAppViewController& screen) const {
        auto screensOpener = screen.adViewDelegate()->opener();
        screensOpener->setViewController(banner->viewController());
        screensOpener->setAdView(banner);
        return screensOpener;
    }

    std::shared_ptr<UIView> place = UIView::initWithFrame(stage->window->bounds());
    std::shared_ptr<ZADAdView> banner = ZADSlotRendering::adView(*stage->slot->adViewEvents());
};

TEST_F(ExpandTest, TheBannersAdViewExpandsAndComesBackWhereItWas) {
    const auto delegate = banner->delegate();
    ASSERT_TRUE(delegate);
    auto expanded = stage->expand(*opener, environment);
    ASSERT_TRUE(expanded);
    EXPECT_NE(banner->delegate(), delegate);
    EXPECT_TRUE(banner->isDescendantOfView(expanded->view().get()));
    EXPECT_EQ(banner->viewController(), expanded);
    ASSERT_TRUE(expanded->renderedBanner());
    EXPECT_EQ(expanded->renderedBanner()->superview(), place);
    EXPECT_EQ(expanded->renderedBanner()->frame(), CGRectMake(20, 600, 320, 50));
    EXPECT_TRUE(expanded->isLoaded());
    EXPECT_THAT(stage->heard, Contains("click"));

    expanded->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);
    EXPECT_EQ(banner->superview(), place);
    EXPECT_EQ(banner->frame(), CGRectMake(20, 600, 320, 50));
    EXPECT_EQ(banner->viewController(), stage->root);
    EXPECT_EQ(banner->delegate(), delegate);
    std::weak_ptr<UIImageView> picture = expanded->renderedBanner();
    expanded.reset();
    EXPECT_TRUE(picture.expired()) << "the picture leaves the banner's place with its screen";
    EXPECT_THAT(events(*stage->adPage), ElementsAre("expanding", "onStateChanged expanded",
                                                    "collapsed", "onStateChanged default"));
}

TEST_F(ExpandTest, AnAdViewThatMovedOnIsNotTakenBackButTheScreenStillGoes) {
    auto expanded = stage->expand(*opener, environment);
    ASSERT_TRUE(expanded);
    auto elsewhere = UIViewController::init();
    banner->setViewController(elsewhere);
    expanded->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);
    EXPECT_FALSE(stage->root->presentedViewController());
    EXPECT_NE(banner->superview(), place);
    EXPECT_EQ(banner->viewController(), elsewhere);
}

// The banner loaded the page before the screen existed; a link in the expanded ad that
// opened another app still leaves it up the first time the user comes back.
TEST_F(ExpandTest, AnExpandedAdThatSentTheUserToAnotherAppIsStillUpWhenTheyComeBack) {
    auto expanded = stage->expand(*opener, environment);
    ASSERT_TRUE(expanded);
    expanded->adViewDelegate()->opener()->setDidOpenAnotherApplication(true);
    EXPECT_TRUE(stage->stillUpAfterComingBack(environment, expanded));
    EXPECT_FALSE(stage->stillUpAfterComingBack(environment, expanded));
}

// A creative that expands twice gets one screen: the second call, whether made before the
// first screen has taken the ad view (both in one turn) or after, is refused and the page
// hears why, and so is a resize in the turn of the expand. Its one close then brings the banner
// back into its place with nothing left over the application.
TEST_F(ExpandTest, ASecondExpandWhileTheFirstIsUnderWayIsRefusedAndOneCloseEndsIt) {
    stage->loadReadyAd(environment);
    stage->showBanner(banner, place, environment);
    stage->adPage->scripts.clear();
    auto recorder = std::make_shared<MRAIDErrorRecorder>();
    ASSERT_TRUE(stage->slot->ad());
    stage->slot->ad()->setMRAIDEventHandler(recorder);
    opener->expandToWebAppWithSupportedOrientationsUsingCustomClose(UIInterfaceOrientationMaskAll,
                                                                    false);
    opener->expandToWebAppWithSupportedOrientationsUsingCustomClose(UIInterfaceOrientationMaskAll,
                                                                    false);
    opener->openWebAppWithResizeProperties(resizeAbove());
    environment.fastForwardBy(1);
    auto expanded = expandedScreen();
    ASSERT_TRUE(expanded);
    const auto screensOpener = openerOfScreen(*expanded);
    screensOpener->expandToWebAppWithSupportedOrientationsUsingCustomClose(
        UIInterfaceOrientationMaskAll, false);
    environment.fastForwardBy(1);
    EXPECT_FALSE(expanded->presentedViewController()) << "a second screen over the first";
    const std::string refused =
        std::string("expand: ") + ZADOpenerWebAppAction::kAlreadyFullScreenMessage;
    EXPECT_THAT(recorder->errors,
                ElementsAre(refused, "resize: An expanded ad does not resize.", refused));

    std::static_pointer_cast<ZADViewController>(banner->viewController())
        ->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);
    EXPECT_FALSE(stage->root->presentedViewController());
    EXPECT_EQ(banner->superview(), place);
    EXPECT_EQ(banner->viewController(), stage->root);
    EXPECT_EQ(stage->window->subviews().size(), 1u) << "a screen left over the application";
    EXPECT_THAT(events(*stage->adPage), ElementsAre("expanding", "onStateChanged expanded",
                                                    "collapsed", "onStateChanged default"));
}

// An expand refused while the ad is expanded takes no place under the expand cap, whichever
// opener the page's call reaches (the banner's in the turn of its expand, the screen's
// after): a creative that asks again and again while it is up still expands once it is back.
TEST_F(ExpandTest, RefusedExpandsTakeNoPlaceUnderTheCap) {
    stage->loadReadyAd(environment);
    stage->showBanner(banner, place, environment);
    auto recorder = std::make_shared<MRAIDErrorRecorder>();
    ASSERT_TRUE(stage->slot->ad());
    stage->slot->ad()->setMRAIDEventHandler(recorder);
    const auto expand = [](ZADOpenerZMSGHandler& calls) {
        calls.handleNotificationAdView(
            ZADNotification::initWithNameParameters("open", {{"a", "expand"}}), nullptr);
    };
    const size_t cap = ZADOpenerZMSGHandler::kMaximumExpandsPerPeriod;
    auto bannerCalls =
        ZADOpenerZMSGHandler::initWithOpenerAppOpeningLimiter(opener, makeAppOpeningLimiter());
    for (size_t i = 0; i <= cap; ++i) {
        expand(*bannerCalls);
    }
    environment.fastForwardBy(1);
    auto expanded = expandedScreen();
    ASSERT_TRUE(expanded);
    auto screenCalls = ZADOpenerZMSGHandler::initWithOpenerAppOpeningLimiter(
        openerOfScreen(*expanded), makeAppOpeningLimiter());
    for (size_t i = 0; i <= cap; ++i) {
        expand(*screenCalls);
    }
    environment.runUntilIdle();
    EXPECT_FALSE(expanded->presentedViewController());
    EXPECT_THAT(recorder->errors,
                std::vector<std::string>(2 * cap + 1,
                                         std::string("expand: ") +
                                             ZADOpenerWebAppAction::kAlreadyFullScreenMessage));

    expanded->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);
    ASSERT_EQ(banner->superview(), place);
    expand(*bannerCalls);
    environment.fastForwardBy(1);
    expanded = expandedScreen();
    ASSERT_TRUE(expanded) << "the cap spent on refusals";
    expanded->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);
}

// A banner expanded, resized or closed back is on screen throughout: its creative hears no
// "hidden" and the states its measure sends never say it is unseen.
// The app's banner view in a screen that lays it out again as the screen comes back into the
// window: it leaves the window and enters it again at once.
class RelaidBannerHost : public BannerHost {
    NS_OBJECT(RelaidBannerHost)
public:
    using BannerHost::BannerHost;
    void didMoveToWindow() override {
        BannerHost::didMoveToWindow();
        if (window() && std::exchange(laysOutAgainOnReturn, false)) {
            const auto in = superview();
            removeFromSuperview();
            in->addSubview(self<UIView>());
        }
    }
    bool laysOutAgainOnReturn = false;
};

class SeenExpandTest : public ExpandTest {
protected:
    // A seen MRAID banner whose measure reports to its page, in the app's banner view.
    void showSeenBanner() {
        stage->loadReadyAd(environment);
        stage->showBanner(banner, place, environment);
        host->setFrame(place->bounds());
        place->addSubview(host);
        host->addSubview(banner);
        UIApplication::sharedApplication()->enterBackground();
        UIApplication::sharedApplication()->enterForeground();
        stage->slot->adViewEvents()->didMakeAdImpression();
        ASSERT_TRUE(stage->slot->activeView()->activeViewMonitoringStarted());
        stage->slot->MRAIDBridge()->MRAIDAdDidLoad();
        stage->slot->activeView()->activeViewVisibilityChanged(true);
        environment.fastForwardBy(1);
        ASSERT_TRUE(std::any_of(stage->adPage->scripts.begin(), stage->adPage->scripts.end(),
                                [](const std::string& script) {
                                    return script.find("\"isVisible\": \"1\"") != std::string::npos;
                                }))
            << "the measure reports to the page";
        ASSERT_THAT(told(), IsEmpty());
    }
    // What the page was told since the last call that says the ad is not seen.
    std::vector<std::string> told() {
        std::vector<std::string> visibility;
        for (const auto& script : stage->adPage->scripts) {
            for (const char* said : {"\"visible\":\"0\"", "\"isVisible\": \"0\""}) {
                if (script.find(said) != std::string::npos) {
                    visibility.push_back(said);
                }
            }
        }
        stage->adPage->scripts.clear();
        return visibility;
    }
    std::shared_ptr<RelaidBannerHost> host = std::make_shared<RelaidBannerHost>(stage->slot);

    // The banner resized above its place; its screen.
    std::shared_ptr<ZADViewController> resize() {
        opener->openWebAppWithResizeProperties(resizeAbove());
        environment.fastForwardBy(1);
        return std::dynamic_pointer_cast<ZADViewController>(banner->viewController());
    }
};

TEST_F(SeenExpandTest, AnAdOnScreenThroughItsExpandResizeAndCloseStaysSeen) {
    showSeenBanner();

    auto expanded = stage->expand(*opener, environment);
    ASSERT_TRUE(expanded);
    EXPECT_THAT(told(), IsEmpty()) << "as it expands";
    expanded->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);
    ASSERT_EQ(banner->superview(), host);
    EXPECT_THAT(told(), IsEmpty()) << "as it closes";

    auto resized = resize();
    ASSERT_NE(resized, nullptr);
    EXPECT_THAT(told(), IsEmpty()) << "as it resizes";
    resized->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);
    ASSERT_EQ(banner->superview(), host);
    EXPECT_THAT(told(), IsEmpty()) << "as it closes its resize";
}

// A resized banner that expands is on screen throughout too, however its screens go: the
// expanded one closed (taking the resize with it), or the resize's close first.
TEST_F(SeenExpandTest, AnAdExpandedFromItsResizeStaysSeenUntilItIsBackInItsPlace) {
    showSeenBanner();
    for (const bool resizeClosesFirst : {false, true}) {
        SCOPED_TRACE(resizeClosesFirst ? "the resize closes first" : "the expanded ad closes");
        auto resized = resize();
        ASSERT_NE(resized, nullptr);
        opener->setViewController(resized);
        opener->expandToWebAppWithSupportedOrientationsUsingCustomClose(
            UIInterfaceOrientationMaskAll, false);
        environment.fastForwardBy(1);
        auto expanded =
            std::dynamic_pointer_cast<ZADExpandedAdAppViewController>(banner->viewController());
        ASSERT_NE(expanded, nullptr);
        EXPECT_THAT(told(), IsEmpty()) << "as it expands";
        host->laysOutAgainOnReturn = true;
        if (resizeClosesFirst) {
            resized->relinquishScreenWithCompletion(nullptr);
            environment.fastForwardBy(1);
        }
        expanded->relinquishScreenWithCompletion(nullptr);
        environment.fastForwardBy(1);
        ASSERT_EQ(banner->superview(), host);
        EXPECT_FALSE(stage->root->presentedViewController());
        EXPECT_THAT(told(), IsEmpty()) << "as it closes";
        opener->setViewController(stage->root);
    }
}

// An ad on a full-screen screen of its own does not expand.
TEST_F(ExpandTest, AnAdOnAFullScreenScreenDoesNotExpand) {
    auto screen = ZADViewController::init();
    opener->setViewController(screen);
    opener->expandToWebAppWithSupportedOrientationsUsingCustomClose(UIInterfaceOrientationMaskAll,
                                                                    false);
    environment.fastForwardBy(1);
    EXPECT_FALSE(stage->root->presentedViewController());
    EXPECT_EQ(banner->superview(), place);
    EXPECT_THAT(stage->heard, IsEmpty());
}

} // namespace
