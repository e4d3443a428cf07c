// An opener's action that leaves for another application or a link outside the app. The
// platform is asked first: a link no application here opens is no click, only a public log
// line (and a page that asked hears of it). One it took records the click on the slot
// before the app is left.
//
// Leaving for a scheme the user must confirm first ("tel", "facetime", or those of
// "/zivido/ads/clickthrough_confirm_schemes") asks with an alert, each time (a confirmed
// URL is not remembered: the page would make the call again without the user); such a link
// that names nobody (nothing after its scheme) is refused before anything is asked. Main
// thread.
#pragma once

#include "ads/base/ZADRateLimiter.h"
#include "ads/render/opener/ZADOpenerAction.h"
#include "platform/uikit/UIAlertViewDelegate.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class NSURL;
class UIAlertView;

class ZADOpenerAppAction : public ZADOpenerAction, public UIAlertViewDelegate {
    NS_OBJECT(ZADOpenerAppAction)
public:
    static constexpr const char* kClickthroughConfirmSchemesKey =
        "/zivido/ads/clickthrough_confirm_schemes";
    // The most of a link's bytes a confirmation shows.
    static constexpr size_t kConfirmationTextAtMost = 120;
    // The public log line of a link that no application here opens (no click is counted).
    static constexpr const char* kCannotOpenAppMessage =
        "The ad's link cannot be opened on this device; the click is not counted.";
    // At most so many links no application here opens are logged in any such period.
    static constexpr size_t kMaximumCannotOpenLinesPerPeriod = 4;
    static constexpr double kCannotOpenLinesPeriod = 10;

    static std::shared_ptr<ZADOpenerAppAction>
    initWithContext(std::shared_ptr<ZADOpenerContext> context) {
        return make<ZADOpenerAppAction>(std::move(context));
    }

    // Checks a click to the URL, then opens it.
    void openIfAllowed(const std::shared_ptr<NSURL>& URL);
    // Opens a link whose opening the gate has already let through (a store sheet's
    // fallback) or that the user asked for with the engine's own control, not the page.
    void openLetThrough(const std::shared_ptr<NSURL>& URL);
    // The button title that confirms leaving for the URL's scheme (as the URL spells it);
    // none when the scheme needs no confirmation.
    static std::optional<std::string> confirmationMessageForURL(const NSURL& URL);

    // The confirmation alert's answer: its confirm button opens the URL behind it.
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;

private:
    using ZADOpenerAction::ZADOpenerAction;
    // Whether the link opens nothing (no application here opens it, or it names nobody to
    // call): refused, and the page that asked hears why.
    bool opensNothing(const NSURL* URL);
    // What the link names after its scheme (and any "//").
    static std::string textAfterScheme(const NSURL& URL);
    // Asks first when the scheme says so, else leaves.
    void open(const std::shared_ptr<NSURL>& URL);
    // Hands the link to the platform and records the click.
    void leave(const std::shared_ptr<NSURL>& URL);
    void confirmClickToURLMessage(const std::shared_ptr<NSURL>& URL, const std::string& message);

    std::map<const UIAlertView*, std::shared_ptr<NSURL>> confirmationAlertURLs_;
    // A page may ask for such links without end: their lines are bounded.
    ZADRateLimiter cannotOpenLines_{"ZADOpener: links no application here opens",
                                    kMaximumCannotOpenLinesPerPeriod, kCannotOpenLinesPeriod};
};
