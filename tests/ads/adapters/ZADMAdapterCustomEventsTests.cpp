// The custom events adapter: the server names a class, and only a registered class whose
// class methods adopt the custom-event interface the request needs is made and asked; any
// other fails the attempt (domain "ad_mediation", code 1, the reason logged where it says)
// with nothing made. The custom event gets the server's parameter and label and the
// application's extras of its own label; each of its reports reaches the connector as its
// call; a native ad reaches only a native connector. End to end, a banner whose answer is
// the ad server's custom-event unit passes over a class the application never registered
// and fills through the registered one.
#include "ads/adapters/ZADMAdapterCustomEvents.h"
#include "ads/adapters/public/ZADCustomEventExtras.h"
#include "ads/adapters/public/ZADCustomEventNativeAd.h"
#include "ads/adapters/public/ZADCustomEventRequest.h"
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADMediationAdLoaderConfiguration.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZADBannerViewDelegate.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMAdNetworkConnectorNativeAd.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/adapters/RecordingConnector.h"
#include "tests/support/ads/adapters/TestCustomEvent.h"
#include "tests/support/ads/mediation/PingLog.h"
#include "tests/support/ads/render/ScriptedCorePage.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

// Names of the test classes, as the server would send them in class_name.
constexpr const char* kNativeEvent = "TestCustomNativeEvent";
constexpr const char* kNotACustomEvent = "TestNotACustomEvent";
constexpr const char* kPretendingEvent = "TestPretendingCustomEvent";

// The application's custom native ad event; its network records clicks itself.
class TestCustomNativeEvent : public NSObject, public ZADCustomEventNativeAd {
    NS_OBJECT(TestCustomNativeEvent)
public:
    void requestNativeAdWithParameterRequestAdTypesOptionsRootViewController(
        const std::optional<std::string>& parameter, const std::shared_ptr<ZADCustomEventRequest>&,
        const std::vector<std::string>& adTypes,
        const std::vector<std::shared_ptr<NSObject>>& options,
        const std::shared_ptr<UIViewController>&) override {
        asked = parameter.value_or("-") + ":";
        for (const auto& type : adTypes) {
            asked += " " + type;
        }
        asked += " with " + std::to_string(options.size()) + " options";
    }
    // Clicks are the network's own and impressions are not; the adapter reports these two only
    // once the event exists.
    bool handlesUserClicks() const override { return true; }
    bool handlesUserImpressions() const override { return false; }

    std::string asked;
};

// Class methods of the native event, registered with it, saying its instances answer the native
// request.
class NativeEventClassMethods : public NSObject, public ZADCustomEventNativeAd::ClassMethods {};
// Says its instances are custom banners; they are not.
class PretendingClassMethods : public NSObject, public ZADCustomEventBanner::ClassMethods {};

// Instances of the classes that must never be made.
int& forbiddenInstances() {
    static int count = 0;
    return count;
}

// TestNotACustomEvent has no class methods and its factory counts each instance.
// TestPretendingCustomEvent claims the banner interface through its class methods but makes a
// plain NSObject.
void registerTestClasses() {
    auto& registry = ClassRegistry::shared();
    registry.add<TestCustomNativeEvent, NSObject>(
        {}, std::make_shared<const NativeEventClassMethods>());
    const auto forbidden = [] {
        ++forbiddenInstances();
        return std::make_shared<NSObject>();
    };
    registry.registerClass(Class{kNotACustomEvent, "NSObject", forbidden, {}, nullptr});
    const auto plainObject = [] { return std::make_shared<NSObject>(); };
    registry.registerClass(Class{kPretendingEvent,
                                 "NSObject",
                                 plainObject,
                                 {},
                                 std::make_shared<const PretendingClassMethods>()});
}

using PlainConnector = RecordingConnector<ZADMAdNetworkConnector>;
using NativeConnector = RecordingConnector<ZADMAdNetworkConnectorNativeAd>;

// A recording connector of the custom events entry with the network's credentials (a JSON
// object, or nothing), its adapter made.
template <class Connector>
std::shared_ptr<Connector> customEventsConnector(const std::string& data) {
    auto entry = ZADJSONAdditions::zad_decodedJSONObject(
        R"({"id": "n1", "adapters": ["ZADMAdapterCustomEvents"])" +
        (data.empty() ? "" : R"(, "data": )" + data) + "}");
    // value() throws and dictionary() is dereferenced, so malformed JSON or a non-object fails
    // loudly here.
    return Connector::initWithEntry(*entry.value().dictionary());
}

// Null when the connector's adapter is of any other class, which the callers check.
std::shared_ptr<ZADMAdapterCustomEvents> customEventsOf(const ZADMAdNetworkConnector& connector) {
    return std::dynamic_pointer_cast<ZADMAdapterCustomEvents>(connector.adapter());
}

enum class Ask { Banner, Interstitial, Native };

class CustomEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestClasses();
        TestCustomEvent::made().clear();
        forbiddenInstances() = 0;
    }
    void TearDown() override { TestCustomEvent::made().clear(); }

    // A connector of the kind the request needs, its adapter asked.
    template <class Connector>
    std::shared_ptr<Connector> ask(Ask what, const std::string& data,
                                   std::shared_ptr<ZADAdNetworkExtras> extras = nullptr) {
        auto connector = customEventsConnector<Connector>(data);
        connector->extras = std::move(extras);
        // EXPECT rather than ASSERT, since ASSERT can only be used in functions returning void and
        // this one returns the connector.
        EXPECT_TRUE(customEventsOf(*connector))
            << "the entry's adapter is the custom events adapter";
        switch (what) {
        case Ask::Banner:
            connector->adapter()->getBannerWithSize(kZADAdSizeBanner);
            break;
        case Ask::Interstitial:
            connector->adapter()->getInterstitial();
            break;
        case Ask::Native:
            // A native ask always uses ad type "2" and no options here.
            connector->adapter()->getNativeAdWithAdTypesOptions({"2"}, {});
            break;
        }
        environment.runUntilIdle();
        return connector;
    }

    TaskEnvironment environment;
};

// Extras reach the custom event only through ZADCustomEventExtras under the label string the
// credentials give. A numeric label, another key, the engine's own extras or no extras all leave
// additionalParameters empty.
TEST_F(CustomEventsTest, TheCustomEventGetsItsParameterLabelAndOnlyItsOwnLabelsExtras) {
    auto custom = ZADCustomEventExtras::init();
    custom->setExtrasForLabel({{"colour", PlistValue("teal")}}, "a");
    custom->setExtrasForLabel({{"colour", PlistValue("plum")}}, "b");
    auto own = ZADExtras::init();
    own->setAdditionalParameters(PlistValue::Dictionary{{"colour", PlistValue("teal")}});
    struct Case {
        std::string credentials;
        std::shared_ptr<ZADAdNetworkExtras> extras;
        std::optional<std::string> colour;
    };
    const Case cases[] = {
        {R"("label": "a")", custom, "teal"},
        {R"("label": "b")", custom, "plum"},
        {R"("label": "c")", custom, std::nullopt},
        {R"("other": "a")", custom, std::nullopt},
        {R"("label": 7)", custom, std::nullopt},
        {R"("label": "a")", own,
         std::nullopt}, // the engine's own extras are not the custom events'
        {R"("label": "a")", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.credentials);
        // Cleared per case so the single made event belongs to this case.
        TestCustomEvent::made().clear();
        auto connector = ask<PlainConnector>(
            Ask::Banner,
            R"({"class_name": "TestCustomEvent", "parameter": "wait", )" + c.credentials + "}",
            c.extras);
        ASSERT_EQ(TestCustomEvent::made().size(), 1u);
        const auto& event = TestCustomEvent::made()[0];
        EXPECT_EQ(event->asked(), "banner kZADAdSizeBanner");
        EXPECT_EQ(event->parameter(), "wait");
        ASSERT_TRUE(event->request());
        const auto& parameters = event->request()->additionalParameters();
        // additionalParameters is optional; only when present is its colour read, and the case's
        // expected value is compared against that.
        EXPECT_EQ(parameters ? std::optional(*(*parameters).at("colour").string()) : std::nullopt,
                  c.colour);
        EXPECT_THAT(connector->heard, IsEmpty());
    }
}

// Whatever fails, the connector hears one failure of domain "ad_mediation", code 1, and
// nothing was made of a class that is not a custom event of the kind asked for.
TEST_F(CustomEventsTest, OnlyARegisteredClassThatAdoptsTheInterfaceIsMadeAndAsked) {
    struct Case {
        Ask ask;
        std::string data;
        std::string message;
        bool logged;
    };
    const std::string nativeMethod =
        "requestNativeAdWithParameter:request:adTypes:options:rootViewController:";
    // The first two fail before any lookup and are not logged. The rest fail after looking at the
    // class and log their reason.
    const Case cases[] = {
        {Ask::Banner, "", "No class name for the Custom Event.", false},
        {Ask::Interstitial, R"({"class_name": 42})", "No class name for the Custom Event.", false},
        {Ask::Banner, R"({"class_name": "MixPhotosUnregisteredCustomEvent"})",
         "Cannot find Custom Event class named MixPhotosUnregisteredCustomEvent.", true},
        {Ask::Banner, R"({"class_name": "TestNotACustomEvent"})",
         "Custom Event class TestNotACustomEvent does not conform to the ZADCustomEventBanner "
         "protocol.",
         true},
        {Ask::Interstitial, R"({"class_name": "TestNotACustomEvent"})",
         "Custom Event class TestNotACustomEvent does not conform to the "
         "ZADCustomEventInterstitial "
         "protocol.",
         true},
        // An engine class the server names is not made either.
        {Ask::Banner, R"({"class_name": "ZADMAdNetworkConnectorBanner"})",
         "Custom Event class ZADMAdNetworkConnectorBanner does not conform to the "
         "ZADCustomEventBanner "
         "protocol.",
         true},
        {Ask::Interstitial, R"({"class_name": "TestCustomNativeEvent"})",
         "Custom Event class TestCustomNativeEvent does not conform to the "
         "ZADCustomEventInterstitial "
         "protocol.",
         true},
        // Its class says so, its instance is not one: refused the same way.
        {Ask::Banner, R"({"class_name": "TestPretendingCustomEvent"})",
         "Custom Event class TestPretendingCustomEvent does not conform to the "
         "ZADCustomEventBanner protocol.",
         true},
        {Ask::Native, R"({"class_name": "TestCustomEvent"})",
         "Custom event class TestCustomEvent doesn't implement method " + nativeMethod + ".", true},
        {Ask::Native, R"({"class_name": "TestNotACustomEvent"})",
         "Custom event class TestNotACustomEvent doesn't implement method " + nativeMethod + ".",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        CapturedLog log;
        // The lambda picks the connector kind the ask needs and copies out what it heard, so one
        // check serves both kinds.
        const auto heard =
            [&]() -> std::pair<std::vector<std::string>, std::vector<std::shared_ptr<NSError>>> {
            if (c.ask == Ask::Native) {
                auto connector = ask<NativeConnector>(c.ask, c.data);
                return {connector->heard, connector->errors};
            }
            auto connector = ask<PlainConnector>(c.ask, c.data);
            return {connector->heard, connector->errors};
        }();
        // Code 1 and the exact wording, the same wording that goes into the error's description.
        EXPECT_THAT(heard.first, ElementsAre("didFailAd 1 " + c.message));
        ASSERT_EQ(heard.second.size(), 1u);
        EXPECT_EQ(heard.second[0]->domain(), "ad_mediation");
        EXPECT_EQ(heard.second[0]->code(), 1);
        EXPECT_EQ(heard.second[0]->localizedDescription(), c.message);
        if (c.logged) {
            // A logged reason carries the log's "<Zivido> " prefix and is the only line.
            EXPECT_THAT(log.lines(), ElementsAre("<Zivido> " + c.message));
        } else {
            EXPECT_THAT(log.lines(), IsEmpty());
        }
        EXPECT_THAT(TestCustomEvent::made(), IsEmpty());
        // Neither a test custom event nor an instance of the class that must not be made exists
        // after any of these failures.
        EXPECT_EQ(forbiddenInstances(), 0);
    }

    // A native request through a connector that cannot take a native ad is refused before
    // the class is looked at, and not logged.
    CapturedLog log;
    // A plain connector cannot take a native ad, so the refusal names the connector's class and
    // comes before the class name is looked at.
    auto connector = ask<PlainConnector>(Ask::Native, R"({"class_name": "TestCustomNativeEvent"})");
    EXPECT_THAT(connector->heard, ElementsAre("didFailAd 1 Connector used RecordingConnector isn't "
                                              "a valid connector for requesting native ad"));
    ASSERT_EQ(connector->errors.size(), 1u);
    EXPECT_EQ(connector->errors[0]->code(), 1);
    EXPECT_EQ(connector->errors[0]->localizedDescription(),
              "Connector used RecordingConnector isn't a valid connector for requesting native ad");
    EXPECT_THAT(log.lines(), IsEmpty());
}

// Each report the custom event makes reaches the connector as the one call in the table, with what
// it handed over.
TEST_F(CustomEventsTest, EachReportOfTheCustomEventReachesTheConnectorAsItsCall) {
    const auto view = UIView::initWithFrame(CGRectMake(0, 0, 320, 50));
    const auto error = NSError::errorWithDomainCodeUserInfo("com.example.custom", 5, {});
    const auto nativeAd = std::make_shared<NSObject>();
    using Adapter = ZADMAdapterCustomEvents;
    struct Case {
        std::string report;
        Ask ask;
        std::function<void(Adapter&)> send;
        std::string call;
    };
    // These accessors dereference the adapter's custom events; the check below asserts the one for
    // the case exists before any is used.
    const auto banner = [](Adapter& a) -> ZADCustomEventBanner& { return *a.customEventBanner(); };
    const auto interstitial = [](Adapter& a) -> ZADCustomEventInterstitial& {
        return *a.customEventInterstitial();
    };
    const auto native = [](Adapter& a) -> ZADCustomEventNativeAd& {
        return *a.customEventNativeAd();
    };
    const Case cases[] = {
        {"banner received", Ask::Banner,
         [&](Adapter& a) { a.customEventBannerDidReceiveAd(banner(a), view); }, "didReceiveAdView"},
        {"banner failed", Ask::Banner,
         [&](Adapter& a) { a.customEventBannerDidFailAd(banner(a), error); }, "didFailAd"},
        {"banner clicked", Ask::Banner,
         [&](Adapter& a) { a.customEventBannerWasClicked(banner(a)); }, "didGetAdClick"},
        {"click in banner", Ask::Banner,
         [&](Adapter& a) { a.customEventBannerClickDidOccurInAd(banner(a), view); },
         "didGetAdClick"},
        {"banner will present", Ask::Banner,
         [&](Adapter& a) { a.customEventBannerWillPresentModal(banner(a)); },
         "willPresentFullScreenModal"},
        {"banner will dismiss", Ask::Banner,
         [&](Adapter& a) { a.customEventBannerWillDismissModal(banner(a)); },
         "willDismissFullScreenModal"},
        {"banner did dismiss", Ask::Banner,
         [&](Adapter& a) { a.customEventBannerDidDismissModal(banner(a)); },
         "didDismissFullScreenModal"},
        {"banner leaves", Ask::Banner,
         [&](Adapter& a) { a.customEventBannerWillLeaveApplication(banner(a)); },
         "willLeaveApplication"},
        {"interstitial received", Ask::Interstitial,
         [&](Adapter& a) { a.customEventInterstitialDidReceiveAd(interstitial(a)); },
         "didReceiveInterstitial"},
        {"interstitial received with its ad", Ask::Interstitial,
         [&](Adapter& a) { a.customEventInterstitialDidReceiveAd(interstitial(a), nativeAd); },
         "didReceiveInterstitial"},
        {"interstitial failed", Ask::Interstitial,
         [&](Adapter& a) { a.customEventInterstitialDidFailAd(interstitial(a), error); },
         "didFailAd"},
        {"interstitial clicked", Ask::Interstitial,
         [&](Adapter& a) { a.customEventInterstitialWasClicked(interstitial(a)); },
         "didGetAdClick"},
        {"interstitial will present", Ask::Interstitial,
         [&](Adapter& a) { a.customEventInterstitialWillPresent(interstitial(a)); },
         "willPresentInterstitial"},
        {"interstitial will dismiss", Ask::Interstitial,
         [&](Adapter& a) { a.customEventInterstitialWillDismiss(interstitial(a)); },
         "willDismissInterstitial"},
        {"interstitial did dismiss", Ask::Interstitial,
         [&](Adapter& a) { a.customEventInterstitialDidDismiss(interstitial(a)); },
         "didDismissInterstitial"},
        {"interstitial leaves", Ask::Interstitial,
         [&](Adapter& a) { a.customEventInterstitialWillLeaveApplication(interstitial(a)); },
         "willLeaveApplication"},
        {"native received", Ask::Native,
         [&](Adapter& a) { a.customEventNativeAdDidReceiveMediatedNativeAd(native(a), nativeAd); },
         "didReceiveMediatedNativeAd"},
        {"native failed", Ask::Native,
         [&](Adapter& a) { a.customEventNativeAdDidFailToLoadWithError(native(a), error); },
         "didFailAd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        // Native cases name the native event, since TestCustomEvent does not implement the native
        // request.
        const std::string data = std::string(R"({"parameter": "wait", "class_name": ")") +
                                 (c.ask == Ask::Native ? kNativeEvent : "TestCustomEvent") +
                                 R"("})";
        // A generic lambda so the same check runs on a plain or a native connector; its ASSERTs
        // end only the lambda, which returns void.
        auto check = [&](auto connector) {
            auto adapter = customEventsOf(*connector);
            ASSERT_TRUE(adapter);
            ASSERT_TRUE(c.ask != Ask::Banner || adapter->customEventBanner());
            ASSERT_TRUE(c.ask != Ask::Interstitial || adapter->customEventInterstitial());
            ASSERT_TRUE(c.ask != Ask::Native || adapter->customEventNativeAd());
            c.send(*adapter);
            // A failure's line carries the custom event's own error.
            EXPECT_THAT(connector->heard,
                        ElementsAre(c.call == "didFailAd"
                                        ? c.call + " 5 " + error->localizedDescription()
                                        : c.call));
            // What the custom event handed over is what the connector gets.
            if (c.call == "didReceiveAdView") {
                EXPECT_EQ(connector->views, std::vector{view});
            } else if (c.call == "didFailAd") {
                EXPECT_EQ(connector->errors, std::vector{error});
            } else if (c.call == "didReceiveMediatedNativeAd") {
                EXPECT_EQ(connector->nativeAds, std::vector{nativeAd});
            }
        };
        if (c.ask == Ask::Native) {
            check(ask<NativeConnector>(c.ask, data));
        } else {
            check(ask<PlainConnector>(c.ask, data));
        }
    }
}

// The native event is made straight from the class registry and never asked. Its report reaches an
// adapter whose connector is plain, which fails with an internal error instead of passing the ad
// on.
TEST_F(CustomEventsTest, ANativeAdForAConnectorThatCannotTakeOneFailsTheAttemptAndGoesNowhere) {
    auto connector = customEventsConnector<PlainConnector>("");
    auto adapter = customEventsOf(*connector);
    ASSERT_TRUE(adapter);
    auto event =
        std::dynamic_pointer_cast<TestCustomNativeEvent>(NSClassFromString(kNativeEvent)->alloc());
    ASSERT_TRUE(event);
    adapter->customEventNativeAdDidReceiveMediatedNativeAd(*event, std::make_shared<NSObject>());
    EXPECT_THAT(connector->heard, ElementsAre(StartsWith("didFailAd ")));
    // The ad is not passed on; only the failure is heard.
    EXPECT_THAT(connector->nativeAds, IsEmpty());
    ASSERT_EQ(connector->errors.size(), 1u);
    EXPECT_EQ(connector->errors[0]->domain(), ZADRequestError::kDomain);
    EXPECT_EQ(connector->errors[0]->code(), ZADRequestError::InternalError);
    EXPECT_THAT(
        connector->errors[0]->localizedDescription(),
        HasSubstr("Native ad response received for connector which can't processed native ad."));
}

// The native connector asks the adapter (its class says its instances answer the native
// request) with the loader's types and options; the custom event's network's own click
// and impression recording is what the adapter answers, once the custom event exists.
TEST_F(CustomEventsTest, ANativeConnectorAsksTheCustomEventWithTheLoadersTypesAndOptions) {
    // The loader's types and options are set before the request; the event's asked string shows
    // they were handed on unchanged, with "p" as the parameter.
    auto connector = customEventsConnector<NativeConnector>(
        R"({"class_name": "TestCustomNativeEvent", "parameter": "p"})");
    connector->setAdLoaderConfiguration(ZADMediationAdLoaderConfiguration::initWithAdTypesOptions(
        {"6", "7"}, {std::make_shared<NSObject>()}));
    auto adapter = customEventsOf(*connector);
    ASSERT_TRUE(adapter);
    // Before the event exists the adapter does not claim clicks, whatever the class would answer.
    EXPECT_FALSE(adapter->handlesUserClicks());
    // The connector asks the adapter itself here rather than through the test's ask helper.
    connector->getAdFromAdapterWithType(nullptr);
    environment.runUntilIdle();
    EXPECT_THAT(connector->heard, IsEmpty());
    auto event = std::dynamic_pointer_cast<TestCustomNativeEvent>(adapter->customEventNativeAd());
    ASSERT_TRUE(event);
    EXPECT_EQ(event->asked, "p: 6 7 with 1 options");
    EXPECT_TRUE(adapter->handlesUserClicks());
    EXPECT_FALSE(adapter->handlesUserImpressions());
}

// A failure the adapter reports may end its connector, and the adapter with it, before
// the request returns; the request must not go on in a freed adapter.
TEST_F(CustomEventsTest, AConnectorThatEndsOnAFailureLeavesNoRequestRunning) {
    const auto failAndEnd = [](auto connector, auto request) {
        // The counter is shared, so it outlives the callback and still counts after the connector
        // ends.
        auto failures = std::make_shared<int>(0);
        connector->onFailure = [&connector, failures] {
            ++*failures;
            connector.reset();
        };
        // A raw pointer is taken beforehand, since connector->adapter() cannot be reached once the
        // callback resets the connector.
        ZADMAdNetworkAdapter* adapter = connector->adapter().get();
        request(*adapter);
        // The reset happened inside the request, so the failure was reported synchronously and
        // exactly once.
        EXPECT_FALSE(connector);
        EXPECT_EQ(*failures, 1);
    };
    const std::string unregistered = R"({"class_name": "MixPhotosUnregisteredCustomEvent"})";
    failAndEnd(customEventsConnector<PlainConnector>(unregistered),
               [](ZADMAdNetworkAdapter& adapter) { adapter.getBannerWithSize(kZADAdSizeBanner); });
    failAndEnd(customEventsConnector<PlainConnector>(unregistered),
               [](ZADMAdNetworkAdapter& adapter) { adapter.getInterstitial(); });
    failAndEnd(
        customEventsConnector<NativeConnector>(unregistered),
        [](ZADMAdNetworkAdapter& adapter) { adapter.getNativeAdWithAdTypesOptions({"2"}, {}); });
    // Queued work is drained so nothing left over runs against the freed adapters later.
    environment.runUntilIdle();
}

// Once the adapter stops being their delegate, its custom events report to nobody; the
// interstitial's presentation is its custom event's.
TEST_F(CustomEventsTest, AStoppedAdapterHearsNoMoreOfItsCustomEvents) {
    auto bannerConnector = ask<PlainConnector>(Ask::Banner, R"({"class_name": "TestCustomEvent"})");
    auto interstitialConnector =
        ask<PlainConnector>(Ask::Interstitial, R"({"class_name": "TestCustomEvent"})");
    auto nativeConnector =
        ask<NativeConnector>(Ask::Native, R"({"class_name": "TestCustomNativeEvent"})");
    ASSERT_EQ(TestCustomEvent::made().size(), 2u);
    auto interstitial = customEventsOf(*interstitialConnector);
    // Presenting goes to the interstitial's custom event, which counts one presentation.
    interstitial->presentInterstitialFromRootViewController(UIViewController::init());
    EXPECT_EQ(TestCustomEvent::made()[1]->presentations(), 1);
    EXPECT_TRUE(interstitial->isBannerAnimationOK(3));

    for (const auto& connector : {bannerConnector, interstitialConnector}) {
        connector->askAdapterToStopBeingDelegate();
    }
    nativeConnector->askAdapterToStopBeingDelegate();
    // TestCustomEvent adopts both interfaces, each with a delegate of its own, so the interface is
    // named to read the right one.
    EXPECT_FALSE(TestCustomEvent::made()[0]->ZADCustomEventBanner::delegate());
    EXPECT_FALSE(TestCustomEvent::made()[1]->ZADCustomEventInterstitial::delegate());
    EXPECT_FALSE(customEventsOf(*nativeConnector)->customEventNativeAd()->delegate());
}

// The banner's owner, as an application's.
class BannerDelegate : public ZADBannerViewDelegate {
public:
    void adViewDidReceiveAd(ZADBannerView&) override { heard.push_back("received"); }
    void adViewDidFailToReceiveAdWithError(ZADBannerView&,
                                           const std::shared_ptr<NSError>& error) override {
        heard.push_back("failed " + std::to_string(error->code()));
    }
    std::vector<std::string> heard;
};

// Pings to the paths clk, imp, nofill and fill on the loopback server are recorded. The ad
// server's base URL points there so the unit's pings arrive.
class CustomEventOnAdServerUnitTest : public CustomEventsTest {
protected:
    void SetUp() override {
        CustomEventsTest::SetUp();
        pingLog.record(server, R"(/(clk|imp|nofill|fill))");
        ASSERT_TRUE(server.start());
        ZADAdServer::setBaseURL(server.url(""));
        corePage = ScriptedCorePage::open();
        ASSERT_NE(corePage, nullptr);
    }
    void TearDown() override {
        // The banner is dropped before the core page ends and before the base fixture clears the
        // made events.
        banner.reset();
        if (corePage) {
            ScriptedCorePage::end(*corePage, environment);
        }
        CustomEventsTest::TearDown();
    }

    // The ad server's unit, its templates pointing at the loopback server.
    std::string unit(const std::string& name) const {
        auto body = TempFolder::read(std::string(MP_TEST_SOURCE_DIR) + "/../adserver/inventory/" +
                                     name + ".json");
        for (size_t at; (at = body.find("{{base}}")) != std::string::npos;) {
            body.replace(at, 8, server.url(""));
        }
        return body;
    }

    // Drains the queue first so pings sent by queued work are included, then takes them, leaving
    // the log empty.
    std::vector<std::string> pings() {
        environment.runUntilIdle();
        return pingLog.take();
    }

    TestHome home;
    PingLog pingLog;
    LoopbackServer server;
    FakeWebViewEngine* corePage = nullptr;
    std::shared_ptr<UIViewController> root = UIViewController::init();
    std::shared_ptr<ZADBannerView> banner;
};

// The unit's waterfall names an unregistered class first and then TestCustomEvent. The first
// attempt fails and is logged; the second fills the banner with the request's keywords and the
// "house" label's extras.
TEST_F(CustomEventOnAdServerUnitTest,
       AnUnregisteredClassIsPassedOverAndTheRegisteredCustomEventFills) {
    banner = ZADBannerView::initWithAdSize(kZADAdSizeBanner);
    auto delegate = std::make_shared<BannerDelegate>();
    banner->setDelegate(delegate);
    banner->setRootViewController(root);
    banner->setAdUnitID("mediation-custom-event");
    auto request = ZADRequest::request();
    request->setKeywords(std::vector<std::string>{"walks"});
    auto extras = ZADCustomEventExtras::init();
    extras->setExtrasForLabel({{"theme", PlistValue("spring")}}, "house");
    extras->setExtrasForLabel({{"theme", PlistValue("winter")}}, "other");
    request->registerAdNetworkExtras(extras);
    // The request is loaded first so the slot exists; the mediation answer is then fed to that
    // slot directly.
    banner->loadRequest(request);
    environment.runUntilIdle();
    ASSERT_TRUE(banner->slot());

    CapturedLog log;
    auto ad = ZADBannerAd::init();
    ad->setAdHTML(unit("mediation-custom-event"));
    ad->setAdBaseURL(NSURL::URLWithString(server.url("/")));
    // The mediation header together with the JSON content type makes the slot treat the unit as a
    // waterfall.
    banner->slot()->wholeSlot()->loadAdHeaders(
        ad,
        {{"x-rozu-mediation", PlistValue("1")}, {"content-type", PlistValue("application/json")}});
    environment.runUntilIdle();

    EXPECT_THAT(delegate->heard, ElementsAre("received"));
    // Only the registered class was made; the unregistered one created nothing.
    ASSERT_EQ(TestCustomEvent::made().size(), 1u) << "the unregistered class made nothing";
    const auto& event = TestCustomEvent::made()[0];
    EXPECT_EQ(event->asked(), "banner kZADAdSizeBanner");
    EXPECT_EQ(event->parameter(), "fill");
    EXPECT_EQ(event->label(), "house");
    ASSERT_TRUE(event->request());
    EXPECT_EQ(event->request()->userKeywords(), std::vector<std::string>{"walks"});
    // Only the extras of the label the unit names reach the event; "other" does not.
    EXPECT_EQ(event->request()->additionalParameters(),
              (PlistValue::Dictionary{{"theme", PlistValue("spring")}}));
    EXPECT_EQ(banner->slot()->wholeSlot()->adNetworkClassName(), "ZADMAdapterCustomEvents");
    EXPECT_EQ(banner->slot()->state(), ZADSlot::ValidAd);
    EXPECT_TRUE(std::count(log.lines().begin(), log.lines().end(),
                           "<Zivido> Cannot find Custom Event class named "
                           "MixPhotosUnregisteredCustomEvent."));

    // The filled network's fill ping carries both attempts (the first an error: fill status
    // 6, exit code 2); its impression both exit codes.
    const auto sent = pings();
    // Exactly one fill ping and one impression ping are sent for the filled network.
    ASSERT_EQ(sent.size(), 2u) << ::testing::PrintToString(sent);
    EXPECT_THAT(sent[0],
                HasSubstr("/fill?unit=mediation-custom-event&net=test-custom-event&status=c1.6."));
    EXPECT_THAT(sent[0], HasSubstr("_c2.0."));
    // The impression's aec value is "2,0" URL-encoded, the exit codes of both attempts in order.
    EXPECT_THAT(sent[1],
                HasSubstr("/imp?unit=mediation-custom-event&net=test-custom-event&aec=2%2C0&"));
}

} // namespace
