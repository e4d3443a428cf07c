// The core controller on the fake core page it is made with, without the rendering layer:
// its page asked to load once for the requests that wait for it, the calls it is sent once
// it has loaded, a failed load failing them, and the pages lent to active-view monitoring
// made with the same maker, and a load controller let go by its owner while it waits
// released on the main thread whichever way its ask ends. (The controller on the real core
// page is tested with the rendering layer.)
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/ZADSDKCorePage.h"
#include "platform/base/NSThread.h"
#include "platform/foundation/EventLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/core/FakeCorePage.h"
#include "tests/support/ads/core/RecordingLoader.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

class SDKCoreControllerPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = ZADSDKCoreController::sharedInstance();
        page = std::dynamic_pointer_cast<FakeCorePage>(controller->activeSDKCoreWebView());
        ASSERT_NE(page, nullptr) << "not made with the installed maker";
    }

    std::shared_ptr<RecordingLoader> ask(const std::string& slotname) {
        auto loader = std::make_shared<RecordingLoader>(slotname);
        controller->buildAdURL(loader);
        environment.runUntilIdle();
        return loader;
    }

    TaskEnvironment environment;
    std::shared_ptr<ZADSDKCoreController> controller;
    std::shared_ptr<FakeCorePage> page;
};

TEST_F(SDKCoreControllerPagesTest, RequestsWaitForThePageAndAreSentOnceItHasLoaded) {
    auto first = ask("unit-a");
    auto second = ask("unit-b");
    EXPECT_EQ(page->loadsAsked(), 1u) << "one load serves both";
    EXPECT_THAT(page->commands(), IsEmpty());

    page->finishLoad();
    environment.runUntilIdle();
    EXPECT_THAT(page->commands(),
                ElementsAre(StartsWith("ROZU_getSdkConstants({"),
                            R"(ROZU_getAd({"request_id":"1","slotname":"unit-a"});)",
                            R"(ROZU_getAd({"request_id":"2","slotname":"unit-b"});)"));
    EXPECT_THAT(controller->pendingBuildAdURLRequestIDs(), ElementsAre("1", "2"));

    // A loaded page takes the next request at once.
    ask("unit-c");
    EXPECT_EQ(page->loadsAsked(), 1u);
    EXPECT_EQ(page->commands().back(), R"(ROZU_getAd({"request_id":"3","slotname":"unit-c"});)");
}

TEST_F(SDKCoreControllerPagesTest, AFailedLoadFailsTheWaitingRequests) {
    auto loader = ask("unit-a");
    page->finishLoad(false);
    environment.runUntilIdle();
    EXPECT_THAT(loader->calls, ElementsAre("failedJavaScriptFile"));
    EXPECT_THAT(page->commands(), IsEmpty());

    ask("unit-b");
    EXPECT_EQ(page->loadsAsked(), 2u) << "a failed page is loaded again at the next request";
}

TEST_F(SDKCoreControllerPagesTest, PagesLentToActiveViewAreMadeWithTheSameMaker) {
    auto lent = std::dynamic_pointer_cast<FakeCorePage>(
        controller->SDKCoreWebViewForActiveViewProcessing());
    ASSERT_NE(lent, nullptr);
    EXPECT_NE(lent, page) << "the ad-URL page is not lent";
    EXPECT_EQ(lent->loadsAsked(), 1u);
    EXPECT_EQ(controller->SDKCoreWebViewForActiveViewProcessing(), lent) << "one shared page";

    // Once the page asks for a reload, the next use gets a fresh page.
    controller->sdkCoreZMSGHandlerDidReceiveSDKCoreUpdateNotification();
    auto fresh = std::dynamic_pointer_cast<FakeCorePage>(
        controller->SDKCoreWebViewForActiveViewProcessing());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, lent);
    EXPECT_EQ(fresh->loadsAsked(), 1u);
}

// A waterfall of many networks, or a page that answers without end, writes only so many
// request lines: however the requests end, the lines of a period are bounded.
TEST_F(SDKCoreControllerPagesTest, ManyRequestsWriteABoundedNumberOfRequestLines) {
    const auto requestLines = [] {
        const auto entries = EventLog::entries();
        return static_cast<size_t>(
            std::count_if(entries.begin(), entries.end(), [](const std::string& line) {
                return line.starts_with("ad: request ");
            }));
    };
    constexpr size_t kRequests = 200;
    struct Case {
        const char* name;
        std::function<void(const std::string& id)> end;
    };
    const Case cases[] = {
        {"answered with an ad URL",
         [this](const std::string& id) {
             controller->sdkCoreZMSGHandlerLoadAdURLWithRequestIDParameters(
                 id, {{"url", "https://ads.test/ad"}});
         }},
        {"answered invalid",
         [this](const std::string& id) {
             controller->sdkCoreZMSGHandlerDidReceiveInvalidAdWithRequestIDParameters(
                 id, {{"errors", "bad"}});
         }},
        {"answered with a ready ad",
         [this](const std::string& id) {
             controller->sdkCoreZMSGHandlerLoadAdWithRequestIDParameters(id, {});
         }},
        {"timed out", [](const std::string&) {}},
    };
    page->finishLoad();
    environment.runUntilIdle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new period for each case.
        environment.fastForwardBy(ZADSDKCoreController::kRequestLogPeriod);
        EventLog::clear();
        std::vector<std::shared_ptr<RecordingLoader>> loaders;
        for (size_t i = 0; i < kRequests; ++i) {
            loaders.push_back(ask("unit-" + std::to_string(i)));
        }
        const auto ids = controller->pendingBuildAdURLRequestIDs();
        ASSERT_EQ(ids.size(), kRequests);
        for (const auto& id : ids) {
            c.end(id);
        }
        environment.runUntilIdle();
        environment.fastForwardBy(ZADSDKCoreController::kAdURLRequestTimeout);
        EXPECT_THAT(controller->pendingBuildAdURLRequestIDs(), IsEmpty());
        EXPECT_EQ(requestLines(), ZADSDKCoreController::kMaximumRequestLinesPerPeriod);
        for (const auto& loader : loaders) {
            EXPECT_FALSE(loader->calls.empty()) << "every request still ends";
        }
    }
}

// A load controller that notes on which thread it is let go: an ad-URL adapter's goes
// with a banner, an ad view and a web view, which only the main thread may end.
class ReleaseNotingLoader : public RecordingLoader {
public:
    explicit ReleaseNotingLoader(std::shared_ptr<std::optional<bool>> releasedOnMainThread)
        : RecordingLoader("unit-a"), releasedOnMainThread_(std::move(releasedOnMainThread)) {}
    ~ReleaseNotingLoader() override { *releasedOnMainThread_ = NSThread::isMainThread(); }

private:
    std::shared_ptr<std::optional<bool>> releasedOnMainThread_;
};

TEST_F(SDKCoreControllerPagesTest, ALoadControllerItsOwnerLetGoIsReleasedOnTheMainThread) {
    struct Case {
        const char* name;
        // Before the ask.
        std::function<void()> prepare;
        // After the owner let go: how the ask ends.
        std::function<void()> end;
    };
    const auto nothing = [] {};
    const auto loadThePage = [this] {
        page->finishLoad();
        environment.runUntilIdle();
    };
    const auto timeOut = [this] {
        environment.fastForwardBy(ZADSDKCoreController::kAdURLRequestTimeout);
    };
    const Case cases[] = {
        {"the page never loads: the time-out", nothing, timeOut},
        {"the call was sent, never answered: the time-out", loadThePage, timeOut},
        {"the page fails to load", nothing,
         [this] {
             page->finishLoad(false);
             environment.runUntilIdle();
         }},
        {"the page answers", loadThePage,
         [this] {
             controller->sdkCoreZMSGHandlerLoadAdURLWithRequestIDParameters(
                 controller->pendingBuildAdURLRequestIDs().back(),
                 {{"url", "https://ads.test/ad"}});
             environment.runUntilIdle();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZADSDKCoreController::resetForTesting();
        SetUp();
        c.prepare();
        auto releasedOnMainThread = std::make_shared<std::optional<bool>>();
        auto loader = std::make_shared<ReleaseNotingLoader>(releasedOnMainThread);
        controller->buildAdURL(loader);
        environment.runUntilIdle();
        loader.reset();
        EXPECT_FALSE(releasedOnMainThread->has_value()) << "the controller keeps it while it asks";
        c.end();
        environment.runUntilIdle();
        EXPECT_EQ(*releasedOnMainThread, std::optional<bool>(true));
    }
}

} // namespace
