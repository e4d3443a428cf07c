#include "ads/signals/ZADStatisticsCore.h"

#include "ads/signals/ZADTimingManager.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// How many times the preferences file of the test's home has been replaced, as an atomic
// write replaces it, from the kernel's record of the folder's events.
class PreferencesReplacements {
public:
    explicit PreferencesReplacements(const TestHome& home)
        : fileName_(NSBundle::mainBundle()->bundleIdentifier() + ".plist") {
        const std::string folder = home.path() + "/Library/Preferences";
        std::filesystem::create_directories(folder);
        watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch_ >= 0) {
            // Each write's temporary file is watched too: the kernel folds an event into the
            // unread one before it when the two are the same, as two replacements in a row
            // would be.
            ::inotify_add_watch(watch_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
        }
    }
    ~PreferencesReplacements() {
        if (watch_ >= 0) {
            ::close(watch_);
        }
    }
    PreferencesReplacements(const PreferencesReplacements&) = delete;
    PreferencesReplacements& operator=(const PreferencesReplacements&) = delete;

    // Since the last count; -1 when the events cannot be watched.
    int count() {
        if (watch_ < 0) {
            return -1;
        }
        int replaced = 0;
        alignas(inotify_event) char events[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (ssize_t length; (length = ::read(watch_, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if ((event->mask & IN_MOVED_TO) && event->len > 0 && fileName_ == event->name) {
                    ++replaced;
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return replaced;
    }

private:
    const std::string fileName_;
    int watch_ = -1;
};

PlistValue storedRecord(TestHome& home, const std::string& identifier) {
    home.relaunchDefaults();
    return NSUserDefaults::standardUserDefaults()->objectForKey("zivido_stats_" + identifier);
}

// A waterfall's attempts append one after another, each on its own turn of the main loop
// with the background free to run between them: the burst is written once, whole, and a
// change after that write is carried by the next.
TEST(ZADStatisticsCoreTest, ABurstOfChangesIsWrittenOnceAndWhole) {
    TaskEnvironment environment;
    TestHome home;
    PreferencesReplacements replacements(home);
    auto core = ZADStatisticsCore::init();
    core->setIdentifier("unit");
    constexpr int kAttempts = 40;
    PlistValue::Array exits;
    PlistValue::Array fills;
    for (int i = 0; i < kAttempts; ++i) {
        const std::string text = std::to_string(i);
        core->appendStringToArrayForKey(text, "adapter_exit");
        core->appendDictionaryToArrayForKey({{"fill_status_exit", PlistValue(text)}},
                                            "adapter_fill_status");
        exits.emplace_back(text);
        fills.emplace_back(PlistValue::Dictionary{{"fill_status_exit", PlistValue(text)}});
        environment.runUntilIdle();
    }
    environment.fastForwardBy(ZADStatisticsCore::kWriteDelay);
    EXPECT_EQ(replacements.count(), 1)
        << "one write for the burst's " << 2 * kAttempts << " changes";
    const PlistValue::Dictionary whole{{"adapter_exit", PlistValue(exits)},
                                       {"adapter_fill_status", PlistValue(fills)}};
    EXPECT_EQ(storedRecord(home, "unit"), PlistValue(whole));

    core->removeObjectForKey("adapter_fill_status");
    core->appendStringToArrayForKey("late", "adapter_exit");
    environment.fastForwardBy(ZADStatisticsCore::kWriteDelay);
    EXPECT_EQ(replacements.count(), 1);
    exits.emplace_back("late");
    EXPECT_EQ(storedRecord(home, "unit"),
              PlistValue(PlistValue::Dictionary{{"adapter_exit", PlistValue(exits)}}));
}

// A write still waiting for its moment is made under the key its changes were made under
// when the identifier changes, and when the process ends, its owner gone or not.
TEST(ZADStatisticsCoreTest, AWaitingWriteIsMadeWhenTheIdentifierChangesOrTheProcessEnds) {
    struct Case {
        const char* name;
        void (*end)(std::shared_ptr<ZADStatisticsCore>& core);
    };
    const Case cases[] = {
        {"the identifier changes",
         [](std::shared_ptr<ZADStatisticsCore>& core) { core->setIdentifier("other"); }},
        {"the process ends after the owner went",
         [](std::shared_ptr<ZADStatisticsCore>& core) {
             core.reset();
             UIApplication::sharedApplication()->terminate(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskEnvironment environment;
        TestHome home;
        auto core = ZADStatisticsCore::init();
        core->setIdentifier("unit");
        core->appendStringToArrayForKey("1", "adapter_exit");
        core->appendStringToArrayForKey("2", "adapter_exit");
        environment.runUntilIdle();
        c.end(core);
        environment.runUntilIdle();
        EXPECT_EQ(storedRecord(home, "unit"),
                  PlistValue(PlistValue::Dictionary{
                      {"adapter_exit", PlistValue(PlistValue::Array{"1", "2"})}}));
    }
}

// The engine's records are handed to the pool as the app terminates, the defaults changed
// since their last write with them: the end bounds the wait for the pool's writes and names
// a file it left, where a write on the main thread to a file system that stops answering
// would hold the end with no bound and no word.
TEST(ZADStatisticsCoreTest, TheEndWritesOnThePoolNotOnTheMainThread) {
    struct Case {
        const char* observer;
        std::shared_ptr<NSObject> (*make)();
    };
    const Case cases[] = {
        {"the statistics",
         [] {
             auto core = ZADStatisticsCore::init();
             core->setIdentifier("unit");
             core->appendStringToArrayForKey("1", "adapter_exit");
             return std::static_pointer_cast<NSObject>(core);
         }},
        {"the timings",
         [] {
             auto timings = ZADTimingManager::init();
             timings->setIdentifier("unit");
             return std::static_pointer_cast<NSObject>(timings);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.observer);
        TaskEnvironment environment(TaskEnvironment::GlobalQueues::Manual);
        TestHome home;
        UIApplication::resetForTesting();
        const auto observer = c.make();
        environment.runUntilIdle();
        NSUserDefaults::standardUserDefaults()->setIntegerForKey(7, "lastChange");
        // What the preferences file holds, read from the disk.
        const auto written = [&home] {
            const auto stored = NSPropertyListSerialization::propertyListWithContentsOfFile(
                home.path() + "/Library/Preferences/" + NSBundle::mainBundle()->bundleIdentifier() +
                    ".plist",
                nullptr);
            return stored && stored->dictionary() && stored->dictionary()->contains("lastChange");
        };
        UIApplication::sharedApplication()->terminate(0);
        EXPECT_FALSE(written()) << "written on the main thread";
        environment.runUntilIdle();
        EXPECT_TRUE(written());
    }
}

} // namespace
