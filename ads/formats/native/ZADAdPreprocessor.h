// Turns a native answer's JSON into the configuration the native ad classes read, through
// the native ads page: the page loads in a slot of its own (its web view in the engine
// pages' web process, as the engine's own page), says "jsLoaded" when its
// script is ready, is handed the JSON with the engine's environment, and answers
// "nativeAdPreProcess" with the configuration as JSON text under "success". The
// completion gets the decoded configuration with the slot (which then holds the page the
// ad's clicks and impression go to), or an error: the decoding error of JSON that does not
// decode, the slot's load error, the request error 13 for an answer that does not decode,
// or the private error 2 when no answer came within kTimeout of the page's load.
//
// The completion runs once, later on the main queue; the caller keeps the preprocessor
// until then. Messages after it (or after the time-out) change nothing. Main thread.
#pragma once

#include "ads/core/ZADSlotAdLoadDelegate.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <functional>
#include <memory>
#include <string>

class NSError;
class NSNotification;
class ZADAdView;
class ZADSlotControl;

class ZADAdPreprocessor : public NSObject, public ZADSlotAdLoadDelegate {
    NS_OBJECT(ZADAdPreprocessor)
public:
    using CompletionHandler = std::function<void(const PlistValue& adConfiguration,
                                                 const std::shared_ptr<ZADSlotControl>& slot,
                                                 const std::shared_ptr<NSError>& error)>;

    static constexpr double kTimeout = 5;
    static constexpr const char* kJavaScriptLoadedMessage = "jsLoaded";
    static constexpr const char* kPreprocessorMessage = "nativeAdPreProcess";

    static std::shared_ptr<ZADAdPreprocessor> initWithAdUnitID(const std::string& adUnitID);
    ~ZADAdPreprocessor() override;

    const std::shared_ptr<ZADSlotControl>& slot() const { return slot_; }
    // The ad view the native ads page loads in, while the slot shows it: the view whose
    // messages are the ad's own (its overlay's among them).
    std::shared_ptr<ZADAdView> adView() const;
    const std::string& nativeAdJSON() const { return nativeAdJSON_; }

    void preprocessNativeAdJSONCompletionHandler(const std::string& JSON,
                                                 CompletionHandler completionHandler);

    void slotFinishedLoadingAdContent(ZADSlotControl& slot) override;
    void slotDidFailToLoadAdContentWithError(ZADSlotControl& slot,
                                             const std::shared_ptr<NSError>& error) override;

private:
    ZADAdPreprocessor() = default;

    void handleJavaScriptLoadedNotification(const NSNotification& notification);
    void handlePreprocessorNotification(const NSNotification& notification);
    void
    callAndClearCompletionHandlerWithAdConfigurationSlotError(PlistValue adConfiguration,
                                                              std::shared_ptr<ZADSlotControl> slot,
                                                              std::shared_ptr<NSError> error);

    std::shared_ptr<ZADSlotControl> slot_;
    // The slot owns it.
    std::weak_ptr<ZADAdView> adView_;
    CompletionHandler completionHandler_;
    std::string nativeAdJSON_;
};
