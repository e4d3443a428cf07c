// Native ads through mediation, over a real ad loader and its slot, the networks scripted:
// a mediation answer runs the loader's waterfall, a network's native ad becomes the
// loader's public ad (or is refused with the loader's error, and the next network is
// asked), and the public ad then passes the user's actions to its network by the
// adapter's flags, hears only its own network's notifications, and tracks the views it is
// shown in.
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/formats/public/ZADAdLoader.h"
#include "ads/formats/public/ZADNativeAdImage.h"
#include "ads/formats/public/ZADNativeAdImageAdLoaderOptions.h"
#include "ads/formats/public/ZADNativeAppInstallAd.h"
#include "ads/formats/public/ZADNativeAppInstallAdLoaderDelegate.h"
#include "ads/formats/public/ZADNativeAppInstallAdView.h"
#include "ads/formats/public/ZADNativeContentAd.h"
#include "ads/formats/public/ZADNativeContentAdLoaderDelegate.h"
#include "ads/mediation/ZADMediatedNativeAd.h"
#include "ads/mediation/ZADMediatedNativeAdNotificationSource.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/graphics/CGImage.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/formats/RecordingNativeAdDelegate.h"
#include "tests/support/ads/mediation/MediationAnswer.h"
#include "tests/support/ads/mediation/ScriptedMediatedNativeAppInstallAd.h"
#include "tests/support/ads/mediation/ScriptedMediatedNativeContentAd.h"
#include "tests/support/ads/mediation/ScriptedNativeAdapter.h"
#include "tests/support/ads/render/ScriptedCorePage.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <mutex>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Records each callback as a line, plus every ad received, so tests can check the order of
// outcomes and then inspect the delivered public ads.
class RecordingAppInstallLoaderDelegate : public ZADNativeAppInstallAdLoaderDelegate {
public:
    void adLoaderDidReceiveNativeAppInstallAd(
        ZADAdLoader&, const std::shared_ptr<ZADNativeAppInstallAd>& ad) override {
        // One "received" line per delivered ad. The tests use this to check that an ad arrives
        // exactly once, or not at all.
        heard.push_back("received");
        ads.push_back(ad);
    }
    void adLoaderDidFailToReceiveAdWithError(ZADAdLoader&,
                                             const std::shared_ptr<NSError>& error) override {
        heard.push_back("failed " + std::to_string(error->code()));
    }
    std::vector<std::string> heard;
    std::vector<std::shared_ptr<ZADNativeAppInstallAd>> ads;
};

// Conforms only to the content-ad protocol. A loader asking for app-install ads with it refuses an
// app-install ad with code 3.
class ContentOnlyLoaderDelegate : public ZADNativeContentAdLoaderDelegate {
public:
    void adLoaderDidReceiveNativeContentAd(ZADAdLoader&,
                                           const std::shared_ptr<ZADNativeContentAd>&) override {}
    void adLoaderDidFailToReceiveAdWithError(ZADAdLoader&,
                                             const std::shared_ptr<NSError>&) override {}
};

// A network's app-install ad with an icon (not downloaded: a network's images count as
// loaded).
std::shared_ptr<ScriptedMediatedNativeAppInstallAd> networkAppInstallAd() {
    auto ad = ScriptedMediatedNativeAppInstallAd::init();
    // The icon has a URL and a scale of 2. The first mediation test checks that both reach the
    // public ad's icon unchanged.
    ad->iconImage =
        ZADNativeAdImage::initWithURLScale(NSURL::URLWithString("http://icons.test/app.png"), 2);
    return ad;
}

// A network's ad that is of both kinds at once.
class BothKindsNetworkAd : public ScriptedMediatedNativeContentAd,
                           public ZADMediatedNativeAppInstallAd {
    NS_OBJECT(BothKindsNetworkAd)
public:
    static std::shared_ptr<BothKindsNetworkAd> init() { return make<BothKindsNetworkAd>(); }

    // Answers the app-install getters from the content ad's own fields. The icon is the content
    // logo, the star rating is a fixed 5, and store and price are absent.
    std::shared_ptr<ZADMediatedNativeAdDelegate> mediatedNativeAdDelegate() const override {
        return nullptr;
    }
    std::optional<PlistValue::Dictionary> extraAssets() const override { return extras; }
    std::optional<std::string> headline() const override { return headlineText; }
    std::vector<std::shared_ptr<NSObject>> images() const override { return imageList; }
    std::optional<std::string> body() const override { return bodyText; }
    std::optional<std::string> callToAction() const override { return callToActionText; }
    std::shared_ptr<NSObject> icon() const override { return logoImage; }
    std::optional<double> starRating() const override { return 5; }
    std::optional<std::string> store() const override { return std::nullopt; }
    std::optional<std::string> price() const override { return std::nullopt; }

private:
    // The constructor is private, so the object can only be made through `init`.
    BothKindsNetworkAd() = default;
};

// A public app-install ad of a network's ad, with the pings' handlers counting.
struct WrappedAd {
    WrappedAd(const WrappedAd&) = delete; // its handlers count into it
    // Default member initializers run before the constructor body, so `network` already exists
    // when it is wrapped.
    std::shared_ptr<ScriptedMediatedNativeAppInstallAd> network = networkAppInstallAd();
    std::shared_ptr<ZADMediatedNativeAd> mediated;
    std::shared_ptr<ZADNativeAd> ad;
    int clicks = 0;
    int impressions = 0;

    // One flag sets both the click and the impression side, so a test compares "engine records
    // both" against "adapter records both".
    explicit WrappedAd(bool adapterHandles) {
        mediated = ZADMediatedNativeAd::initWithAd(network);
        mediated->setAdapterHandlesUserClicks(adapterHandles);
        mediated->setAdapterHandlesUserImpressions(adapterHandles);
        // The handlers capture `this`, which is why copying is deleted: a copy's handlers would
        // count into the original.
        mediated->addClickHandler([this] { ++clicks; });
        mediated->addImpressionHandler([this] { ++impressions; });
        // The public ad is made with no loader options.
        ad = ZADNativeAppInstallAd::initWithMediatedNativeAdOptions(mediated, {});
    }
};

class MediatedNativeAdTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scripted adapter keeps shared state, including its script and the adapters it made.
        // It is reset before each test and again in TearDown so cases never see each other's
        // networks.
        ScriptedNativeAdapter::reset();
        // Only these path prefixes are recorded. Each recorded ping gets an empty 204 reply, and
        // the lock is needed because the handler runs on the server's thread while tests read
        // `hits`.
        server.server().Get(R"(/(clk|imp|nofill|fill).*)",
                            [this](const httplib::Request& request, httplib::Response& response) {
                                std::lock_guard lock(hitsLock);
                                hits.push_back(request.path);
                                response.status = 204;
                            });
        ASSERT_TRUE(server.start());
        // Points the ad server at the loopback server, so the engine's click, impression and
        // no-fill pings land in `hits`.
        ZADAdServer::setBaseURL(server.url(""));
        corePage = ScriptedCorePage::open();
        ASSERT_NE(corePage, nullptr);
        EventLog::clear();
    }
    void TearDown() override {
        // The loader is released first, before the adapter state is reset and the core page is
        // ended.
        loader.reset();
        ScriptedNativeAdapter::reset();
        // The core page is ended only if it was opened; SetUp's ASSERT can leave it null.
        if (corePage) {
            ScriptedCorePage::end(*corePage, environment);
        }
    }

    void makeLoader(const std::vector<std::shared_ptr<NSObject>>& options = {}) {
        // The loader asks only for app-install ads. A content-only delegate can therefore be
        // refused, and an ad of both kinds is read as app-install.
        loader = ZADAdLoader::initWithAdUnitIDRootViewControllerAdTypesOptions(
            "unit-native", root, {ZADAdLoader::kAdLoaderAdTypeNativeAppInstall}, options);
        loader->setDelegate(delegate);
    }

    // The loader as the mediation delegate of an answer it takes, as a waterfall reaches it.
    ZADAdMediationDelegate& loaderAsMediationDelegate() {
        // The loader's slot is asked to process a fresh banner answer. That attaches the loader as
        // the answer's mediation delegate, which the tests then drive directly. The error
        // out-parameter is ignored.
        auto answer = ZADBannerAd::init();
        std::shared_ptr<NSError> error;
        loader->slot()->wholeSlot()->adResponseDelegate()->slotShouldProcessMediatedAdResponseError(
            *loader->slot(), answer, error);
        return *answer->mediationDelegate();
    }

    // A load whose answer is this mediation configuration.
    void mediate(const std::string& json) {
        // A real load runs to idle first, so the slot is waiting when the mediation JSON is fed in
        // as its answer. The second idle run lets the waterfall finish.
        loader->loadRequest(ZADRequest::request());
        environment.runUntilIdle();
        answerSlotWithMediation(*loader->slot()->wholeSlot(), json);
        environment.runUntilIdle();
    }

    // The paths of the pings the server saw, sorted, and forgotten.
    std::vector<std::string> pings() {
        environment.runUntilIdle();
        std::lock_guard lock(hitsLock);
        // Taking the hits empties the list, so the next call reports only newer pings. Sorting
        // removes any dependence on the order in which the pings arrived.
        auto sent = std::exchange(hits, {});
        std::sort(sent.begin(), sent.end());
        return sent;
    }

    TaskEnvironment environment;
    TestHome home;
    // Guards `hits`, which the server thread writes and the test thread reads.
    std::mutex hitsLock;
    std::vector<std::string> hits;
    LoopbackServer server;
    FakeWebViewEngine* corePage = nullptr;
    std::shared_ptr<UIViewController> root = UIViewController::init();
    std::shared_ptr<RecordingAppInstallLoaderDelegate> delegate =
        std::make_shared<RecordingAppInstallLoaderDelegate>();
    std::shared_ptr<ZADAdLoader> loader;
};

TEST_F(MediatedNativeAdTest,
       ANetworksAppInstallAdReachesTheLoadersDelegateAndItsActionsPingTheNetwork) {
    // With the image options passed, the adapter's request lists ZADNativeAdImageAdLoaderOptions
    // among its options.
    makeLoader({ZADNativeAdImageAdLoaderOptions::init()});
    auto network = networkAppInstallAd();
    // Every scripted native adapter made during this load returns this same network ad, so the
    // test can compare the public ad's icon with it by identity.
    ScriptedNativeAdapter::script() = [network] { return network; };
    mediate(R"({"ad_networks": [{"id": "n1", "allocation_id": "a1",
                                 "adapters": ["ZADMScriptedNativeAdapter"]}]})");

    ASSERT_THAT(delegate->heard, ElementsAre("received"));
    ASSERT_EQ(ScriptedNativeAdapter::made().size(), 1u);
    EXPECT_THAT(ScriptedNativeAdapter::made()[0]->asked(),
                ElementsAre("native 2 / ZADNativeAdImageAdLoaderOptions"));
    const auto& ad = delegate->ads.front();
    // The headline, call to action and star rating come from the scripted network ad, passed
    // through unchanged.
    EXPECT_EQ(ad->headline(), "Scripted app");
    EXPECT_EQ(ad->callToAction(), "Install");
    EXPECT_EQ(ad->icon(), network->iconImage);
    EXPECT_DOUBLE_EQ(ad->icon()->scale(), 2);
    EXPECT_DOUBLE_EQ(ad->starRating(), 4.5);
    EXPECT_EQ(ad->adNetworkClassName(), ScriptedNativeAdapter::kNative);
    EXPECT_EQ(ad->adUnitID(), "unit-native");
    EXPECT_EQ(ad->rootViewController(), root);
    // The class name of the delivering adapter is also recorded on the slot.
    EXPECT_EQ(loader->slot()->wholeSlot()->adNetworkClassName(), ScriptedNativeAdapter::kNative);
    EXPECT_THAT(mediationAttemptLines(),
                ElementsAre(HasSubstr("network \"n1\" (ZADMScriptedNativeAdapter): exit code 0")));
    EXPECT_THAT(pings(), IsEmpty()) << "no fill template: no fill ping";

    // A tap and the impression reach the network and ping for it, each once.
    ad->performClickOnViewAssetNameEnvironment(nullptr, std::string("2001"), std::nullopt);
    ad->performClickOnViewAssetNameEnvironment(nullptr, std::string("2002"), std::nullopt);
    // The impression is recorded twice, but the network hears it and the server is pinged only
    // once.
    ad->recordImpression();
    ad->recordImpression();
    // Each click reaches the network with its asset name, so two clicks give two lines.
    EXPECT_THAT(network->heard, ElementsAre("click 2001", "click 2002", "impression"));
    EXPECT_THAT(pings(), ElementsAre("/clk", "/imp"));
}

TEST_F(MediatedNativeAdTest, ARefusedAdOrANetworkWithoutNativeAdsMovesTheWaterfallOn) {
    makeLoader();
    // The counter is shared by every adapter that runs the script in this load. The first call,
    // from n1, returns a plain object and the second, from n2, returns an app-install ad.
    int made = 0;
    // The first network's ad is of no format; the second's is an app-install ad.
    ScriptedNativeAdapter::script() = [&made]() -> std::shared_ptr<NSObject> {
        return ++made == 1 ? std::make_shared<NSObject>()
                           : std::shared_ptr<NSObject>(networkAppInstallAd());
    };
    // n0 and n1 each end with exit code 2 and the waterfall moves on. Only n2 delivers, so the
    // delegate hears a single "received".
    mediate(R"({"ad_networks": [
        {"id": "n0", "adapters": ["ZADMScriptedFillAdapter"]},
        {"id": "n1", "adapters": ["ZADMScriptedNativeAdapter"]},
        {"id": "n2", "adapters": ["ZADMScriptedNativeSelfTrackingAdapter"]}]})");

    EXPECT_THAT(delegate->heard, ElementsAre("received"));
    EXPECT_THAT(
        mediationAttemptLines(),
        ElementsAre(
            HasSubstr("network \"n0\" (ZADMScriptedFillAdapter): exit code 2"),
            HasSubstr("network \"n1\" (ZADMScriptedNativeAdapter): exit code 2"),
            HasSubstr("network \"n2\" (ZADMScriptedNativeSelfTrackingAdapter): exit code 0")));
    ASSERT_EQ(delegate->ads.size(), 1u);
    // The delivered ad carries the class name of the adapter that made it, here the self-tracking
    // one.
    EXPECT_EQ(delegate->ads[0]->adNetworkClassName(), ScriptedNativeAdapter::kSelfTracking);
}

TEST_F(MediatedNativeAdTest, NoNetworkWithANativeAdFailsTheLoadAsNoFill) {
    makeLoader();
    // No script is set after the reset in SetUp, so the only network yields no native ad. The load
    // fails with code 9, and the fill template's no-fill ping is sent.
    mediate(R"({"ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedNativeAdapter"]}]})");
    EXPECT_THAT(delegate->heard, ElementsAre("failed 9"));
    EXPECT_THAT(pings(), ElementsAre("/nofill"));
}

TEST_F(MediatedNativeAdTest, TheLoaderRefusesWhatItCannotMakeAnAdOf) {
    makeLoader();
    // Wraps any object as a mediated native ad, so the cases can test objects that are not ads at
    // all.
    const auto mediatedOf = [](std::shared_ptr<NSObject> object) {
        return ZADMediatedNativeAd::initWithAd(std::move(object));
    };
    auto iconless = networkAppInstallAd();
    // The icon is not a native image, so the loader cannot build an app-install ad from this
    // network ad.
    iconless->iconImage = std::make_shared<NSObject>(); // not an image
    struct RefusalCase {
        const char* name;
        std::shared_ptr<NSObject> mediatedAd;
        std::shared_ptr<ZADAdLoaderDelegate> loaderDelegate;
        long code;
        std::string message;
    };
    const RefusalCase cases[] = {
        {"not a mediated native ad", std::make_shared<NSObject>(), delegate, 11,
         "Ad loader currently isn't able to process returned mediated ad class NSObject"},
        {"an object of no format", mediatedOf(std::make_shared<NSObject>()), delegate, 11,
         ZADAdLoader::kMediatedNativeAdFailedMessage},
        {"an app-install ad without an icon", mediatedOf(iconless), delegate, 11,
         ZADAdLoader::kMediatedNativeAdFailedMessage},
        {"a delegate of content ads only", mediatedOf(networkAppInstallAd()),
         std::make_shared<ContentOnlyLoaderDelegate>(), 3,
         "Delegate does not conform to the required protocol, "
         "ZADNativeAppInstallAdLoaderDelegate."},
    };
    auto bannerAd = ZADBannerAd::init();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case swaps in its own delegate. The content-only case is refused because of the
        // delegate's protocol, not because of the ad.
        loader->setDelegate(nullptr);
        loader->setDelegate(c.loaderDelegate);
        std::vector<std::shared_ptr<NSError>> errors;
        // The call returns true in every case, but the refusal arrives later through the
        // completion, exactly once, after the environment runs. The completion returns false, so
        // nothing is delivered, which the final IsEmpty check on `heard` confirms.
        EXPECT_TRUE(loaderAsMediationDelegate().adProcessMediatedAdWithCompletionHandler(
            *bannerAd, c.mediatedAd, [&](const std::shared_ptr<NSError>& error) {
                errors.push_back(error);
                return false;
            }));
        environment.runUntilIdle();
        ASSERT_EQ(errors.size(), 1u);
        ASSERT_TRUE(errors[0]);
        // All refusals share this error domain and differ only in code, 11 or 3, and in message.
        EXPECT_EQ(errors[0]->domain(), "com.zivido.ads.private");
        EXPECT_EQ(errors[0]->code(), c.code);
        EXPECT_THAT(errors[0]->localizedDescription(), HasSubstr(c.message));
    }
    EXPECT_THAT(delegate->heard, IsEmpty());
}

// The waterfall hears first and says whether its load still takes the ad: one that came
// after the waterfall moved on, or after its load was cancelled, is never delivered.
TEST_F(MediatedNativeAdTest, TheCompletionRunsBeforeTheDelegateHasTheAdWithItsAssetsLoaded) {
    // Each pass builds a new loader with the same recording delegate and clears its lines, so the
    // two passes are independent.
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "taken" : "no longer wanted");
        makeLoader();
        delegate->heard.clear();
        std::vector<std::string> order;
        loaderAsMediationDelegate().adProcessMediatedAdWithCompletionHandler(
            *ZADBannerAd::init(), ZADMediatedNativeAd::initWithAd(networkAppInstallAd()),
            [&](const std::shared_ptr<NSError>& error) {
                // Copying `delegate->heard` at this moment shows that the delegate has heard
                // nothing when the completion runs.
                order.push_back(error ? "error" : "completed");
                order.insert(order.end(), delegate->heard.begin(), delegate->heard.end());
                return taken;
            });
        EXPECT_THAT(order, IsEmpty()) << "assets load on a later turn";
        environment.runUntilIdle();
        EXPECT_THAT(order, ElementsAre("completed"));
        // The ad reaches the delegate only when the completion returns true.
        EXPECT_EQ(delegate->heard,
                  taken ? std::vector<std::string>{"received"} : std::vector<std::string>{});
        EXPECT_TRUE(loader->nativeAds().empty()) << "the loader keeps no ad either way";
    }
}

TEST_F(MediatedNativeAdTest, ANetworksContentAdBecomesAPublicContentAdWithItsAssets) {
    // A network's picture, not a download: its image and the image's own scale.
    auto logo = ZADNativeAdImage::initWithImage(UIImage::imageWithCGImageScaleOrientation(
        CGImage::create(2, 2, CGImagePixelFormat::RGB24, 8, std::vector<uint8_t>(16)), 3,
        UIImageOrientation::Up));
    ASSERT_TRUE(logo);
    ASSERT_TRUE(logo->image());
    EXPECT_DOUBLE_EQ(logo->scale(), 3);
    EXPECT_FALSE(logo->imageURL());

    auto network = ScriptedMediatedNativeContentAd::init();
    network->logoImage = logo;
    network->extras = PlistValue::Dictionary{{"byline", PlistValue("Ada")}};
    auto mediated = ZADMediatedNativeAd::initWithAd(network);
    mediated->setAdNetworkClassName(ScriptedNativeAdapter::kNative);
    // A network ad with the content-ad fields is classified as a content ad.
    EXPECT_EQ(ZADNativeAd::classFromMediatedNativeAd(*mediated),
              &ZADNativeContentAd::adLoadingClass());
    auto ad = std::dynamic_pointer_cast<ZADNativeContentAd>(
        ZADNativeContentAd::initWithMediatedNativeAdOptions(mediated, {}));
    ASSERT_TRUE(ad);
    // The headline, body, call to action and advertiser are the scripted content ad's fields,
    // passed through unchanged.
    EXPECT_EQ(ad->headline(), "Scripted story");
    EXPECT_EQ(ad->body(), "A network's story");
    EXPECT_EQ(ad->callToAction(), "Read");
    EXPECT_EQ(ad->advertiser(), "Scripted Press");
    EXPECT_EQ(ad->logo(), logo);
    // Extra assets are passed through to the public ad as given.
    EXPECT_EQ(ad->extraAssets(), network->extras);
    EXPECT_EQ(ad->adNetworkClassName(), ScriptedNativeAdapter::kNative);
    // The public ad keeps the mediated ad it was made from.
    EXPECT_EQ(ad->mediatedNativeAd(), mediated);

    // The engine requires the headline and the body.
    for (auto missing : {&ScriptedMediatedNativeContentAd::headlineText,
                         &ScriptedMediatedNativeContentAd::bodyText}) {
        auto incomplete = ScriptedMediatedNativeContentAd::init();
        (*incomplete).*missing = std::nullopt;
        EXPECT_FALSE(ZADNativeContentAd::initWithMediatedNativeAdOptions(
            ZADMediatedNativeAd::initWithAd(incomplete), {}));
    }

    // An ad of both kinds is read as an app-install ad.
    EXPECT_EQ(ZADNativeAd::classFromMediatedNativeAd(
                  *ZADMediatedNativeAd::initWithAd(BothKindsNetworkAd::init())),
              &ZADNativeAppInstallAd::adLoadingClass());
}

TEST_F(MediatedNativeAdTest, TheEnginesOwnAdCarriedByTheOwnNetworkIsDeliveredItself) {
    makeLoader();
    WrappedAd ownNetwork(false); // its public ad stands for the own network's ad
    auto own = ownNetwork.ad;
    auto mediated = ZADMediatedNativeAd::initWithAd(own);
    // This class name marks the engine's own network. With it, the wrapped object, which is
    // already a public ad, is delivered itself instead of being wrapped again.
    mediated->setAdNetworkClassName("ZADMAdapterZividoVaZerAds");
    std::shared_ptr<NSError> failure;
    loaderAsMediationDelegate().adProcessMediatedAdWithCompletionHandler(
        *ZADBannerAd::init(), mediated, [&](const std::shared_ptr<NSError>& e) {
            failure = e;
            return true;
        });
    environment.runUntilIdle();
    EXPECT_FALSE(failure);
    ASSERT_EQ(delegate->ads.size(), 1u);
    // The delegate gets the very same object, which now points back to the mediated ad that
    // carried it.
    EXPECT_EQ(delegate->ads[0], own);
    EXPECT_EQ(own->mediatedNativeAd(), mediated);
    EXPECT_FALSE(mediated->ad()) << "the wrapper lets go of the ad that now holds it";
}

// Taps and impressions on the public ad against the network's own notifications.
TEST_F(MediatedNativeAdTest, ThePublicAdsClicksAndImpressionsCountFromTheSideTheAdapterNames) {
    for (const bool adapterHandles : {false, true}) {
        SCOPED_TRACE(adapterHandles ? "the network records them" : "the engine records them");
        // With adapterHandles false, the engine counts the tap and the impression and also
        // forwards both to the network, so the network hears two lines. With true, the engine
        // counts neither and the network hears nothing from the public ad.
        WrappedAd wrapped(adapterHandles);
        ASSERT_TRUE(wrapped.ad);
        wrapped.ad->performClickOnViewAssetNameEnvironment(nullptr, std::string("2001"),
                                                           std::nullopt);
        wrapped.ad->recordImpression();
        EXPECT_EQ(wrapped.clicks, adapterHandles ? 0 : 1) << "the tap";
        EXPECT_EQ(wrapped.impressions, adapterHandles ? 0 : 1) << "the engine's impression";
        EXPECT_EQ(wrapped.network->heard.size(), adapterHandles ? 0u : 2u);

        // The network's own notifications bring both counts to exactly 1 in either mode. When the
        // engine already counted, they add nothing; when the adapter handles them, they are the
        // only count.
        ZADMediatedNativeAdNotificationSource::mediatedNativeAdDidRecordClick(wrapped.network);
        ZADMediatedNativeAdNotificationSource::mediatedNativeAdDidRecordImpression(wrapped.network);
        EXPECT_EQ(wrapped.clicks, 1) << "after the network's click";
        EXPECT_EQ(wrapped.impressions, 1) << "after the network's impression";
    }
}

TEST_F(MediatedNativeAdTest, TheNetworksNotificationsReachOnlyTheAdShowingItsObject) {
    WrappedAd mine(true);
    WrappedAd other(true);
    auto mineDelegate = std::make_shared<RecordingNativeAdDelegate>();
    mine.ad->setDelegate(mineDelegate);

    using Source = ZADMediatedNativeAdNotificationSource;
    // Notifications for the other network change only the other ad's counts. This ad's handlers
    // and delegate stay silent.
    Source::mediatedNativeAdDidRecordClick(other.network);
    Source::mediatedNativeAdDidRecordImpression(other.network);
    Source::mediatedNativeAdWillPresentScreen(other.network);
    EXPECT_EQ(mine.clicks, 0);
    EXPECT_EQ(mine.impressions, 0);
    EXPECT_THAT(mineDelegate->heard, IsEmpty());
    EXPECT_EQ(other.clicks, 1);

    // The four screen notifications reach the ad's delegate in the order they were posted.
    Source::mediatedNativeAdWillPresentScreen(mine.network);
    Source::mediatedNativeAdWillDismissScreen(mine.network);
    Source::mediatedNativeAdDidDismissScreen(mine.network);
    Source::mediatedNativeAdWillLeaveApplication(mine.network);
    EXPECT_THAT(mineDelegate->heard,
                ElementsAre("will present", "will dismiss", "did dismiss", "will leave"));

    // Gone with the ad: posting for its network afterwards reaches nobody.
    auto network = mine.network;
    // Releasing the public ad ends its link to the network, so the later notification leaves the
    // delegate at four lines.
    mine.ad.reset();
    Source::mediatedNativeAdWillPresentScreen(network);
    EXPECT_EQ(mineDelegate->heard.size(), 4u);
}

TEST_F(MediatedNativeAdTest, TheAdViewsShowingTheAdAreTrackedForTheNetwork) {
    WrappedAd wrapped(false);
    auto ad = std::dynamic_pointer_cast<ZADNativeAppInstallAd>(wrapped.ad);
    ASSERT_TRUE(ad);
    auto first = ZADNativeAppInstallAdView::initWithFrame(CGRectMake(0, 0, 300, 250));
    auto second = ZADNativeAppInstallAdView::initWithFrame(CGRectMake(0, 0, 300, 250));
    // Maps each view to a name, so the network's lines say which view it rendered in or stopped
    // tracking.
    wrapped.network->viewNames = {{first.get(), "first"}, {second.get(), "second"}};
    // Drops the impression lines, leaving only the render and untrack lines the view tracking
    // produces.
    const auto tracking = [&] {
        std::vector<std::string> lines;
        for (const auto& line : wrapped.network->heard) {
            if (!line.starts_with("impression")) {
                lines.push_back(line);
            }
        }
        return lines;
    };

    first->setNativeAppInstallAd(ad);
    // A second layout of the same view with the same ad does not render again.
    first->layoutSubviews();
    first->layoutSubviews();
    EXPECT_THAT(tracking(), ElementsAre("render first"));

    // Showing the ad in another view first untracks the old view and then renders in the new one.
    second->setNativeAppInstallAd(ad);
    second->layoutSubviews();
    EXPECT_THAT(tracking(), ElementsAre("render first", "untrack first", "render second"));

    // The view takes another ad: the network's ad leaves it.
    WrappedAd replacement(false);
    // The replacement belongs to a different network, so only the untrack of "second" shows in
    // this network's lines.
    second->setNativeAppInstallAd(std::dynamic_pointer_cast<ZADNativeAppInstallAd>(replacement.ad));
    EXPECT_THAT(tracking(),
                ElementsAre("render first", "untrack first", "render second", "untrack second"));
}

} // namespace
