// What an opener's actions share: the ad, slot and screen a click is about (as the opener
// was told before routing it), the one check every click passes before an action runs, and
// the record of a click acted on.
//
// The check: a click needs its link when its action opens one; with the ad's auto-click
// protection on, an ad the user has not touched cannot navigate, and each blocked attempt
// is reported; a screen's orientations must include one the main window allows; some
// actions go only once the user touched the ad, protection or not; a screen that loads its
// link loads web pages only (a file URL would read this machine's files); an opening before
// the user or out of the app (the in-app browser, a store sheet, a composer, a call's
// confirmation, a calendar event's editor, a link handed to another application) comes only
// from a tap on the ad since the slot's last such opening, with the protection on or off,
// and never over another still up. A rich-media action the gate refuses tells the page why
// ("onError").
//
// A page's call runs under a cap (ZADOpenerContext::CallScope): only an opening the gate
// lets through takes a place under it, so refusals do not use up what the user's taps may
// open, and a refusal of any kind (the gate, the cap, no application for the link) tells
// the rich-media call the page waits on. Main thread.
#pragma once

#include "ads/core/slot/ZADAdPrompts.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class NSObject;
class NSURL;
class UIViewController;
class ZADAdAppViewController;
class ZADAdView;
class ZADAutoClickProtection;
class ZADMRAIDEventHandling;
class ZADMRAIDResizeOverlayPresenter;
class ZADOpenerDelegate;
class ZADRateLimiter;
class ZADSlotAdViewEvents;
class ZADViewController;

class ZADOpenerContext {
public:
    // What a click asks of the check: by default, any click the auto-click protection
    // lets through; each kind of action adds what it needs.
    class Request {
    public:
        // Only a click on an ad the user touched, protection or not.
        Request& touchedOnly() {
            touchedOnly_ = true;
            return *this;
        }
        // An action that hands the click to the slot has nothing to do without one.
        Request& needingSlot() {
            needsSlot_ = true;
            return *this;
        }
        // The orientations of the screen the action puts up.
        Request& withOrientations(unsigned orientations) {
            orientations_ = orientations;
            return *this;
        }
        // The link the action opens (nothing to do without one).
        Request& withLink(const NSURL* URL) {
            URL_ = URL;
            needsLink_ = true;
            return *this;
        }
        // A link a screen loads: a web page only, refused when null (a link that did not
        // parse); `screen` names it in the log, and a rich-media action named by refusedAs
        // hears of the refusal too.
        Request& withWebPage(const NSURL* URL, const char* screen) {
            withLink(URL);
            webPageFor_ = screen;
            return *this;
        }
        // The rich-media action whose refusal the page hears of, and why.
        Request& refusedAs(const char* action, const char* message) {
            refusedAction_ = action;
            refusal_ = message;
            return *this;
        }
        // An opening before the user or out of the app: see the gate above.
        Request& asking() {
            asks_ = true;
            return *this;
        }

    private:
        friend class ZADOpenerContext;
        bool touchedOnly_ = false;
        bool needsSlot_ = false;
        std::optional<unsigned> orientations_;
        bool needsLink_ = false;
        const NSURL* URL_ = nullptr;
        const char* webPageFor_ = nullptr;
        const char* refusedAction_ = nullptr;
        const char* refusal_ = "";
        bool asks_ = false;
    };

    // For its lifetime, the openings the context lets through take a place under `cap`
    // (once for the call, however many checks it passes), and a refusal tells the page's
    // rich-media call `MRAIDAction` (null when the call is none) unless the request names
    // its own. A scope opened inside another stands for its own call and gives the outer
    // one back when it ends.
    class CallScope {
    public:
        CallScope(ZADOpenerContext& context, ZADRateLimiter& cap, const char* MRAIDAction);
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        ZADOpenerContext& context_;
        ZADRateLimiter* outerCap_;
        const char* outerAction_;
        bool outerAdmitted_;
    };

    // For its lifetime, `letThrough` runs once the context lets the call's opening through,
    // after its cap, and may still refuse it (false): what an opening does beside opening
    // (a deeplink+ link's pings) waits until the gate let it through.
    class LetThroughScope {
    public:
        LetThroughScope(ZADOpenerContext& context, std::function<bool()> letThrough)
            : context_(context) {
            context.letThrough_ = std::move(letThrough);
        }
        ~LetThroughScope() { context_.letThrough_ = nullptr; }
        LetThroughScope(const LetThroughScope&) = delete;
        LetThroughScope& operator=(const LetThroughScope&) = delete;

    private:
        ZADOpenerContext& context_;
    };

    // Whether the click may be acted on.
    bool mayOpen(const Request& request);
    // Takes the call's place under its cap, if it has not yet (true without a call or a
    // cap), then runs what waits for the opening (LetThroughScope); the page hears of a
    // refusal of the cap.
    bool admitUnderCallsCap(const char* refusedAction = nullptr);
    // Tells the page's rich-media call, if any, that it was refused, and why.
    void reportCallRefusal(const std::string& message) const;
    // The question let through waits before it can come up: none other, of any ad, comes
    // meanwhile, until it is shown or given up.
    void noteQuestionPending(const std::shared_ptr<NSObject>& question) const;
    void noteQuestionGivenUp(const NSObject& question) const;
    // The question just put up (a screen or an alert): none other, of any ad, comes while it
    // is up.
    void noteQuestionShown(const std::shared_ptr<NSObject>& question) const;

    // Whether there is something to show and a screen to show it from.
    template <class Content> bool canOpenContent(const std::shared_ptr<Content>& content) const {
        return content && viewController();
    }
    // The screen to present from: the ad's controller while it is on screen, otherwise the
    // top-most screen of the key window; null when there is neither.
    std::shared_ptr<UIViewController> presentingViewController() const;
    // Sends the page "onError" through the ad's rich-media event handler.
    void reportMRAIDErrorAction(const std::string& message, const std::string& action) const;
    std::shared_ptr<ZADMRAIDEventHandling> MRAIDEventHandler() const;
    // A full-screen ad screen's orientations, slot and close control.
    void configureScreen(ZADAdAppViewController& screen, unsigned supportedOrientations,
                         bool useCustomClose) const;
    // The presenter of the current screen when it shows the ad resized.
    std::shared_ptr<ZADMRAIDResizeOverlayPresenter> resizePresenter() const;
    // A resized ad that expands (or opens a web app over itself) does not return to
    // "default" when its resize ends.
    void disableAutoCollapseForResize() const;

    // Puts the screen up from `from`; only a screen the platform took counts as the click.
    void presentThenDidOpen(ZADViewController& screen,
                            const std::shared_ptr<UIViewController>& from) const;

    // The click was acted on: the slot counts it and pings its click URLs, then the
    // delegate hears that something opened inside the app, or that the user left.
    void didOpenInApp() const;
    void didOpenExternalApp() const;

    const std::string& navigationURL() const { return navigationURL_; }
    void setNavigationURL(std::string URL) { navigationURL_ = std::move(URL); }
    const std::shared_ptr<NSURL>& referringURL() const { return referringURL_; }
    void setReferringURL(std::shared_ptr<NSURL> URL) { referringURL_ = std::move(URL); }
    std::shared_ptr<UIViewController> viewController() const { return viewController_.lock(); }
    void setViewController(std::weak_ptr<UIViewController> controller) {
        viewController_ = std::move(controller);
    }
    std::shared_ptr<ZADAdView> adView() const { return adView_.lock(); }
    void setAdView(std::weak_ptr<ZADAdView> adView) { adView_ = std::move(adView); }
    std::shared_ptr<ZADSlotAdViewEvents> slot() const { return slot_.lock(); }
    const std::weak_ptr<ZADSlotAdViewEvents>& weakSlot() const { return slot_; }
    void setSlot(std::weak_ptr<ZADSlotAdViewEvents> slot) { slot_ = std::move(slot); }
    std::shared_ptr<ZADOpenerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADOpenerDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<ZADAutoClickProtection>& autoClickProtection() const {
        return autoClickProtection_;
    }
    void setAutoClickProtection(std::shared_ptr<ZADAutoClickProtection> protection) {
        autoClickProtection_ = std::move(protection);
    }
    // Set when a click left the application.
    bool didOpenAnotherApplication() const { return didOpenAnotherApplication_; }
    void setDidOpenAnotherApplication(bool opened) { didOpenAnotherApplication_ = opened; }

private:
    // The auto-click protection's say: a blocked attempt is reported.
    bool protectionAllowsClick() const;
    // The slot's record of the ad's questions; an opener without a slot (the in-app
    // browser's) keeps its own.
    ZADAdPrompts& prompts() const;
    // Why a question may not be put to the user now; null when it may.
    const char* questionRefusal() const;
    void refuse(const Request& request, const char* message);
    void didOpen() const;

    std::string navigationURL_;
    std::shared_ptr<NSURL> referringURL_;
    std::weak_ptr<UIViewController> viewController_;
    std::weak_ptr<ZADAdView> adView_;
    std::weak_ptr<ZADSlotAdViewEvents> slot_;
    std::weak_ptr<ZADOpenerDelegate> delegate_;
    std::shared_ptr<ZADAutoClickProtection> autoClickProtection_;
    bool didOpenAnotherApplication_ = false;
    mutable ZADAdPrompts ownPrompts_;
    // The page's call under way (CallScope).
    ZADRateLimiter* callCap_ = nullptr;
    const char* callAction_ = nullptr;
    bool callAdmitted_ = false;
    std::function<bool()> letThrough_;
};
