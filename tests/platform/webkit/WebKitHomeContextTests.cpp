// What a page stores lies in the home the web view was made in: under the home's Library,
// and out of reach of a page in another home (each home's views share a context of their
// own; WebKit's default one would keep it all in the user's folders, for every home).
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"
#include "platform/webkit/WebKitHomeContext.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/webkit/MainContextWait.h"
#include "tests/support/webkit/RecordingWebViewDelegate.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

// A page of one origin, the same in either home.
constexpr const char* kStoringPageURL = "http://127.0.0.1:1/page/";

class HomePage {
public:
    HomePage() {
        webView_->setDelegate(delegate_);
        window_->addSubview(webView_);
        webView_->loadHTMLStringBaseURL("<p>page</p>", NSURL::URLWithString(kStoringPageURL));
    }
    bool waitUntilLoaded() {
        return turnMainContextUntil([&] { return logHas("finish") || logHas("fail -1"); }) &&
               logHas("finish");
    }
    std::string run(const std::string& script) {
        return webView_->stringByEvaluatingJavaScriptFromString(script);
    }

private:
    bool logHas(const std::string& line) const {
        return std::find(delegate_->log.begin(), delegate_->log.end(), line) !=
               delegate_->log.end();
    }

    std::shared_ptr<UIWindow> window_ = UIWindow::initWithFrame(CGRectMake(0, 0, 200, 100));
    std::shared_ptr<RecordingWebViewDelegate> delegate_ =
        std::make_shared<RecordingWebViewDelegate>();
    std::shared_ptr<UIWebView> webView_ = UIWebView::initWithFrame(CGRectMake(0, 0, 200, 100));
};

// Whether a file whose path names the page's local storage lies under `folder`.
bool holdsLocalStorage(const std::filesystem::path& folder) {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string path = it->path().string();
        std::transform(path.begin(), path.end(), path.begin(), ::tolower);
        if (it->is_regular_file() && path.find("localstorage") != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(WebKitHomeContextTest, APagesLocalStorageLiesInItsHomeAndStaysThere) {
    TaskEnvironment environment;
    {
        TestHome home;
        HomePage page;
        ASSERT_TRUE(page.waitUntilLoaded());
        EXPECT_EQ(page.run("localStorage.setItem('id', 'first'); localStorage.getItem('id')"),
                  "first");
        const auto data =
            std::filesystem::path(home.path()) / "Library" / WebKitHomeContext::kFolderName;
        EXPECT_TRUE(turnMainContextUntil([&] { return holdsLocalStorage(data); }));
    }
    TestHome other;
    HomePage page;
    ASSERT_TRUE(page.waitUntilLoaded());
    EXPECT_EQ(page.run("String(localStorage.getItem('id'))"), "null");
}

} // namespace
