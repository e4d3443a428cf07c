/*
 * Holds what an opener's actions share and gates every opening through mayOpen: a request is
 * checked for its link and slot, for a touch or the window's orientations and click protection,
 * for a web page where a screen needs one, for a question already before the user, and then for
 * room under the calls cap a CallScope set up. Questions put up by any ad live in one process-wide
 * record, so one ad's open sheet or composer holds off every other ad's. The did-open methods
 * record the click on the slot and tell the opener's delegate.
 */
#include "ads/render/opener/ZADOpenerContext.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/base/ZADRateLimiter.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADMRAIDEventHandling.h"
#include "ads/core/slot/ZADAdPrompts.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/mraid/ZADMRAIDResizeOverlayPresenter.h"
#include "ads/render/opener/ZADOpener.h"
#include "ads/render/opener/ZADOpenerDelegate.h"
#include "ads/render/screens/UIViewController+ZADPresentation.h"
#include "ads/render/screens/ZADAdAppViewController.h"
#include "ads/render/screens/ZADViewController.h"
#include "ads/signals/ZADApplication.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

#include <utility>

using namespace ZADNSURLUtilities;

namespace {

constexpr const char* kUntouchedRefusal =
    "Opening is not allowed until the user interacts with the ad.";
constexpr const char* kUntappedQuestionRefusal =
    "Opening is not allowed until the user taps the ad again.";
constexpr const char* kQuestionUpRefusal = "Something the ad opened is still before the user.";

// Whether a question put up is still before the user.
bool isUp(const NSObject& question) {
    // A screen is up while something presents it, a view while it has a superview; anything else
    // never counts as up.
    if (const auto* screen = dynamic_cast<const UIViewController*>(&question)) {
        return screen->presentingViewController() != nullptr;
    }
    if (const auto* view = dynamic_cast<const UIView*>(&question)) {
        return view->superview() != nullptr;
    }
    return false;
}

// The question an ad's opener last put up, and the one let through that is not up yet (a
// sheet waiting for its load, a composer for its screen, an editor for a permission): while
// either is there no ad puts up another, since each comes over the top-most screen.
struct OpenedQuestions {
    // Weak, so a question that was freed no longer holds anything off.
    std::weak_ptr<NSObject> shown;
    std::weak_ptr<NSObject> pending;
};

OpenedQuestions& openedQuestions() {
    // One record for the whole process, shared by every context.
    static OpenedQuestions questions;
    return questions;
}

} // namespace

// Swaps in this scope's cap and action and starts it with no place taken, keeping the outer values
// to put back.
ZADOpenerContext::CallScope::CallScope(ZADOpenerContext& context, ZADRateLimiter& cap,
                                       const char* MRAIDAction)
    : context_(context), outerCap_(std::exchange(context.callCap_, &cap)),
      outerAction_(std::exchange(context.callAction_, MRAIDAction)),
      outerAdmitted_(std::exchange(context.callAdmitted_, false)) {}

// Puts back the outer scope's values, so scopes nest and must end in reverse order of their start.
ZADOpenerContext::CallScope::~CallScope() {
    context_.callCap_ = outerCap_;
    context_.callAction_ = outerAction_;
    context_.callAdmitted_ = outerAdmitted_;
}

bool ZADOpenerContext::mayOpen(const Request& request) {
    // A screen's link that did not parse is refused below, where the page hears of it.
    if ((request.needsLink_ && !request.URL_ && !request.webPageFor_) ||
        (request.needsSlot_ && !slot())) {
        return false;
    }
    bool allowed = false;
    // A touched-only request needs just a touch on the ad view; the orientation and protection
    // checks are skipped.
    if (request.touchedOnly_) {
        auto adView = adView_.lock();
        allowed = adView && adView->isTouched();
    } else {
        // Example: a request for portrait alone against a main window that supports only landscape
        // gives 0, so it is refused.
        allowed =
            (!request.orientations_ ||
             (*request.orientations_ &
              ZADApplication::sharedInstance()->mainWindowSupportedInterfaceOrientations()) != 0) &&
            protectionAllowsClick();
    }
    if (!allowed) {
        // Without a refused MRAID action the untouched refusal is reported instead of the
        // request's own text.
        refuse(request, request.refusedAction_ ? request.refusal_ : kUntouchedRefusal);
        return false;
    }
    if (request.webPageFor_ && (!request.URL_ || !zad_isWebURL(*request.URL_))) {
        if (request.URL_) {
            NSLog("ZADOpener: %@ is no web page; the %@ does not open",
                  NSLogExcerpt(request.URL_->absoluteString()), request.webPageFor_);
        } else {
            NSLog("ZADOpener: a link that is no URL; the %@ does not open", request.webPageFor_);
        }
        // A rich-media page waits on its expand: it hears that nothing will open.
        refuse(request, "Only a web page opens in a screen of its own.");
        return false;
    }
    if (request.asks_) {
        if (const char* why = questionRefusal()) {
            refuse(request, why);
            return false;
        }
    }
    // The cap reports its own refusal; a refusing let-through hook reports nothing here.
    if (!admitUnderCallsCap(request.refusedAction_)) {
        return false;
    }
    if (request.asks_) {
        auto& prompts = this->prompts();
        // An asking request that got through marks the latest touch of any ad view, so the next
        // question needs a newer tap, and lets the next refusal be logged again.
        prompts.touchAtLast = ZADAdView::latestTouchOfAnyAdView();
        prompts.refusalLogged = false;
    }
    return true;
}

ZADAdPrompts& ZADOpenerContext::prompts() const {
    auto slot = slot_.lock();
    // The slot's prompts while the slot is there; otherwise this context's own.
    return slot ? *slot->adPrompts() : ownPrompts_;
}

const char* ZADOpenerContext::questionRefusal() const {
    ZADAdPrompts* prompts = &this->prompts();
    const auto& opened = openedQuestions();
    const char* why = nullptr;
    // Something pending, or a shown question still up, refuses first; else the ad view needs a
    // touch later than the one marked when the last question was let through.
    if (auto shown = opened.shown.lock(); opened.pending.lock() || (shown && isUp(*shown))) {
        why = kQuestionUpRefusal;
    } else if (auto adView = adView_.lock();
               !adView || !adView->isTouched() || adView->lastTouch() <= prompts->touchAtLast) {
        why = kUntappedQuestionRefusal;
    }
    // Logged once: refusalLogged stays set until an asking request is let through.
    if (why && !std::exchange(prompts->refusalLogged, true)) {
        NSLog("ZADOpener: the ad's openings are refused: %@", why);
    }
    return why;
}

void ZADOpenerContext::refuse(const Request& request, const char* message) {
    if (request.refusedAction_) {
        reportMRAIDErrorAction(message, request.refusedAction_);
    } else {
        reportCallRefusal(message);
    }
}

bool ZADOpenerContext::admitUnderCallsCap(const char* refusedAction) {
    // The cap is asked first and taken last: an opening that what waits for it refuses (a
    // deeplink+ link past its own cap) takes no place under it.
    const bool needsPlace = callCap_ && !callAdmitted_;
    // needsPlace is false when no scope set a cap or this scope already took its place, so a
    // second opening in one scope is not counted again.
    if (needsPlace && !callCap_->hasRoom()) {
        // Counted and logged as the cap's refusal.
        callCap_->admit();
        // The request's own refused action wins over the scope's.
        if (const char* action = refusedAction ? refusedAction : callAction_) {
            reportMRAIDErrorAction(ZADOpener::kTooManyOpeningsMessage, action);
        }
        return false;
    }
    // The let-through hook is used once and cleared whether it passes or not; a refusal from it
    // takes no place under the cap.
    if (const auto letThrough = std::exchange(letThrough_, nullptr); letThrough && !letThrough()) {
        return false;
    }
    if (needsPlace) {
        callCap_->admit();
        // Marks the scope's place taken, so later openings under the same CallScope pass without
        // another.
        callAdmitted_ = true;
    }
    return true;
}

void ZADOpenerContext::reportCallRefusal(const std::string& message) const {
    // Without an MRAID action in scope nobody hears the refusal.
    if (callAction_) {
        reportMRAIDErrorAction(message, callAction_);
    }
}

void ZADOpenerContext::noteQuestionPending(const std::shared_ptr<NSObject>& question) const {
    openedQuestions().pending = question;
}

void ZADOpenerContext::noteQuestionGivenUp(const NSObject& question) const {
    auto& opened = openedQuestions();
    // Only the question still pending is cleared; giving up an older one leaves a newer pending
    // one in place.
    if (opened.pending.lock().get() == &question) {
        opened.pending.reset();
    }
}

void ZADOpenerContext::noteQuestionShown(const std::shared_ptr<NSObject>& question) const {
    auto& opened = openedQuestions();
    opened.pending.reset();
    opened.shown = question;
}

bool ZADOpenerContext::protectionAllowsClick() const {
    // No protection, or protection turned off, lets every click through.
    if (!autoClickProtection_ || !autoClickProtection_->enabled()) {
        return true;
    }
    auto adView = adView_.lock();
    if (adView && adView->isTouched()) {
        return true;
    }
    // An untouched click under protection is reported with the ad's debug text and navigation URL,
    // then refused.
    autoClickProtection_->reportSpamOpenActionWithAdDebugDialogStringNavigationURLString(
        adView ? adView->adDebugDialogString() : std::nullopt, navigationURL_);
    return false;
}

std::shared_ptr<UIViewController> ZADOpenerContext::presentingViewController() const {
    return ZADPresentation::zad_viewControllerToPresentFrom(viewController_.lock());
}

std::shared_ptr<ZADMRAIDEventHandling> ZADOpenerContext::MRAIDEventHandler() const {
    auto slot = slot_.lock();
    // Null when the slot or its ad is gone, so MRAID errors are then dropped.
    return slot && slot->ad() ? slot->ad()->MRAIDEventHandler() : nullptr;
}

void ZADOpenerContext::reportMRAIDErrorAction(const std::string& message,
                                              const std::string& action) const {
    if (auto handler = MRAIDEventHandler()) {
        handler->handleErrorAction(message, action);
    }
}

void ZADOpenerContext::configureScreen(ZADAdAppViewController& screen,
                                       unsigned supportedOrientations, bool useCustomClose) const {
    screen.setSupportedInterfaceOrientations(supportedOrientations);
    screen.setSlot(slot_);
    screen.setUseCustomClose(useCustomClose);
}

std::shared_ptr<ZADMRAIDResizeOverlayPresenter> ZADOpenerContext::resizePresenter() const {
    auto screen = std::dynamic_pointer_cast<ZADViewController>(viewController());
    // Only a ZADViewController's presenter can be the resize presenter; any other screen gives
    // null.
    return std::dynamic_pointer_cast<ZADMRAIDResizeOverlayPresenter>(screen ? screen->presenter()
                                                                            : nullptr);
}

void ZADOpenerContext::disableAutoCollapseForResize() const {
    if (auto resize = resizePresenter()) {
        resize->setDismissToDefaultState(false);
    }
}

void ZADOpenerContext::presentThenDidOpen(ZADViewController& screen,
                                          const std::shared_ptr<UIViewController>& from) const {
    // The click is recorded only when the presentation reports success.
    if (screen.presentFromViewControllerCompletion(from, nullptr)) {
        didOpenInApp();
    }
}

void ZADOpenerContext::didOpen() const {
    // With the slot gone no click is counted or pinged.
    if (auto slot = slot_.lock()) {
        slot->adWasClicked();
        slot->pingClickURLs();
    }
}

void ZADOpenerContext::didOpenInApp() const {
    didOpen();
    // The delegate hears of an in-app opening only after the click is recorded.
    if (auto delegate = delegate_.lock()) {
        delegate->didOpenInApplication();
    }
}

void ZADOpenerContext::didOpenExternalApp() const {
    didOpen();
    if (auto delegate = delegate_.lock()) {
        delegate->didLeaveApplication();
    }
}
