// The slot's ad view as the loading core uses it: the view its ad shows in, which loads the
// ad's page and carries the slot's messages and engine events to it. The rendering layer
// implements it (its ad view), and the slot's owner makes it, with its web delegate, when it
// makes the slot (ZADSlotParts); the core never names the web view.
//
// Main thread.
#pragma once

#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>
#include <string>

class NSObject;
class NSURL;
class UIView;
class ZADAdViewActiveViewReporter;
class ZADSlotWebViewDelegate;

class ZADSlotAdView {
public:
    virtual ~ZADSlotAdView() = default;

    // The ad view as a view: placed, measured, hidden, watched and taken out like any.
    virtual std::shared_ptr<UIView> view() = 0;
    virtual void loadHTMLStringBaseURL(const std::string& html,
                                       const std::shared_ptr<NSURL>& baseURL) = 0;
    // Ends the load of the page under way, if any.
    virtual void stopLoading() = 0;
    // The result is ignored.
    virtual void executeJavaScriptAsynchronouslyFromString(const std::string& script) = 0;
    // A message to the page; null user info sends the name alone.
    virtual void
    postJSNotificationUserInfo(const std::string& name,
                               const std::optional<PlistValue::Dictionary>& userInfo) = 0;
    // An engine event; it waits while a page loads.
    virtual void
    dispatchSDKEventParameters(const std::string& name,
                               const std::optional<PlistValue::Dictionary>& parameters) = 0;
    virtual void didMoveToPlacement(const std::shared_ptr<NSObject>& placement) = 0;
    // Whether the user has touched the ad since it was last reset.
    virtual void setTouched(bool touched) = 0;
    // Whether the page scrolls (the ad's response may switch it off).
    virtual void setScrollEnabled(bool enabled) = 0;
    // What the ad's response says of itself, shown in the debug menu and sent with spam
    // reports; none when it says nothing.
    virtual void setAdDebugDialogString(std::optional<std::string> text) = 0;
    // The orientation the full-screen screen showing the ad forces on it: "p" (portrait),
    // "l" (landscape), or none (none forced, or no such screen).
    virtual std::optional<std::string> forcedAdOrientation() const = 0;
    // Pauses the ad's native video, if it has one (something else goes full screen).
    virtual void pauseVideo() = 0;
    // Plays again the video the last pause stopped while it was playing (what went full
    // screen has gone); a video that was not playing stays as it is.
    virtual void resumeVideo() = 0;
    // The view lets go of its web delegate (the slot drops the view).
    virtual void clearDelegate() = 0;
    // The view reports to `delegate`, one the rendering layer made (held weakly).
    virtual void setWebViewDelegate(const std::shared_ptr<ZADSlotWebViewDelegate>& delegate) = 0;
    // Which of the engine's MRAID scripts the view's page takes: a page reporting to a
    // slot's own web delegate takes that of the slot's ad type (a banner's when the slot has
    // gone); any other (an expanded or overlay screen's page) the expanded banner's.
    enum class MRAIDScript { Banner, Interstitial, ExpandedBanner };
    virtual MRAIDScript MRAIDScriptForPage() const = 0;
    virtual const std::shared_ptr<ZADAdViewActiveViewReporter>& activeViewReporter() const = 0;
};
