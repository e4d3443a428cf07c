// The running application: its delegate, state, windows and the lifecycle notifications;
// URLs it is asked to open are handed to the applications this machine has, in name: the
// event log records each one opened.
#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIInterfaceOrientation.h"
#include "platform/uikit/UIResponder.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class UIEvent;

inline constexpr const char* UIApplicationDidFinishLaunchingNotification =
    "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* UIApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* UIApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
inline constexpr const char* UIApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* UIApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
inline constexpr const char* UIApplicationWillTerminateNotification =
    "UIApplicationWillTerminateNotification";
inline constexpr const char* UIApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";

enum class UIApplicationState { Active = 0, Inactive = 1, Background = 2 };

using UIBackgroundTaskIdentifier = uint64_t;
inline constexpr UIBackgroundTaskIdentifier UIBackgroundTaskInvalid = 0;

class UIApplication : public UIResponder {
    NS_OBJECT(UIApplication)
public:
    static std::shared_ptr<UIApplication> sharedApplication();
    // Replaces the shared application with a new, unlaunched one (between tests).
    static void resetForTesting();

    std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
    UIApplicationState applicationState() const { return state_; }
    std::shared_ptr<UIWindow> keyWindow() const { return keyWindow_.lock(); }
    void setKeyWindow(const std::shared_ptr<UIWindow>& window);
    // The application's visible windows, back to front.
    std::vector<std::shared_ptr<UIWindow>> windows() const;

    UIInterfaceOrientation statusBarOrientation() const { return orientation_; }
    // How long the status bar takes to turn with the interface.
    double statusBarOrientationAnimationDuration() const { return kStatusBarRotationDuration; }
    // Whether the status bar is hidden; here it is only a state that screenshots leave out.
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    // Whether the device may lock its screen while the user does not touch it; only a
    // state here, kept for those who turn it off for a while and back.
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
    // The status bar's place: the top 20 points across the screen.
    CGRect statusBarFrame() const;
    // Turns the interface, as turning the device does: the screen becomes taller than wide
    // for a portrait orientation and wider than tall for a landscape one, every window takes the
    // screen's bounds (its views resize by their autoresizing) and the windows' screens hear of it
    // before and after. Turning to the orientation it has (on a screen of that shape), or
    // to Unknown, does nothing; so does a turn the screen on show refuses (the key window's
    // last full-screen presented screen, or its root: shouldAutorotate and
    // supportedInterfaceOrientations). Observers hear of a turn once it is done.
    void rotateToInterfaceOrientation(UIInterfaceOrientation orientation);

    // Hands an event to the windows of its touches (UIWindow::sendEvent).
    void sendEvent(const std::shared_ptr<UIEvent>& event);

    // The schemes this machine has an application for: the web browser, mail, messages,
    // the phone and the store. Nothing actually opens: what would is recorded instead.
    static bool machineHandlesScheme(const std::string& scheme);
    // A valid URL of a scheme the machine handles is recorded ("open: URL" in the event
    // log) and the answer is YES; any other is refused with a log line, and NO.
    bool openURL(const std::string& url);
    // As on the platform, an application may only ask about the schemes its Info.plist
    // declares ("LSApplicationQueriesSchemes"); asking about another is refused with a log
    // line. YES for a valid URL of a declared scheme the machine handles.
    bool canOpenURL(const std::string& url) const;
    // The orientations the window may take: its root view controller's; all of them for a
    // window without one (or no window).
    unsigned supportedInterfaceOrientationsForWindow(const std::shared_ptr<UIWindow>& window) const;
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

    // Work that asks for time to finish once the application is in the background. As on
    // the platform, the time is limited: kBackgroundTimeAllowance seconds after entering
    // the background, every task still open hears its expiration handler and is ended.
    static constexpr double kBackgroundTimeAllowance = 180;
    UIBackgroundTaskIdentifier
    beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
    // Unknown and invalid identifiers are ignored.
    void endBackgroundTask(UIBackgroundTaskIdentifier identifier);
    size_t backgroundTaskCount() const { return backgroundTasks_.size(); }

    // The lifecycle, driven by UIApplicationMain, the scenario runner and tests.
    void launch(std::shared_ptr<UIApplicationDelegate> delegate);
    void enterBackground();
    void enterForeground();
    // The system interrupts the active application without sending it away (an alert over
    // it, a call coming in): it is inactive, still in the foreground, until the
    // interruption ends. Each only from the state before it; a move to the background
    // meanwhile does not tell of resigning again.
    void resignActive();
    void becomeActive();
    // The system asks the application to free memory: observers of the memory warning hear it.
    void receiveMemoryWarning();
    // Tells the delegate and observers, asks for the user defaults' save (on the pool, where
    // the end waits for it) and stops the main run loop; UIApplicationMain then returns the
    // exit code. UIApplicationMain terminates on
    // SIGTERM, SIGINT and SIGHUP with this base plus the signal's number (143, 130, 129),
    // and the process then dies by the signal.
    static constexpr int kExitStatusOfSignalBase = 128;
    void terminate(int exitCode);
    int exitCode() const { return exitCode_; }

private:
    static constexpr double kStatusBarRotationDuration = 0.4;
    UIApplication() = default;

    void post(const char* name);
    // The background time of the stay in the background that `stay` numbers is up.
    void expireBackgroundTasks(uint64_t stay);

    std::shared_ptr<UIApplicationDelegate> delegate_;
    UIApplicationState state_ = UIApplicationState::Inactive;
    // Inactive through resignActive, not yet active again.
    bool interrupted_ = false;
    std::weak_ptr<UIWindow> keyWindow_;
    std::vector<std::weak_ptr<UIWindow>> windows_;
    std::vector<std::string> openedURLs_;
    UIInterfaceOrientation orientation_ = UIInterfaceOrientation::Portrait;
    bool statusBarHidden_ = false;
    bool idleTimerDisabled_ = false;
    std::map<UIBackgroundTaskIdentifier, std::function<void()>> backgroundTasks_;
    UIBackgroundTaskIdentifier lastBackgroundTask_ = UIBackgroundTaskInvalid;
    // Counts the stays in the background, so that a stay's expiry never ends a later one's.
    uint64_t backgroundStays_ = 0;
    int exitCode_ = 0;
    bool terminated_ = false;
};

// Creates the application and the delegate of the registered class of that name, launches
// and runs the main run loop until the application terminates, then ends what the
// process runs (ProcessEnd: web views, media pipelines, pools, the display); returns its
// exit code, or ends the process with it when a thread of ours had to be left running.
int UIApplicationMain(int argc, char** argv, const std::string& principalClassName,
                      const std::string& delegateClassName);
