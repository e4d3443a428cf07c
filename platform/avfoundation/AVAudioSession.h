// The app's audio session, as far as the ad engine asks about sound: this headless
// machine plays through one built-in speaker at full volume. Both are fixed: the output
// volume is 1.0 and the current route has one output port, named as its type,
// AVAudioSessionPortBuiltInSpeaker ("Speaker"). No input ports.
#pragma once

#include "platform/avfoundation/AVAudioSessionRouteDescription.h"
#include "platform/base/NSObject.h"

#include <memory>
#include <string>

inline constexpr const char* AVAudioSessionCategorySoloAmbient =
    "AVAudioSessionCategorySoloAmbient";
inline constexpr const char* AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr const char* AVAudioSessionCategoryPlayAndRecord =
    "AVAudioSessionCategoryPlayAndRecord";

class AVAudioSession : public NSObject {
    NS_OBJECT(AVAudioSession)
public:
    static std::shared_ptr<AVAudioSession> sharedInstance();

    float outputVolume() const { return 1.0f; }
    AVAudioSessionRouteDescription currentRoute() const;
    // How the application uses sound; only a state here. Setting it always succeeds.
    const std::string& category() const { return category_; }
    bool setCategory(std::string category) {
        category_ = std::move(category);
        return true;
    }

private:
    AVAudioSession() = default;

    std::string category_ = AVAudioSessionCategorySoloAmbient;
};
