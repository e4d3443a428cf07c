// In-app purchase ads against a loopback store: the purchase's quantity and report pings,
// the slot's hand-over, the default purchase flow on the store's payment queue (bought,
// cancelled, failed, invalid, refused, two equal purchases), and the conversion reporter's pings
// and price format.
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADSlot+InAppPurchase.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/opener/ZADOpener.h"
#include "ads/render/public/ZADDefaultInAppPurchase.h"
#include "ads/render/public/ZADDefaultInAppPurchaseDelegate.h"
#include "ads/render/public/ZADInAppPurchase.h"
#include "ads/render/purchases/ZADDefaultInAppPurchaseFlow.h"
#include "ads/render/purchases/ZADInAppPurchaseProductCache.h"
#include "ads/render/purchases/ZADInAppPurchaseTransactionReporter.h"
#include "ads/render/screens/ZADAdAppAdViewDelegate.h"
#include "ads/render/screens/ZADExpandedAdAppViewController.h"
#include "ads/signals/ZADClickTrackerCollection.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/storekit/SKError.h"
#include "platform/storekit/SKPayment.h"
#include "platform/storekit/SKPaymentQueue.h"
#include "platform/storekit/SKPaymentTransaction.h"
#include "platform/storekit/SKProduct.h"
#include "platform/storekit/SKProductsRequest.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIView.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/render/FullScreenStage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// The application's handler of paid purchases, which may refuse to start one.
class RecordingPurchaseDelegate : public NSObject, public ZADDefaultInAppPurchaseDelegate {
    NS_OBJECT(RecordingPurchaseDelegate)
public:
    void userDidPayForPurchase(const std::shared_ptr<ZADDefaultInAppPurchase>& purchase) override {
        paid.push_back(purchase);
    }
    std::optional<bool> shouldStartPurchaseForProductIDQuantity(const std::string&, long) override {
        return shouldStart;
    }
    std::vector<std::shared_ptr<ZADDefaultInAppPurchase>> paid;
    std::optional<bool> shouldStart;
};

// An object that does not adopt the delegate's protocol.
class NotAPurchaseDelegate : public NSObject {
    NS_OBJECT(NotAPurchaseDelegate)
};

// The application's own handler of purchases, which may let them go at once.
class ApplicationPurchaseHandler : public ZADInAppPurchaseDelegate {
public:
    void didReceiveInAppPurchase(const std::shared_ptr<ZADInAppPurchase>& purchase) override {
        ++handedOver;
        if (keepsPurchases) {
            received.push_back(purchase);
        }
    }
    std::vector<std::shared_ptr<ZADInAppPurchase>> received;
    int handedOver = 0;
    bool keepsPurchases = true;
};

// A slot owner that names the application's purchase handler.
class PurchaseStage : public FullScreenStage, public ZADSlotDelegate {
public:
    std::shared_ptr<ZADInAppPurchaseDelegate> inAppPurchaseDelegate() const override {
        return handler;
    }
    std::shared_ptr<ApplicationPurchaseHandler> handler;
};

class InAppPurchaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.server().Get("/inapp/products", [this](const httplib::Request& request,
                                                      httplib::Response& response) {
            // The catalogue: coins in dollars, gems in euros, a badge without a price, stars.
            const std::string ids = request.get_param_value("ids");
            std::string products;
            const auto add = [&](const char* id, const std::string& record) {
                if (("," + ids + ",").find(std::string(",") + id + ",") != std::string::npos) {
                    products += (products.empty() ? "" : ",") + record;
                }
            };
            add("coins",
                R"({"productIdentifier":"coins","localizedTitle":"100 Coins","price":0.99,"priceLocale":"en_US"})");
            add("gems",
                R"({"productIdentifier":"gems","localizedTitle":"Gems","price":1.23456789,"priceLocale":"de_DE@currency=EUR"})");
            add("a&b",
                R"({"productIdentifier":"a&b","localizedTitle":"A and B","price":5,"priceLocale":"en_US"})");
            add("badge", R"({"productIdentifier":"badge","localizedTitle":"Badge"})");
            add("stars",
                R"({"productIdentifier":"stars","localizedTitle":"Stars","price":2,"priceLocale":"en_US"})");
            if (bootsOnSale) {
                add("boots",
                    R"({"productIdentifier":"boots","localizedTitle":"Boots","price":2,"priceLocale":"en_US"})");
            }
            response.set_content(R"({"products":[)" + products + "]}", "application/json");
        });
        const auto record = [this](const httplib::Request& request, httplib::Response&) {
            std::lock_guard lock(mutex);
            std::string query;
            for (const auto& [name, value] : request.params) {
                query += (query.empty() ? "?" : "&") + name + "=" + value;
            }
            hits.push_back(request.path + query);
        };
        server.server().Get("/report", record);
        server.server().Get("/plain", record);
        server.server().Get("/zadpage/conversion/", record);
        ASSERT_TRUE(server.start());
        SKProductsRequest::setStoreURL(server.url(""));
        ZADAdServer::setBaseURL(server.url(""));
        stage->slot->setSlotDelegate(stage);
    }

    std::vector<std::string> recorded(const std::string& path) {
        environment.runUntilIdle();
        std::lock_guard lock(mutex);
        std::vector<std::string> found;
        for (const auto& hit : hits) {
            if (hit.rfind(path, 0) == 0) {
                found.push_back(hit);
            }
        }
        return found;
    }

    std::shared_ptr<ZADInAppPurchase> purchaseOf(const std::string& productID, long quantity = 1) {
        auto purchase = ZADInAppPurchase::initWithViewController(nullptr);
        purchase->setProductID(productID);
        purchase->setQuantity(quantity);
        purchase->setReportingURLStringFormats({server.url("/report?sku=@sku@&st=@status@")});
        return purchase;
    }

    // The user answers the store's confirmation sheet.
    void tapStoreSheet(const std::string& title) {
        environment.runUntilIdle();
        auto alert = SKPaymentQueue::defaultQueue()->confirmationAlert();
        ASSERT_NE(alert, nullptr) << "no confirmation sheet";
        EXPECT_TRUE(alert->tapButtonWithTitle(title));
        environment.runUntilIdle();
    }

    static long alertsTitled(const std::string& title) {
        const auto entries = EventLog::entries();
        return std::count_if(entries.begin(), entries.end(), [&](const std::string& entry) {
            return entry.rfind("alert: ", 0) == 0 && entry.find(title) != std::string::npos;
        });
    }
    // The store's confirmation sheets put up so far.
    static long sheetsShown() { return alertsTitled(SKPaymentQueue::kConfirmTitle); }

    // An opener on the slot's ad view, as the ad page's "open" messages reach it.
    std::shared_ptr<ZADOpener> openerOn(const std::shared_ptr<ZADAdView>& adView) {
        auto opener = ZADOpener::init();
        opener->setSlot(stage->slot->adViewEvents());
        opener->setViewController(stage->root);
        opener->setAdView(adView);
        return opener;
    }

    // A page that asks for purchases without end.
    void floodWithPurchases(ZADOpener& opener, const std::string& productID) {
        for (int i = 0; i < 100; ++i) {
            opener.openInAppPurchaseQuantityReportingURLStringFormats(productID, 1, {});
            environment.runUntilIdle();
        }
    }

    // The user buys on the sheet, and the application delivers and finishes the purchase.
    void buyAndFinish() {
        tapStoreSheet(SKPaymentQueue::kBuyTitle);
        ASSERT_FALSE(delegate->paid.empty());
        delegate->paid.back()->finishTransaction();
    }

    void enableFlow() {
        ZADDefaultInAppPurchase::enableDefaultPurchaseFlowWithDelegate(delegate);
        ASSERT_TRUE(ZADDefaultInAppPurchaseFlow::sharedInstance()->isDefaultPurchaseFlowEnabled());
    }

    TaskEnvironment environment;
    TestHome home;
    std::mutex mutex;
    std::vector<std::string> hits;
    // Whether the store sells "boots" now.
    std::atomic<bool> bootsOnSale = false;
    // After what its handlers write to: it goes first, taking its threads with it, so no
    // late request writes to a record already gone.
    LoopbackServer server;
    std::shared_ptr<PurchaseStage> stage = std::make_shared<PurchaseStage>();
    std::shared_ptr<RecordingPurchaseDelegate> delegate =
        std::make_shared<RecordingPurchaseDelegate>();
};

TEST_F(InAppPurchaseTest, AQuantityOutsideOneToTenIsKeptAsZero) {
    const std::pair<long, long> cases[] = {{0, 0}, {11, 0}, {-1, 0}, {1, 1}, {10, 10}};
    for (const auto& [given, kept] : cases) {
        auto purchase = ZADInAppPurchase::initWithViewController(nullptr);
        EXPECT_EQ(purchase->quantity(), 1);
        purchase->setQuantity(given);
        EXPECT_EQ(purchase->quantity(), kept) << given;
        EXPECT_EQ(ZADInAppPurchase::quantityIsValid(given), kept != 0) << given;
    }
    EXPECT_EQ(ZADInAppPurchase::stringForStatus(3), "invalid product");
    EXPECT_EQ(ZADInAppPurchase::stringForStatus(7), "error");
}

// The page's values cannot reshape a report URL, keywords without a value go, and only
// web URLs are pinged.
TEST_F(InAppPurchaseTest, AReportExpandsItsTemplatesEscapedAndPingsOnlyWebURLs) {
    auto purchase = ZADInAppPurchase::initWithViewController(nullptr);
    purchase->setProductID("a&b=c");
    purchase->setQuantity(2);
    purchase->setReportingURLStringFormats(
        {server.url("/report?sku=@sku@&q=@quantity@&st=@status@&x=@nothing@"),
         "file:///etc/passwd?s=@sku@", "ftp://127.0.0.1/@sku@", server.url("/plain")});
    purchase->reportPurchaseStatus(ZADInAppPurchase::Cancel);
    EXPECT_EQ(purchase->purchaseStatus(), 2);
    // Neither the file nor the other scheme is followed.
    EXPECT_EQ(ZADClickTrackerCollection::sharedInstance()->trackers().size(), 2u);
    // The recorder lists the decoded values: the "&" and "=" stayed inside "sku".
    EXPECT_THAT(recorded("/"), UnorderedElementsAre("/report?q=2&sku=a&b=c&st=2&x=", "/plain"));
    EXPECT_EQ(purchase->expandedURLStringForURLStringFormat("https://r.test/?s=@sku@"),
              "https://r.test/?s=a%26b%3Dc");
}

TEST_F(InAppPurchaseTest, TheSlotHandsAPurchaseToItsHandlerOrDropsItWithTheLogLine) {
    {
        CapturedLog log;
        stage->slot->adViewEvents()->didReceiveInAppPurchase(purchaseOf("coins"));
        environment.runUntilIdle();
        EXPECT_THAT(log.lines(), ElementsAre(HasSubstr(ZADSlotInAppPurchase::kNoDelegateMessage)));
    }
    stage->handler = std::make_shared<ApplicationPurchaseHandler>();
    auto purchase = purchaseOf("coins");
    stage->slot->adViewEvents()->didReceiveInAppPurchase(purchase);
    EXPECT_THAT(stage->handler->received, ElementsAre(purchase));
    // The default flow, once on, takes over from the application's handler.
    enableFlow();
    EXPECT_EQ(ZADSlotInAppPurchase::inAppPurchaseDelegate(stage->slot->slotDelegate()),
              ZADDefaultInAppPurchaseFlow::sharedInstance());
    ZADDefaultInAppPurchase::disableDefaultPurchaseFlow();
    EXPECT_EQ(ZADSlotInAppPurchase::inAppPurchaseDelegate(stage->slot->slotDelegate()),
              stage->handler);
}

TEST_F(InAppPurchaseTest, ADelegateThatDoesNotTakePaidPurchasesCannotTurnTheFlowOn) {
    ZADDefaultInAppPurchase::enableDefaultPurchaseFlowWithDelegate(
        std::make_shared<NotAPurchaseDelegate>());
    EXPECT_FALSE(ZADDefaultInAppPurchaseFlow::sharedInstance()->isDefaultPurchaseFlowEnabled());
    EXPECT_EQ(ZADSlotInAppPurchase::inAppPurchaseDelegate(stage->slot->slotDelegate()), nullptr);
}

TEST_F(InAppPurchaseTest, ABoughtPurchaseReachesTheDelegateAndSucceedsOnceFinished) {
    enableFlow();
    auto purchase = purchaseOf("coins", 3);
    stage->slot->adViewEvents()->didReceiveInAppPurchase(purchase);
    environment.runUntilIdle();
    EXPECT_THAT(SKPaymentQueue::defaultQueue()->confirmationAlert()->message(),
                HasSubstr("3 × 100 Coins for $0.99"));
    tapStoreSheet(SKPaymentQueue::kBuyTitle);
    ASSERT_EQ(delegate->paid.size(), 1u);
    const auto paid = delegate->paid[0];
    EXPECT_EQ(paid->productID(), "coins");
    EXPECT_EQ(paid->quantity(), 3);
    EXPECT_EQ(paid->inAppPurchase(), purchase);
    // Open until the application has delivered it.
    EXPECT_EQ(SKPaymentQueue::defaultQueue()->transactions().size(), 1u);
    EXPECT_TRUE(recorded("/report").empty());
    paid->finishTransaction();
    paid->finishTransaction();
    EXPECT_TRUE(SKPaymentQueue::defaultQueue()->transactions().empty());
    EXPECT_THAT(recorded("/report"), ElementsAre("/report?sku=coins&st=1"));
}

TEST_F(InAppPurchaseTest, ACancelledPaymentReportsCancelAndIsFinished) {
    enableFlow();
    auto purchase = purchaseOf("coins");
    stage->slot->adViewEvents()->didReceiveInAppPurchase(purchase);
    tapStoreSheet(SKPaymentQueue::kCancelTitle);
    EXPECT_EQ(purchase->purchaseStatus(), ZADInAppPurchase::Cancel);
    EXPECT_TRUE(delegate->paid.empty());
    EXPECT_TRUE(SKPaymentQueue::defaultQueue()->transactions().empty());
    EXPECT_TRUE(ZADDefaultInAppPurchaseFlow::sharedInstance()->activeInAppPurchases().empty());
    EXPECT_THAT(recorded("/report"), ElementsAre("/report?sku=coins&st=2"));
}

// A failed payment is a cancel when its code is 2, the store's cancel (the payment queue
// fails with no other domain), and an error for any other failure.
TEST_F(InAppPurchaseTest, AFailedPaymentReportsCancelForCodeTwoAndErrorOtherwise) {
    struct Case {
        std::shared_ptr<NSError> error;
        long status;
    };
    const Case cases[] = {
        {NSError::errorWithDomainCodeUserInfo(SKErrorDomain, SKErrorUnknown, {}),
         ZADInAppPurchase::Error},
        {NSError::errorWithDomainCodeUserInfo(SKErrorDomain, SKErrorStoreProductNotAvailable, {}),
         ZADInAppPurchase::Error},
        {nullptr, ZADInAppPurchase::Error},
        {NSError::errorWithDomainCodeUserInfo(SKErrorDomain, SKErrorPaymentCancelled, {}),
         ZADInAppPurchase::Cancel},
        {NSError::errorWithDomainCodeUserInfo("AnotherDomain", 2, {}), ZADInAppPurchase::Cancel},
    };
    enableFlow();
    auto flow = ZADDefaultInAppPurchaseFlow::sharedInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error ? c.error->domain() + " " + std::to_string(c.error->code()) : "none");
        auto purchase = purchaseOf("coins", 2);
        stage->slot->adViewEvents()->didReceiveInAppPurchase(purchase);
        environment.runUntilIdle();
        ASSERT_EQ(flow->activeInAppPurchases().size(), 1u);
        auto transaction = SKPaymentTransaction::initWithPaymentState(
            SKPayment::paymentWithProductIdentifierQuantity("coins", 2),
            SKPaymentTransactionState::Purchasing);
        transaction->setFailedWithError(c.error);
        flow->paymentQueueUpdatedTransactions(*SKPaymentQueue::defaultQueue(), {transaction});
        EXPECT_EQ(purchase->purchaseStatus(), c.status);
        EXPECT_TRUE(flow->activeInAppPurchases().empty());
        const auto reports = recorded("/report");
        ASSERT_EQ(reports.size(), static_cast<size_t>(&c - cases + 1));
        EXPECT_EQ(reports.back(), "/report?sku=coins&st=" + std::to_string(c.status));
    }
    EXPECT_TRUE(delegate->paid.empty());
}

// The store's own failure of a payment (too many waiting) reports an error to its purchase
// and finishes the transaction.
TEST_F(InAppPurchaseTest, AStoreFailureOtherThanCancelReportsError) {
    enableFlow();
    for (size_t i = 0; i < SKPaymentQueue::kMaximumWaitingPayments; ++i) {
        stage->slot->adViewEvents()->didReceiveInAppPurchase(purchaseOf("gems"));
    }
    environment.runUntilIdle();
    auto purchase = purchaseOf("coins");
    stage->slot->adViewEvents()->didReceiveInAppPurchase(purchase);
    environment.runUntilIdle();
    EXPECT_EQ(purchase->purchaseStatus(), ZADInAppPurchase::Error);
    EXPECT_THAT(recorded("/report?sku=coins"), ElementsAre("/report?sku=coins&st=0"));
    EXPECT_EQ(SKPaymentQueue::defaultQueue()->transactions().size(),
              SKPaymentQueue::kMaximumWaitingPayments);
}

TEST_F(InAppPurchaseTest, AnInvalidProductReportsInvalidLogsOnceAndShowsOneAlert) {
    enableFlow();
    CapturedLog log;
    auto purchase = purchaseOf("nope");
    stage->slot->adViewEvents()->didReceiveInAppPurchase(purchase);
    environment.runUntilIdle();
    EXPECT_EQ(purchase->purchaseStatus(), ZADInAppPurchase::InvalidProduct);
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("\"nope\" is not a valid product ID")));
    EXPECT_EQ(alertsTitled(ZADDefaultInAppPurchaseFlow::kUnavailableTitle), 1);
    EXPECT_EQ(SKPaymentQueue::defaultQueue()->confirmationAlert(), nullptr);
    // A purchase without a product is invalid at once.
    auto unnamed = purchaseOf("");
    stage->slot->adViewEvents()->didReceiveInAppPurchase(unnamed);
    EXPECT_EQ(unnamed->purchaseStatus(), ZADInAppPurchase::InvalidProduct);
}

// The store's answer is asked again: a product it did not know is found once it sells it,
// and one it stopped selling is no longer taken from the cache.
TEST_F(InAppPurchaseTest, AProductFirstInvalidIsFoundOnceTheStoreSellsIt) {
    enableFlow();
    auto first = purchaseOf("boots");
    stage->slot->adViewEvents()->didReceiveInAppPurchase(first);
    environment.runUntilIdle();
    EXPECT_EQ(first->purchaseStatus(), ZADInAppPurchase::InvalidProduct);
    EXPECT_FALSE(
        ZADInAppPurchaseProductCache::sharedInstance()->cachedProductForProductID("boots"));

    bootsOnSale = true;
    auto second = purchaseOf("boots");
    stage->slot->adViewEvents()->didReceiveInAppPurchase(second);
    environment.runUntilIdle();
    EXPECT_THAT(SKPaymentQueue::defaultQueue()->confirmationAlert()->message(), HasSubstr("Boots"));
    tapStoreSheet(SKPaymentQueue::kBuyTitle);
    ASSERT_EQ(delegate->paid.size(), 1u);
    EXPECT_EQ(delegate->paid[0]->inAppPurchase(), second);
    EXPECT_TRUE(ZADInAppPurchaseProductCache::sharedInstance()->cachedProductForProductID("boots"));
    delegate->paid[0]->finishTransaction();

    // No longer sold: a fresh answer drops it from the cache.
    bootsOnSale = false;
    std::optional<std::set<std::string>> invalid;
    ZADInAppPurchaseProductCache::sharedInstance()
        ->requestProductsWithProductIdentifiersQueueCompletionHandler(
            {"boots"}, DispatchQueue::mainQueue(),
            [&](const ZADProductsRequest::Products&,
                const std::optional<std::set<std::string>>& ids,
                const std::shared_ptr<NSError>&) { invalid = ids; });
    environment.runUntilIdle();
    ASSERT_TRUE(invalid);
    EXPECT_TRUE(invalid->contains("boots"));
    EXPECT_FALSE(
        ZADInAppPurchaseProductCache::sharedInstance()->cachedProductForProductID("boots"));
}

TEST_F(InAppPurchaseTest, ARefusedPurchaseReportsErrorAndShowsTheAlert) {
    enableFlow();
    delegate->shouldStart = false;
    auto purchase = purchaseOf("coins");
    stage->slot->adViewEvents()->didReceiveInAppPurchase(purchase);
    environment.runUntilIdle();
    EXPECT_THAT(recorded("/report"), ElementsAre("/report?sku=coins&st=0"));
    EXPECT_EQ(alertsTitled(ZADDefaultInAppPurchaseFlow::kUnavailableTitle), 1);
}

// A page that asks for purchases without end, through the opener as its "open" messages
// do: one confirmation sheet at a time, the rest refused with one log line while it is up;
// once the user has cancelled, none comes until the user taps the ad again.
TEST_F(InAppPurchaseTest, APageGetsOnePurchaseAtATime) {
    enableFlow();
    auto adView = ZADSlotRendering::adView(*stage->slot->adViewEvents());
    auto opener = openerOn(adView);
    const auto flood = [&] { floodWithPurchases(*opener, "coins"); };
    CapturedLog log;
    flood();
    EXPECT_EQ(sheetsShown(), 1);
    EXPECT_EQ(SKPaymentQueue::defaultQueue()->transactions().size(), 1u);
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("purchases refused while one runs")));

    tapStoreSheet(SKPaymentQueue::kCancelTitle);
    EXPECT_EQ(SKPaymentQueue::defaultQueue()->confirmationAlert(), nullptr)
        << "a purchase asked for while the sheet was up came after it";
    flood();
    EXPECT_EQ(sheetsShown(), 1) << "a purchase came after a cancel without a tap";

    adView->setTouched(true);
    flood();
    EXPECT_EQ(sheetsShown(), 2);
    EXPECT_EQ(SKPaymentQueue::defaultQueue()->transactions().size(), 1u);
    tapStoreSheet(SKPaymentQueue::kCancelTitle);
    flood();
    EXPECT_EQ(sheetsShown(), 2) << "the tap before the last cancel counted again";
    const auto whileOneRuns = HasSubstr("purchases refused while one runs");
    const auto untilATap = HasSubstr("purchases refused until the user taps the ad");
    EXPECT_THAT(log.lines(), ElementsAre(whileOneRuns, untilATap, whileOneRuns, untilATap));
}

// However a purchase ended, the page's next one waits for a tap on the ad: a page whose
// purchases queue up must not put up one sheet after another. The first needs no tap (the
// ad's auto-click protection is off).
TEST_F(InAppPurchaseTest, AfterAnyPurchaseTheNextWaitsForATap) {
    struct Case {
        const char* name;
        const char* productID;
        bool refused; // the application's delegate declines to start it
        std::function<void()> end;
    };
    const auto nothing = [] {}; // a purchase that could not start has ended already
    const Case cases[] = {
        {"bought and finished", "coins", false, [this] { buyAndFinish(); }},
        {"cancelled", "coins", false, [this] { tapStoreSheet(SKPaymentQueue::kCancelTitle); }},
        {"failed", "coins", true, nothing},
        {"invalid product", "nope", false, nothing},
    };
    enableFlow();
    auto adView = ZADSlotRendering::adView(*stage->slot->adViewEvents());
    // A confirmation sheet or, for a purchase that cannot start, the "unavailable" alert.
    const auto shown = [] {
        return sheetsShown() + alertsTitled(ZADDefaultInAppPurchaseFlow::kUnavailableTitle);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->shouldStart = !c.refused;
        if (&c != cases) {
            adView->setTouched(true); // the last case left the ad waiting for a tap
        }
        auto opener = openerOn(adView);
        const auto flood = [&] { floodWithPurchases(*opener, c.productID); };
        const long before = shown();
        flood();
        EXPECT_EQ(shown(), before + 1);
        c.end();
        flood();
        EXPECT_EQ(shown(), before + 1) << "a purchase came after the last one without a tap";
        adView->setTouched(true);
        flood();
        EXPECT_EQ(shown(), before + 2);
        c.end();
    }
}

// The user is done with a bought purchase once its sheet has gone, not when the
// application finishes it: a tap made in between lets the next sheet come.
TEST_F(InAppPurchaseTest, ATapWhileTheApplicationFinishesABoughtPurchaseCountsForTheNext) {
    enableFlow();
    auto adView = ZADSlotRendering::adView(*stage->slot->adViewEvents());
    auto opener = openerOn(adView);
    floodWithPurchases(*opener, "coins");
    tapStoreSheet(SKPaymentQueue::kBuyTitle);
    ASSERT_EQ(delegate->paid.size(), 1u);
    adView->setTouched(true);
    floodWithPurchases(*opener, "coins");
    EXPECT_EQ(sheetsShown(), 1) << "a purchase came while the application had not finished";
    delegate->paid[0]->finishTransaction();
    floodWithPurchases(*opener, "coins");
    EXPECT_EQ(sheetsShown(), 2);
}

// The rules hold for the ad, not for one opener: the screen a banner expands into has an
// opener of its own, and its page's purchase from there still waits for a tap, whether the
// last one was cancelled or bought and finished. A tap on the expanded ad lets it come.
TEST_F(InAppPurchaseTest, AnExpandedAdsPurchaseStillWaitsForATap) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"cancelled", [this] { tapStoreSheet(SKPaymentQueue::kCancelTitle); }},
        {"bought and finished", [this] { buyAndFinish(); }},
    };
    enableFlow();
    auto banner = ZADSlotRendering::adView(*stage->slot->adViewEvents());
    auto place = UIView::initWithFrame(stage->window->bounds());
    stage->showBanner(banner, place, environment);
    for (const auto& [name, end] : cases) {
        SCOPED_TRACE(name);
        banner->setTouched(true);
        auto bannerOpener = openerOn(banner);
        const long before = sheetsShown();
        floodWithPurchases(*bannerOpener, "coins");
        EXPECT_EQ(sheetsShown(), before + 1);
        end();
        auto expanded = stage->expand(*bannerOpener, environment);
        ASSERT_TRUE(expanded);
        // As the expanded screen's delegate tells its opener before it routes a message.
        auto expandedOpener = expanded->adViewDelegate()->opener();
        expandedOpener->setViewController(expanded);
        expandedOpener->setAdView(banner);
        floodWithPurchases(*expandedOpener, "coins");
        EXPECT_EQ(sheetsShown(), before + 1) << "the expanded page's purchase came without a tap";
        banner->setTouched(true);
        floodWithPurchases(*expandedOpener, "coins");
        EXPECT_EQ(sheetsShown(), before + 2);
        tapStoreSheet(SKPaymentQueue::kCancelTitle);
        expanded->relinquishScreenWithCompletion(nullptr);
        environment.fastForwardBy(1);
    }
}

// A refresh of the slot does not start its purchases over. A new ad's first purchase goes
// with no tap (auto-click protection off) while no purchase of the slot has ended; once one
// has, however it ended and however often the server refreshes the slot, the next waits
// for a tap of the ad shown: a tap of the last ad, even after that end, does not count. A
// purchase still up at the refresh holds the new ad's until it ends, and then the tap.
TEST_F(InAppPurchaseTest, ANewAdsFirstPurchaseNeedsNoTapOnlyWhileNoPurchaseOfTheSlotHasEnded) {
    enableFlow();
    auto adView = ZADSlotRendering::adView(*stage->slot->adViewEvents());
    auto opener = openerOn(adView);
    stage->loadReadyAd(environment);
    stage->loadReadyAd(environment);
    floodWithPurchases(*opener, "coins");
    ASSERT_EQ(sheetsShown(), 1) << "a new ad's first purchase was refused while none had ended";

    const auto cancel = [this] { tapStoreSheet(SKPaymentQueue::kCancelTitle); };
    const struct {
        const char* name;
        std::function<void()> end; // how the sheet up ends before the refreshes, if it does
        bool tapLastAd;            // the user taps the last ad after that end
    } cases[] = {
        {"bought and finished", [this] { buyAndFinish(); }, false},
        {"cancelled", cancel, false},
        {"cancelled, the last ad tapped after", cancel, true},
        {"still up at the refresh", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long before = sheetsShown();
        if (c.end) {
            c.end();
            if (c.tapLastAd) {
                adView->setTouched(true);
            }
        }
        for (int refresh = 0; refresh < 3; ++refresh) {
            stage->loadReadyAd(environment);
            floodWithPurchases(*opener, "coins");
            if (!c.end && refresh == 0) {
                cancel(); // the last ad's sheet, after the new ad asked
            }
        }
        EXPECT_EQ(sheetsShown(), before) << "a refreshed ad put up a sheet with no tap";
        adView->setTouched(true);
        floodWithPurchases(*opener, "coins");
        EXPECT_EQ(sheetsShown(), before + 1) << "the tap on the new ad did not let it ask";
    }
    cancel();
}

// An application's handler that does not keep the purchases it is handed: one let go
// without an outcome ends all the same, and the page's next one waits for a tap.
TEST_F(InAppPurchaseTest, APurchaseLetGoWithoutAnOutcomeEndsIt) {
    stage->handler = std::make_shared<ApplicationPurchaseHandler>();
    stage->handler->keepsPurchases = false;
    auto adView = ZADSlotRendering::adView(*stage->slot->adViewEvents());
    auto opener = openerOn(adView);
    floodWithPurchases(*opener, "coins");
    EXPECT_EQ(stage->handler->handedOver, 1);
    adView->setTouched(true);
    floodWithPurchases(*opener, "coins");
    EXPECT_EQ(stage->handler->handedOver, 2);
}

// The default flow turned off while a purchase runs lets it go: the ad's next purchase,
// after a tap, reaches the application's own handler.
TEST_F(InAppPurchaseTest, TurningTheFlowOffLetsGoOfThePurchaseUnderWay) {
    enableFlow();
    auto adView = ZADSlotRendering::adView(*stage->slot->adViewEvents());
    auto opener = openerOn(adView);
    floodWithPurchases(*opener, "coins");
    ASSERT_EQ(ZADDefaultInAppPurchaseFlow::sharedInstance()->activeInAppPurchases().size(), 1u);
    ZADDefaultInAppPurchase::disableDefaultPurchaseFlow();
    EXPECT_TRUE(ZADDefaultInAppPurchaseFlow::sharedInstance()->activeInAppPurchases().empty());
    stage->handler = std::make_shared<ApplicationPurchaseHandler>();
    adView->setTouched(true);
    floodWithPurchases(*opener, "coins");
    EXPECT_EQ(stage->handler->received.size(), 1u);
}

// Turned off while the store looks the product up, the flow makes no payment when the
// answer comes, and lets the purchase go: the ad's next purchase, after a tap, reaches the
// application's own handler.
TEST_F(InAppPurchaseTest, TurningTheFlowOffWhileTheProductIsLookedUpMakesNoPayment) {
    enableFlow();
    auto adView = ZADSlotRendering::adView(*stage->slot->adViewEvents());
    auto opener = openerOn(adView);
    opener->openInAppPurchaseQuantityReportingURLStringFormats("coins", 1, {});
    ZADDefaultInAppPurchase::disableDefaultPurchaseFlow();
    environment.runUntilIdle();
    EXPECT_EQ(sheetsShown(), 0) << "the store's sheet came with the flow off";
    EXPECT_TRUE(SKPaymentQueue::defaultQueue()->transactions().empty());
    stage->handler = std::make_shared<ApplicationPurchaseHandler>();
    adView->setTouched(true);
    floodWithPurchases(*opener, "coins");
    EXPECT_EQ(stage->handler->received.size(), 1u) << "the ad's purchases stayed refused";

    // A purchase someone else still holds makes no payment either (a product no other test
    // looks up, so that none has it cached).
    stage->handler.reset();
    enableFlow();
    const auto held = purchaseOf("stars");
    stage->slot->adViewEvents()->didReceiveInAppPurchase(held);
    ZADDefaultInAppPurchase::disableDefaultPurchaseFlow();
    environment.runUntilIdle();
    EXPECT_EQ(sheetsShown(), 0) << "a purchase held elsewhere was paid with the flow off";
}

// The tap is measured against all the ad views' touches, not against the view its opener
// has when the purchase ends: one that has none then (its screen went) still makes the
// next purchase wait, though the ad was touched before.
TEST_F(InAppPurchaseTest, APurchaseEndingWithoutAnAdViewStillWaitsForATap) {
    enableFlow();
    auto adView = ZADSlotRendering::adView(*stage->slot->adViewEvents());
    adView->setTouched(true);
    auto opener = openerOn(adView);
    floodWithPurchases(*opener, "coins");
    opener->setAdView({});
    tapStoreSheet(SKPaymentQueue::kCancelTitle);
    opener->setAdView(adView);
    floodWithPurchases(*opener, "coins");
    EXPECT_EQ(sheetsShown(), 1) << "the touch before the purchase counted for the next";
    adView->setTouched(true);
    floodWithPurchases(*opener, "coins");
    EXPECT_EQ(sheetsShown(), 2);
}

// Each transaction takes one of two equal purchases, never both.
TEST_F(InAppPurchaseTest, TwoEqualPurchasesAreMatchedOneEach) {
    enableFlow();
    auto first = purchaseOf("coins");
    auto second = purchaseOf("coins");
    stage->slot->adViewEvents()->didReceiveInAppPurchase(first);
    stage->slot->adViewEvents()->didReceiveInAppPurchase(second);
    tapStoreSheet(SKPaymentQueue::kBuyTitle);
    tapStoreSheet(SKPaymentQueue::kBuyTitle);
    ASSERT_EQ(delegate->paid.size(), 2u);
    EXPECT_THAT(
        (std::vector{delegate->paid[0]->inAppPurchase(), delegate->paid[1]->inAppPurchase()}),
        UnorderedElementsAre(first, second));
    EXPECT_TRUE(ZADDefaultInAppPurchaseFlow::sharedInstance()->activeInAppPurchases().empty());
}

// A purchase the user bought and the application never finished comes back at the next
// launch; a finished one never does.
TEST_F(InAppPurchaseTest, AnUnfinishedTransactionIsDeliveredAgainAtTheNextLaunch) {
    enableFlow();
    stage->slot->adViewEvents()->didReceiveInAppPurchase(purchaseOf("coins"));
    tapStoreSheet(SKPaymentQueue::kBuyTitle);
    ASSERT_EQ(delegate->paid.size(), 1u);
    // The next launch.
    ZADDefaultInAppPurchaseFlow::resetForTesting();
    SKPaymentQueue::resetForTesting();
    delegate->paid.clear();
    enableFlow();
    environment.runUntilIdle();
    ASSERT_EQ(delegate->paid.size(), 1u);
    EXPECT_EQ(delegate->paid[0]->productID(), "coins");
    delegate->paid[0]->finishTransaction();
    ZADDefaultInAppPurchaseFlow::resetForTesting();
    SKPaymentQueue::resetForTesting();
    delegate->paid.clear();
    enableFlow();
    environment.runUntilIdle();
    EXPECT_TRUE(delegate->paid.empty());
}

TEST_F(InAppPurchaseTest, ConversionPricesAreCutToSixDecimalsWithoutGrouping) {
    const std::pair<double, const char*> cases[] = {
        {0.99, "0.99"},           {0.29, "0.29"},   {1.23456789, "1.234567"},  {5, "5"},
        {1234567.5, "1234567.5"}, {0.0000009, "0"}, {-1.2345671, "-1.234568"},
    };
    for (const auto& [price, text] : cases) {
        EXPECT_EQ(ZADInAppPurchaseTransactionReporter::formattedPrice(price), text) << price;
    }
}

TEST_F(InAppPurchaseTest, AnEquivalentMeasurementClassKeepsTheReporterOff) {
    struct Case {
        const char* name;
        PlistValue setting;
        bool enabled;
    };
    const Case cases[] = {
        {"the default names a class this process lacks", PlistValue(), true},
        {"a list naming a registered class", PlistValue(PlistValue::Array{"Missing", "UIView"}),
         false},
        {"the server's text naming one", PlistValue("Missing, UIView"), false},
        {"a list of classes this process lacks", PlistValue(PlistValue::Array{"Missing"}), true},
    };
    auto defaults = NSUserDefaults::standardUserDefaults();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults->setObjectForKey(c.setting,
                                  ZADInAppPurchaseTransactionReporter::kEquivalentClassesKey);
        ZADInAppPurchaseTransactionReporter::resetForTesting();
        EXPECT_EQ(ZADInAppPurchaseTransactionReporter::sharedInstance()->shouldBeEnabled(),
                  c.enabled);
    }
}

// One ping per purchased transaction, with the price and currency of a product the store
// knows (cached or asked for), none for failed or restored ones.
TEST_F(InAppPurchaseTest, EachPurchasedTransactionSendsOneConversionPing) {
    auto reporter = ZADInAppPurchaseTransactionReporter::sharedInstance();
    reporter->enableReporting();
    // "gems" is cached already; the store is asked about the others.
    ZADInAppPurchaseProductCache::sharedInstance()
        ->requestProductsWithProductIdentifiersQueueCompletionHandler(
            {"gems"}, DispatchQueue::mainQueue(), [](const auto&, const auto&, const auto&) {});
    environment.runUntilIdle();
    ASSERT_NE(ZADInAppPurchaseProductCache::sharedInstance()->cachedProductForProductID("gems"),
              nullptr);

    const auto transaction = [](const std::string& sku, SKPaymentTransactionState state) {
        auto made = SKPaymentTransaction::initWithPaymentState(
            SKPayment::paymentWithProductIdentifierQuantity(sku, 2), state);
        if (state == SKPaymentTransactionState::Purchased) {
            made->setPurchasedWithIdentifierDate(
                "tx-" + sku, NSDate::dateWithTimeIntervalSince1970(1500000000.25));
        }
        return made;
    };
    reporter->paymentQueueUpdatedTransactions(
        *SKPaymentQueue::defaultQueue(),
        {transaction("gems", SKPaymentTransactionState::Purchased),
         transaction("coins", SKPaymentTransactionState::Failed),
         transaction("coins", SKPaymentTransactionState::Restored),
         transaction("a&b", SKPaymentTransactionState::Purchased),
         transaction("badge", SKPaymentTransactionState::Purchased),
         transaction("unknown", SKPaymentTransactionState::Purchased)});
    const auto pings = recorded("/zadpage/conversion/");
    ASSERT_EQ(pings.size(), 4u);
    const auto pingFor = [&pings](const std::string& sku) {
        for (const auto& ping : pings) {
            if (ping.find("&sku=" + sku + "&") != std::string::npos) {
                return ping;
            }
        }
        return std::string();
    };
    EXPECT_THAT(pingFor("gems"), HasSubstr("currency_code=EUR&"));
    EXPECT_THAT(pingFor("gems"), HasSubstr("&price=1.234567&quantity=2&"));
    EXPECT_THAT(pingFor("gems"), HasSubstr("&timestamp=1500000000.250000&transaction_id=tx-gems"));
    EXPECT_THAT(pingFor("gems"), HasSubstr("iap_source=auto&"));
    // Escaped on the way: the recorder shows the decoded "&", still one value.
    EXPECT_THAT(pingFor("a&b"), HasSubstr("&price=5&quantity=2&"));
    EXPECT_THAT(pingFor("badge"), HasSubstr("&price=missing&"));
    EXPECT_THAT(pingFor("unknown"), HasSubstr("&price=&"));
    EXPECT_THAT(pingFor("unknown"), HasSubstr("currency_code=&"));
}

} // namespace
