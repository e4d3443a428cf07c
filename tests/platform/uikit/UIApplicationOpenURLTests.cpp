// Opening other applications' URLs: which schemes this machine opens, and which ones the
// application may ask about (those its Info.plist declares).
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIApplication.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

class UIApplicationOpenURLTest : public ::testing::Test {
protected:
    // A bundle whose Info.plist declares the schemes "tel", "HTTPS" and "kindle".
    void declareQuerySchemes() {
        folder.write("App.app/Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.example.app</string>
<key>LSApplicationQueriesSchemes</key>
<array><string>tel</string><string>HTTPS</string><string>kindle</string></array>
</dict></plist>)");
        NSBundle::setMainBundlePath(folder.file("App.app"));
    }

    TaskEnvironment environment;
    TempFolder folder;
    std::shared_ptr<UIApplication> application = UIApplication::sharedApplication();
};

TEST_F(UIApplicationOpenURLTest, OpensTheSchemesThisMachineHasAndLogsEachOpened) {
    const struct {
        const char* url;
        bool opens;
        // The line of a refusal, each text from outside quoted once.
        const char* refusal;
    } cases[] = {
        {"https://example.test/a", true, nullptr},
        {"HTTP://example.test/", true, nullptr},
        {"mailto:someone@example.test", true, nullptr},
        {"sms:123", true, nullptr},
        {"tel:123", true, nullptr},
        {"facetime:someone", true, nullptr},
        {"itms-apps://apps.store.example/app/id1", true, nullptr},
        {"file:///etc/passwd", false,
         R"(UIApplication cannot open "file:///etc/passwd": no application here handles "file")"},
        {"kindle://home", false,
         R"(UIApplication cannot open "kindle://home": no application here handles "kindle")"},
        {"javascript:alert(1)", false,
         R"x(UIApplication cannot open "javascript:alert(1)": no application here handles )x"
         R"x("javascript")x"},
        {"not a url", false, R"(UIApplication cannot open "not a url": it is not a URL)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        CapturedLog log;
        EventLog::clear();
        const size_t opened = application->openedURLs().size();
        EXPECT_EQ(application->openURL(c.url), c.opens);
        if (c.opens) {
            ASSERT_EQ(application->openedURLs().size(), opened + 1);
            EXPECT_EQ(application->openedURLs().back(), c.url);
            EXPECT_EQ(EventLog::entries(), std::vector<std::string>{std::string("open: ") + c.url});
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_EQ(application->openedURLs().size(), opened);
            EXPECT_TRUE(EventLog::entries().empty());
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.refusal});
        }
    }
}

TEST_F(UIApplicationOpenURLTest, CanOpenOnlyDeclaredSchemesThatThisMachineHas) {
    // Without any declared scheme nothing may be asked about, the web included.
    {
        CapturedLog log;
        EXPECT_FALSE(application->canOpenURL("https://example.test/"));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("\"https\""), std::string::npos) << log.lines()[0];
    }
    declareQuerySchemes();
    const struct {
        const char* url;
        bool can;
    } cases[] = {
        {"tel:123", true},
        {"https://example.test/", true}, // declared in another case
        {"Tel:123", true},
        {"kindle://home", false},               // declared, but no such application here
        {"mailto:someone@example.test", false}, // here, but not declared
        {"not a url", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(application->canOpenURL(c.url), c.can);
    }
    // Asking opens nothing.
    EXPECT_TRUE(application->openedURLs().empty());
}

} // namespace
