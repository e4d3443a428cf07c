// An opener's full-screen actions: a web app of a page (web pages only) or of the
// creative's HTML, and a rich-media ad's expand of its own ad view. Each screen takes the
// ad's orientations and close control; the click counts once the platform took it. A web
// app opened over a resized ad, or an expand of one, ends that resize's return to
// "default". An ad already shown full screen does not expand; an expanded ad tells its
// page "expanding", then "expanded", and "collapsed" and "default" when it comes back.
// While a web app it opened or an expand it made is up (from its presentation on, before
// the screen has taken the ad view too), the ad neither opens another, expands nor resizes:
// its page hears why, before the opener's gate, so that a refusal takes no place under the
// call's cap. Main thread.
#pragma once

#include "ads/render/opener/ZADOpenerAction.h"

#include <memory>
#include <string>

class NSURL;
class ZADSupplementalAdAppViewController;
class ZADViewController;

class ZADOpenerWebAppAction : public ZADOpenerAction {
    NS_OBJECT(ZADOpenerWebAppAction)
public:
    // What a page hears of an expand or web app asked for while the ad fills the screen.
    static constexpr const char* kAlreadyFullScreenMessage = "The ad is already full screen.";

    static std::shared_ptr<ZADOpenerWebAppAction>
    initWithContext(std::shared_ptr<ZADOpenerContext> context) {
        return make<ZADOpenerWebAppAction>(std::move(context));
    }

    void openURLSupportedOrientationsUsingCustomClose(const std::shared_ptr<NSURL>& URL,
                                                      unsigned supportedOrientations,
                                                      bool useCustomClose);
    void openHTMLSupportedOrientationsUsingCustomClose(const std::string& HTML,
                                                       unsigned supportedOrientations,
                                                       bool useCustomClose);
    void expandWithSupportedOrientationsUsingCustomClose(unsigned supportedOrientations,
                                                         bool useCustomClose);
    // Whether a web app or an expanded screen this action put up is on screen (from its
    // presentation until it is given up).
    bool screenIsUp() const;
    // With such a screen up, the page hears that it cannot put up another.
    bool refusedWhileAScreenIsUp() const;
    // As refusedWhileAScreenIsUp, and an ad already shown full screen (not resized) does not
    // expand either.
    bool refusesExpand() const;
    // Takes down the web app this action put up (a two-part expand's second page, when the
    // banner's page closes the ad); false when none is up.
    bool closeWebApp();

private:
    using ZADOpenerAction::ZADOpenerAction;
    std::shared_ptr<ZADSupplementalAdAppViewController>
    webAppWithOrientationsUseCustomClose(unsigned supportedOrientations, bool useCustomClose);
    // Whether a web app this action opened is on screen.
    bool webAppIsUp() const;

    std::weak_ptr<ZADSupplementalAdAppViewController> webApp_;
    std::weak_ptr<ZADViewController> expanded_;
};
