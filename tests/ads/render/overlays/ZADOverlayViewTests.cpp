// The HTML overlay of a native ad on scripted pages: what the ad's page may load into it
// (and from which bases), the "id" stamped on the overlay page's messages (a flood of them
// capped), and the overlay taken down with its ad view.
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewDelegate.h"
#include "ads/render/overlays/ZADOverlayAdViewDelegate.h"
#include "ads/render/overlays/ZADOverlayView.h"
#include "platform/foundation/ErrorOr.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/PageCommands.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

PlistValue message(PlistValue::Dictionary entries) {
    return PlistValue(std::move(entries));
}

class OverlayViewTest : public ::testing::Test {
protected:
    OverlayViewTest() {
        FakeWebViewEngine::install();
        adView = ZADAdView::initWithFrame(CGRectMake(0, 0, 300, 250));
        adPage = FakeWebViewEngine::latest();
        adView->setDelegate(adViewDelegate);
        overlay->setAdView(adView);
    }
    // The ad's page (or the overlay's) sends a message.
    void send(FakeWebViewEngine* page, const std::string& url) {
        page->navigate("zmsg://ad/" + url, UIWebViewNavigationType::Other);
        environment.runUntilIdle();
    }
    FakeWebViewEngine* overlayPage() const { return FakeWebViewEngine::latest(); }
    // Loads HTML with the id into the overlay and lets the overlay page finish loading.
    void loadWithID(const std::string& id) {
        send(adPage, "loadHtml?overlayHtml=%3Cp%3Ehi%3C%2Fp%3E&id=" + id);
        ASSERT_TRUE(overlay->overlayView());
        overlayPage()->finishLoad();
        environment.runUntilIdle();
    }

    TaskEnvironment environment;
    std::shared_ptr<ZADAdView> adView;
    FakeWebViewEngine* adPage = nullptr;
    std::shared_ptr<ZADAdViewDelegate> adViewDelegate = ZADAdViewDelegate::init();
    std::shared_ptr<ZADOverlayView> overlay =
        ZADOverlayView::initWithFrame(CGRectMake(0, 0, 300, 250));
};

TEST_F(OverlayViewTest, HTMLLoadsOnlyWithAWebOrBlankBase) {
    struct Case {
        const char* query;
        const char* loadedBase; // null: nothing loads
    };
    const Case cases[] = {
        {"loadHtml?baseUrl=https%3A%2F%2Fads.test%2F", nullptr},
        {"loadHtml?overlayHtml=%3Cp%3E", "about:blank"},
        {"loadHtml?overlayHtml=%3Cp%3E&baseUrl=https%3A%2F%2Fads.test%2F", "https://ads.test/"},
        {"loadHtml?overlayHtml=%3Cp%3E&baseUrl=http%3A%2F%2Fads.test%2F", "http://ads.test/"},
        {"loadHtml?overlayHtml=%3Cp%3E&baseUrl=about%3Ablank", "about:blank"},
        // No local file may be read through the overlay.
        {"loadHtml?overlayHtml=%3Cp%3E&baseUrl=file%3A%2F%2F%2Fetc%2F", nullptr},
        {"loadHtml?overlayHtml=%3Cp%3E&baseUrl=FILE%3A%2F%2F%2Fhome%2F", nullptr},
        {"loadHtml?overlayHtml=%3Cp%3E&baseUrl=javascript%3Aalert(1)", nullptr},
        {"loadHtml?overlayHtml=%3Cp%3E&baseUrl=about%3Asrcdoc", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        overlay->removeOverlaySubview();
        const auto before = overlay->loadOverlayUserInfo();
        send(adPage, c.query);
        if (!c.loadedBase) {
            EXPECT_FALSE(overlay->overlayView());
            EXPECT_EQ(overlay->loadOverlayUserInfo(), before);
            continue;
        }
        ASSERT_TRUE(overlay->overlayView());
        EXPECT_THAT(overlayPage()->calls, ElementsAre(std::string("html ") + c.loadedBase));
        EXPECT_TRUE(overlay->loadOverlayUserInfo());
    }
}

TEST_F(OverlayViewTest, TheOverlayPagesMessagesCarryTheLoadedID) {
    loadWithID("X");
    EXPECT_EQ(overlay->overlayIdentifier(), std::optional<std::string>("X"));
    EXPECT_FALSE(overlay->loadOverlayUserInfo());
    send(overlayPage(), "sendMessageToSdk?text=one");
    send(overlayPage(), "sendMessageToSdk?text=two&id=Y");
    EXPECT_THAT(messagesSentTo(*adPage, "sendMessageToNativeJs"),
                ElementsAre(message({{"messageType", "htmlLoaded"}, {"id", "X"}}),
                            message({{"text", "one"}, {"id", "X"}}),
                            message({{"text", "two"}, {"id", "Y"}})));
}

TEST_F(OverlayViewTest, AFloodOfTheOverlayPagesMessagesIsCapped) {
    loadWithID("X");
    const size_t cap = ZADAdViewDelegate::kMaximumPendingZMSGMessages;
    // Sent in one go, before any of them is handled.
    for (size_t i = 0; i < cap + 50; ++i) {
        overlayPage()->navigate("zmsg://ad/sendMessageToSdk?i=" + std::to_string(i),
                                UIWebViewNavigationType::Other);
    }
    environment.runUntilIdle();
    // The load's own message, and as many of the page's as may wait.
    EXPECT_EQ(messagesSentTo(*adPage, "sendMessageToNativeJs").size(), cap + 1);
}

TEST_F(OverlayViewTest, AFailedLoadClearsTheID) {
    loadWithID("X");
    send(adPage, "loadHtml?overlayHtml=%3Cp%3E&id=Z");
    overlayPage()->failLoad(makeError("test", 1, "gone"));
    environment.runUntilIdle();
    EXPECT_FALSE(overlay->overlayIdentifier());
    EXPECT_FALSE(overlay->loadOverlayUserInfo());
    send(overlayPage(), "sendMessageToSdk?text=after");
    EXPECT_EQ(messagesSentTo(*adPage, "sendMessageToNativeJs").back(),
              message({{"text", "after"}}));
}

// An overlay whose page went unasked (its process, shared or not, ended) shows nothing: it
// is taken down and hidden, and the ad's next HTML makes a new one.
TEST_F(OverlayViewTest, AnOverlayWhosePageGoesIsTakenDownUntilTheNextHTML) {
    loadWithID("X");
    send(adPage, "showOverlay");
    ASSERT_FALSE(overlay->isHidden());
    std::weak_ptr<ZADAdView> ended = overlay->overlayView();
    overlayPage()->endPage(UIWebViewPageEnd::MemoryBound);
    environment.runUntilIdle();
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_FALSE(overlay->overlayView());
    EXPECT_TRUE(ended.expired());
    EXPECT_FALSE(overlay->overlayIdentifier());

    loadWithID("Y");
    send(adPage, "showOverlay");
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_EQ(overlay->overlayIdentifier(), "Y");
}

TEST_F(OverlayViewTest, ThePagesShowHideAndMessageTheOverlay) {
    EXPECT_TRUE(overlay->isHidden());
    send(adPage, "showOverlay");
    EXPECT_FALSE(overlay->isHidden());
    send(adPage, "hideOverlay");
    EXPECT_TRUE(overlay->isHidden());
    // A message to the overlay page makes the overlay, and goes as JSON, quotes and all.
    send(adPage, "sendMessageToNativeJs?text=%22%29%3Balert%281%29%3B%2F%2F");
    ASSERT_TRUE(overlay->overlayView());
    EXPECT_THAT(messagesSentTo(*overlayPage(), "sendMessageToSdk"),
                ElementsAre(message({{"text", "\");alert(1);//"}})));
    send(adPage, "showOverlay");
    send(overlayPage(), "hideOverlay");
    EXPECT_TRUE(overlay->isHidden());
}

TEST_F(OverlayViewTest, ChangingTheAdViewTakesTheOverlayDown) {
    loadWithID("X");
    send(adPage, "showOverlay");
    std::weak_ptr<ZADAdView> dropped = overlay->overlayView();
    auto other = ZADAdView::initWithFrame(CGRectMake(0, 0, 300, 250));
    auto otherPage = FakeWebViewEngine::latest();
    other->setDelegate(adViewDelegate);
    overlay->setAdView(other);
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_FALSE(overlay->overlayView());
    EXPECT_TRUE(dropped.expired());
    // The old ad's page is heard no more; the new one's is.
    send(adPage, "showOverlay");
    EXPECT_TRUE(overlay->isHidden());
    send(otherPage, "showOverlay");
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_THAT(messagesSentTo(*otherPage, "sendMessageToNativeJs"), IsEmpty());
}

TEST_F(OverlayViewTest, ReleasingTheViewLeavesTheOverlayPageWithoutADelegate) {
    loadWithID("X");
    // Other hands still hold the overlay page and the delegate it had.
    auto page = overlay->overlayView();
    auto pageDelegate = overlay->adViewDelegate();
    ASSERT_EQ(page->delegate(), pageDelegate);
    FakeWebViewEngine* const lastPage = overlayPage();
    const auto loadsBefore = lastPage->calls;
    overlay.reset();
    EXPECT_FALSE(page->delegate());
    // The ad's page is heard by nobody: no overlay page is made, and the one still held
    // loads nothing.
    send(adPage, "loadHtml?overlayHtml=%3Cp%3Eagain%3C%2Fp%3E&id=Y");
    EXPECT_EQ(FakeWebViewEngine::latest(), lastPage);
    EXPECT_EQ(lastPage->calls, loadsBefore);
}

} // namespace
