// The store product sheet against a loopback store: the product's record looked up and
// shown (with its icon), the load's answer for a found item, an unknown one, a garbage
// answer and a store that is down, and a real tap on "Done" reaching the delegate (or
// dismissing a sheet that has none).
#include "harness/TouchInjector.h"
#include "platform/foundation/EventLog.h"
#include "platform/storekit/SKProductsRequest.h"
#include "platform/storekit/SKStoreProductViewController.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/LoopbackStore.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Counts each finish call and dismisses the sheet without animation, so a test can tell the
// delegate's dismissal apart from the one the sheet does itself when it has no delegate.
class RecordingDelegate : public SKStoreProductViewControllerDelegate {
public:
    void productViewControllerDidFinish(SKStoreProductViewController& sheet) override {
        ++finished;
        sheet.dismissViewControllerAnimatedCompletion(false, nullptr);
    }
    int finished = 0;
};

// Each test starts with a cleared event log and a started loopback store that the products request
// is pointed at. The store answers by default with app 7 and no icon, and a key window's root
// presents the sheet.
class SKStoreProductViewControllerTest : public testing::Test {
protected:
    SKStoreProductViewControllerTest() {
        EventLog::clear();
        // A failed start is only recorded here, so a test can still run against a store that is
        // not listening; its own checks then fail.
        EXPECT_TRUE(store.start());
        SKProductsRequest::setStoreURL(store.baseURL());
        // DoneTellsTheDelegateWhichDismisses loads item 7 without setting an answer, so it depends
        // on this default; other tests set their own answer first.
        store.setAnswer({200, appAnswer(7)});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    // Fast-forwarding over one transition length means the sheet is on screen, and any log line
    // shown on presentation is written, when this returns.
    void present() {
        root->presentViewControllerAnimatedCompletion(sheet, true, nullptr);
        environment.fastForwardBy(UIViewController::kTransitionDuration);
    }
    // Taps only when exactly one view in the window has the Done label; with none or several it
    // returns false without touching anything, so the test cannot tap the wrong view.
    bool tapDone() {
        const auto views =
            TouchInjector::viewsWithLabel(window, SKStoreProductViewController::kDoneTitle);
        return views.size() == 1 && TouchInjector::tapAt(TouchInjector::tapPointOfView(*views[0]));
    }

    // The store's answer about one app, its icon at `iconURL` (none: no icon).
    static std::string appAnswer(unsigned long trackId, const std::string& iconURL = "") {
        // The artist record comes first and resultCount says 2, so the lookup has to pick the
        // result whose trackId matches rather than the first one; an empty iconURL leaves
        // artworkUrl100 as an empty string.
        return R"({"resultCount":2,"results":[{"wrapperType":"artist","artistId":5},)"
               R"({"trackId":)" +
               std::to_string(trackId) +
               R"(,"trackName":"Puzzle Frames","artistName":"Zivido Studio",)"
               R"("formattedPrice":"$2.99","artworkUrl100":")" +
               iconURL + R"("}]})";
    }

    // Members are built in declaration order, so the task environment exists before the store and
    // views and is destroyed after them.
    TaskEnvironment environment;
    LoopbackStore store;
    // These are built before the constructor body runs, which is why the constructor can already
    // attach root to window.
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<UIViewController> root = UIViewController::init();
    std::shared_ptr<SKStoreProductViewController> sheet = SKStoreProductViewController::init();
};

// The load asks the store for the item and answers from what the store said; only a
// numbered item is asked for at all.
TEST_F(SKStoreProductViewControllerTest, TheLoadAnswersFromTheStoresRecord) {
    const std::string kUnavailable = "The product is not available: ";
    struct Case {
        const char* name;
        SKStoreProductViewController::Parameters parameters;
        LoopbackStore::Answer answer;
        bool asked;
        long error; // -1: found
        std::string shown;
    };
    // The campaign token rides along with every item, yet the request checked at the end carries
    // only the id, so extra parameters must not reach the lookup.
    const auto item = [](const char* identifier) {
        return SKStoreProductViewController::Parameters{
            {SKStoreProductParameterITunesItemIdentifier, identifier},
            {SKStoreProductParameterCampaignToken, "spring"}};
    };
    // In the cases that do not ask, the answer is empty and the request count must not change.
    // "00" is refused like "4x2", without asking. A found record shows name, maker and price, one
    // per line, and a record with a text trackId and only a sellerName is still found.
    const Case cases[] = {
        {"found",
         item("42"),
         {200, appAnswer(42)},
         true,
         -1,
         "Puzzle Frames\nZivido Studio\n$2.99"},
        {"identifier written as text",
         item("42"),
         {200, R"({"results":[{"trackId":"42","trackName":"Sketch Pad","sellerName":"Zivido"}]})"},
         true,
         -1,
         "Sketch Pad\nZivido"},
        {"unknown item",
         item("43"),
         {200, appAnswer(42)},
         true,
         SKErrorStoreProductNotAvailable,
         kUnavailable + "the store has no item 43"},
        {"empty results",
         item("43"),
         {200, R"({"resultCount":0,"results":[]})"},
         true,
         SKErrorStoreProductNotAvailable,
         kUnavailable + "the store has no item 43"},
        {"store fails",
         item("42"),
         {500, appAnswer(42)},
         true,
         SKErrorStoreProductNotAvailable,
         kUnavailable + "the store did not answer"},
        {"garbage",
         item("42"),
         {200, "\x01<html>not json"},
         true,
         SKErrorUnknown,
         "The store's answer about product 42 is unreadable"},
        {"results not a list",
         item("42"),
         {200, R"({"results":{"trackId":42}})"},
         true,
         SKErrorUnknown,
         "The store's answer about product 42 is unreadable"},
        {"record without a name",
         item("42"),
         {200, R"({"results":[{"trackId":42,"trackName":7}]})"},
         true,
         SKErrorUnknown,
         "The store's record of product 42 has no name"},
        {"no identifier",
         {{SKStoreProductParameterAffiliateToken, "aff"}},
         {},
         false,
         SKErrorStoreProductNotAvailable,
         kUnavailable + "no item of that identifier"},
        {"not a number",
         item("4x2"),
         {},
         false,
         SKErrorStoreProductNotAvailable,
         kUnavailable + "no item of that identifier"},
        {"zero",
         item("00"),
         {},
         false,
         SKErrorStoreProductNotAvailable,
         kUnavailable + "no item of that identifier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.setAnswer(c.answer);
        // The store keeps its requests across cases, so the count taken before the load gives this
        // case's increase.
        const size_t asked = store.requests().size();
        // A new controller for each case keeps an earlier case's product and description from
        // carrying over.
        auto product = SKStoreProductViewController::init();
        std::optional<bool> answer;
        std::shared_ptr<NSError> error;
        product->loadProductWithParametersCompletionBlock(
            c.parameters, [&](bool result, const std::shared_ptr<NSError>& failure) {
                answer = result;
                error = failure;
            });
        // The completion must not run inside the load call itself; it may only run once the
        // environment runs queued work.
        EXPECT_FALSE(answer) << "the answer comes later, on the main queue";
        environment.runUntilIdle();
        ASSERT_TRUE(answer);
        // With error -1 standing for found, success is expected exactly when c.error is negative,
        // and a null error compares as -1.
        EXPECT_EQ(*answer, c.error < 0);
        EXPECT_EQ(error ? error->code() : -1, c.error);
        EXPECT_EQ(product->product().has_value(), c.error < 0);
        EXPECT_EQ(product->productDescription(), c.shown);
        const auto requests = store.requests();
        ASSERT_EQ(requests.size(), asked + (c.asked ? 1 : 0));
        if (c.asked) {
            // at("id") is only reached when the case asked, so the "no identifier" case, which has
            // no id key, never throws here.
            EXPECT_EQ(requests.back(), "/lookup?id=" + c.parameters.at("id"));
        }
    }
}

// A store that is down, or none at all, is a product not available, never a wait without end.
TEST_F(SKStoreProductViewControllerTest, NoStoreToAskIsAProductNotAvailable) {
    // A closed loopback port and an empty store URL must both end in an error once queued work
    // runs out, rather than leaving the completion pending.
    for (const std::string& url :
         {"http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()), std::string()}) {
        SCOPED_TRACE(url);
        SKProductsRequest::setStoreURL(url);
        std::shared_ptr<NSError> error;
        sheet->loadProductWithParametersCompletionBlock(
            {{SKStoreProductParameterITunesItemIdentifier, "42"}},
            [&](bool, const std::shared_ptr<NSError>& failure) { error = failure; });
        environment.runUntilIdle();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), SKErrorStoreProductNotAvailable);
        // The same sheet serves both URLs, and neither failed load may leave a product on it.
        EXPECT_FALSE(sheet->product());
    }
}

// The record's icon is fetched and shown; a catalogue's icon that is no picture, or a plain
// http icon from another host than the loopback, leaves the sheet without one.
TEST_F(SKStoreProductViewControllerTest, TheRecordsIconIsShown) {
    // An 8 by 8 drawn picture, encoded as PNG, gives the store a real image whose size can be
    // checked on the sheet.
    UIGraphicsBeginImageContext(CGSizeMake(8, 8));
    auto picture = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto png = UIImagePNGRepresentation(picture);
    ASSERT_TRUE(png);
    struct Case {
        const char* name;
        std::string iconURL;
        bool shown;
    };
    const Case cases[] = {
        {"picture", store.putFile("icon.png", *png), true},
        {"not a picture", store.putFile("icon.txt", {'h', 'i'}), false},
        {"missing", store.baseURL() + "/files/none.png", false},
        {"another http host", "http://icons.store.example/icon.png", false},
        {"a file", "file:///etc/passwd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same sheet is loaded again for each icon; the load is still found in every case,
        // since a missing or refused icon only leaves the sheet without one.
        store.setAnswer({200, appAnswer(42, c.iconURL)});
        bool found = false;
        sheet->loadProductWithParametersCompletionBlock(
            {{SKStoreProductParameterITunesItemIdentifier, "42"}},
            [&](bool result, const std::shared_ptr<NSError>&) { found = result; });
        environment.runUntilIdle();
        EXPECT_TRUE(found);
        // This stops the case when an icon that should be shown is null, before size() would be
        // called on it.
        ASSERT_TRUE(sheet->icon() != nullptr || !c.shown);
        EXPECT_EQ(sheet->icon() != nullptr, c.shown);
        if (c.shown) {
            EXPECT_EQ(sheet->icon()->size(), CGSizeMake(8, 8));
        }
    }
}

// The sheet's "store" line names the product once its lookup has ended, whether the sheet
// came up before the answer or after it.
TEST_F(SKStoreProductViewControllerTest, TheStoreLineNamesTheProductFound) {
    store.setAnswer({200, appAnswer(42)});
    // The load starts before the sheet is presented; the store line must still appear exactly once
    // after presentation.
    sheet->loadProductWithParametersCompletionBlock(
        {{SKStoreProductParameterITunesItemIdentifier, "42"}}, nullptr);
    present();
    const auto entries = EventLog::entries();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "store: Puzzle Frames (product 42)"), 1);

    auto early = SKStoreProductViewController::init();
    // The first sheet is finished and its transition waited out, so the root is free to present
    // the second.
    sheet->finish();
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    // Presented without animation, so running queued work is enough to put it on screen before its
    // load starts.
    root->presentViewControllerAnimatedCompletion(early, false, nullptr);
    environment.runUntilIdle();
    // The unknown item must add exactly one log line, the failure text, after the sheet is already
    // shown.
    const size_t before = EventLog::entries().size();
    early->loadProductWithParametersCompletionBlock(
        {{SKStoreProductParameterITunesItemIdentifier, "43"}}, nullptr);
    environment.runUntilIdle();
    ASSERT_EQ(EventLog::entries().size(), before + 1);
    EXPECT_EQ(EventLog::entries().back(),
              "store: The product is not available: the store has no item 43");
}

// A second load replaces the first: the first's completion hears an error and its late
// answer changes nothing on the sheet.
TEST_F(SKStoreProductViewControllerTest, ANewLoadReplacesOneRunning) {
    store.setAnswer({200, appAnswer(42)});
    std::vector<bool> answers;
    const auto record = [&](bool result, const std::shared_ptr<NSError>&) {
        answers.push_back(result);
    };
    sheet->loadProductWithParametersCompletionBlock(
        {{SKStoreProductParameterITunesItemIdentifier, "41"}}, record);
    // The second load starts before the first can answer; the completions may run in either order,
    // hence the sort, and the first one must hear false.
    sheet->loadProductWithParametersCompletionBlock(
        {{SKStoreProductParameterITunesItemIdentifier, "42"}}, record);
    environment.runUntilIdle();
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    ASSERT_TRUE(sheet->product());
    // The sheet keeps item 42, so the first load's late answer did not overwrite it.
    EXPECT_EQ(sheet->product()->identifier, "42");
}

TEST_F(SKStoreProductViewControllerTest, DoneTellsTheDelegateWhichDismisses) {
    auto delegate = std::make_shared<RecordingDelegate>();
    sheet->setDelegate(delegate);
    sheet->loadProductWithParametersCompletionBlock(
        {{SKStoreProductParameterITunesItemIdentifier, "7"}}, nullptr);
    present();
    ASSERT_EQ(root->presentedViewController(), sheet);
    // Item 7 matches the fixture's default answer, so the last log line names the product once the
    // sheet is shown.
    EXPECT_EQ(EventLog::entries().back(), "store: Puzzle Frames (product 7)");
    ASSERT_TRUE(tapDone());
    // No fast-forward over a transition: the delegate's unanimated dismissal alone must clear the
    // presented controller.
    environment.runUntilIdle();
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// With no delegate and no load, Done dismisses the sheet itself, animated, so the test waits out
// one transition length before checking.
TEST_F(SKStoreProductViewControllerTest, DoneWithoutADelegateDismissesTheSheet) {
    present();
    ASSERT_TRUE(tapDone());
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

} // namespace
