// The user's settings: a dictionary kept in <home>/Library/Preferences/<bundle id>.plist,
// loaded at first use and written back on synchronize(). Safe to use from any thread.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class NSUserDefaults : public NSObject {
    NS_OBJECT(NSUserDefaults)
public:
    static std::shared_ptr<NSUserDefaults> standardUserDefaults();
    // Forgets the shared instance without writing it; the next standardUserDefaults()
    // reads the file again, as a relaunch would (between tests, and to test a relaunch).
    static void resetForTesting();

    // Bytes. Real preferences hold kilobytes; this leaves room for a few hundred thousand
    // settings in the binary form they are saved in (200,000 short ones take 5 MB), which
    // read in a fraction of a second. A larger file is not read but moved aside as damaged,
    // so that what the file holds can never hold up the launch (two million settings in
    // XML, 90 MB, would take minutes).
    static constexpr size_t kMaxFileLength = size_t{8} << 20;

    // The user's preferred languages, most wanted first; answered from the locale's
    // preferred languages unless the app has set the key itself.
    static constexpr const char* kAppleLanguagesKey = "AppleLanguages";

    // Null when absent.
    PlistValue objectForKey(const std::string& key) const;
    // Text, or a number's text; "" otherwise.
    std::string stringForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    PlistValue::Dictionary dictionaryRepresentation() const;

    // A null value removes the key.
    void setObjectForKey(PlistValue value, const std::string& key);
    void setBoolForKey(bool value, const std::string& key);
    void setIntegerForKey(int64_t value, const std::string& key);
    void setFloatForKey(float value, const std::string& key);
    void setDoubleForKey(double value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // Writes the settings if they changed since the last write; false when that failed.
    // The settings are copied under their lock and encoded and written outside it, so a
    // save holds up another thread's reads and changes no longer than the copy.
    bool synchronize();
    // Saves on a global queue, once for all the calls made before that save starts: the
    // thread asking (the main thread, at launch) does not wait for a file of any size to
    // be written. A save that fails stays pending, as with synchronize().
    void synchronizeInBackground();

private:
    explicit NSUserDefaults(std::string path);
    void load();

    const std::string path_;
    mutable std::mutex mutex_;
    PlistValue::Dictionary values_;
    bool changed_ = false;
    // Whether a background save is queued and has not started.
    bool saveQueued_ = false;
    // Held through a save: saves write their copies in the order they were taken.
    std::mutex saveMutex_;
    // False while a file that could not be read stands where the preferences go.
    bool writable_ = true;
};
