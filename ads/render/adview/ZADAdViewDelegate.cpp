#include "ads/render/adview/ZADAdViewDelegate.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/mraid/ZADMRAIDZMSGHandler.h"
#include "ads/render/opener/ZADOpener.h"
#include "ads/render/opener/ZADOpenerZMSGHandler.h"
#include "ads/render/screens/ZADOrientationZMSGHandler.h"
#include "ads/render/video/ZADPrecacheZMSGHandler.h"
#include "ads/render/video/ZADRewardBasedVideoAdZMSGHandler.h"
#include "ads/render/video/ZADVideoMetadataZMSGHandler.h"
#include "ads/render/video/ZADVideoPlayerZMSGHandler.h"
#include "ads/render/zmsg/ZADActiveViewZMSGHandler.h"
#include "ads/render/zmsg/ZADAdRefreshZMSGHandler.h"
#include "ads/render/zmsg/ZADCSIZMSGHandler.h"
#include "ads/render/zmsg/ZADDefaultZMSGHandler.h"
#include "ads/render/zmsg/ZADNotification.h"
#include "ads/render/zmsg/ZADUnavailableZMSGHandler.h"
#include "platform/dispatch/MainThreadPtr.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIInterfaceOrientation.h"
#include "platform/uikit/WeakAction.h"

#include <glib.h>

#include <algorithm>

using namespace ZADNSURLUtilities;

namespace {

constexpr const char* kParseQueueLabel = "com.zivido.vazer.zmsg-parsing";

} // namespace

ZADAdViewDelegate::ZADAdViewDelegate() : ZADAdViewDelegate(ZADOpener::init()) {}

ZADAdViewDelegate::ZADAdViewDelegate(std::shared_ptr<ZADOpener> opener)
    : opener_(std::move(opener)),
      parseQueue_(dispatch_queue_create(kParseQueueLabel, DISPATCH_QUEUE_SERIAL)) {
    zmsgHandlers_ = {
        ZADActiveViewZMSGHandler::init(),
        ZADOpenerZMSGHandler::initWithOpenerAppOpeningLimiter(opener_, appOpeningLimiter_),
        ZADDefaultZMSGHandler::initWithOpener(opener_),
        ZADMRAIDZMSGHandler::initWithOpenerAppOpeningLimiter(opener_, appOpeningLimiter_),
        ZADVideoPlayerZMSGHandler::init(),
        ZADPrecacheZMSGHandler::init(),
        ZADCSIZMSGHandler::init(),
        ZADRewardBasedVideoAdZMSGHandler::init(),
        ZADOrientationZMSGHandler::init(),
        ZADVideoMetadataZMSGHandler::init(),
        ZADAdRefreshZMSGHandler::initWithOpener(opener_),
    };
}

ZADAdViewDelegate::~ZADAdViewDelegate() {
    // The opener may outlive the delegate in the handlers of a message under way: it stops
    // acting for the page. It and the handlers are the main thread's, and the last owner may
    // let go elsewhere (the core page on its queue): they go there.
    ZADRunOnMainThread([opener = std::move(opener_), handlers = std::move(zmsgHandlers_)] {
        opener->setViewController({});
        opener->setSlot({});
        opener->setAdView({});
    });
}

void ZADAdViewDelegate::addZMSGHandler(std::shared_ptr<ZADZMSGHandler> handler) {
    if (handler) {
        zmsgHandlers_.push_back(std::move(handler));
    }
}

bool ZADAdViewDelegate::slotIsMRAIDEnabled() const {
    auto slot = opener_->slot();
    return slot && slot->isMRAIDEnabled();
}

bool ZADAdViewDelegate::adViewShouldStartLoadWithRequestNavigationType(
    ZADAdView& adView, const std::shared_ptr<NSURLRequest>& request,
    UIWebViewNavigationType navigationType) {
    auto URL = request ? request->URL() : nullptr;
    if (!URL) {
        return false;
    }
    opener_->setNavigationURL(URL->absoluteString());
    opener_->setViewController(adView.viewController());
    opener_->setAdView(adView.self<ZADAdView>());
    const std::string scheme = NSString::lowercaseString(URL->scheme());

    if (navigationType == UIWebViewNavigationType::LinkClicked) {
        // A jump within the page shown is no page to load.
        auto current = adView.request();
        if (URL->absoluteString().find('#') != std::string::npos && current && current->URL() &&
            zad_absoluteStringWithoutFragmentComponent(*URL) ==
                zad_absoluteStringWithoutFragmentComponent(*current->URL())) {
            return false;
        }
        // Any "http..." scheme: the browser, not another application, refuses what is no
        // web page.
        if (scheme.starts_with("http") && slotIsMRAIDEnabled()) {
            opener_->callUnderCapForMRAIDAction(*appOpeningLimiter_, nullptr, [&] {
                opener_->openBrowserToURLSupportedOrientations(URL, UIInterfaceOrientationMaskAll);
            });
            return false;
        }
    }
    if (zad_isNotificationURL(*URL)) {
        handleZMSGURLAdView(URL, adView);
        return false;
    }
    if (scheme == "file") {
        return false;
    }
    if (scheme == "about") {
        return true;
    }
    if (!zad_isWebURL(*URL)) {
        // The one road of links, the page's "open" messages' too; schemes that ask the user
        // first ("tel") count under the cap: a page must not stack up confirmations.
        opener_->callUnderCapForMRAIDAction(*appOpeningLimiter_, nullptr, [&] {
            opener_->openLinkSupportedOrientations(URL, UIInterfaceOrientationMaskAll);
        });
        return false;
    }
    if (!adView.URL() || adView.URL()->absoluteString() != URL->absoluteString()) {
        adView.setURLForView(URL, adView.self<ZADAdView>());
    }
    return true;
}

bool ZADAdViewDelegate::admitMessageOfLength(size_t bytes) {
    const char* reason = nullptr;
    if (bytes > kMaximumZMSGURLLength) {
        reason = "it is too long";
    } else if (pendingMessages_ >= kMaximumPendingZMSGMessages ||
               pendingBytes_ + bytes > kMaximumPendingZMSGBytes) {
        reason = "too many messages wait";
    }
    if (!reason) {
        ++pendingMessages_;
        pendingBytes_ += bytes;
        return true;
    }
    // A flood is logged once, when it starts, and summed up when the backlog has gone.
    // With nothing waiting there is no backlog to sum the drops up, so each is a line of
    // its own and those are rate-limited.
    const bool logged = pendingMessages_ == 0 ? idleDropLimiter_.admit() : droppedMessages_++ == 0;
    if (logged) {
        NSLog("ZADAdViewDelegate: dropped a message of the ad page (%lu bytes): %@",
              static_cast<unsigned long>(bytes), reason);
    }
    return false;
}

void ZADAdViewDelegate::handleZMSGURLAdView(const std::shared_ptr<NSURL>& URL, ZADAdView& adView) {
    if (!URL) {
        return;
    }
    const size_t bytes = URL->absoluteString().size();
    if (!admitMessageOfLength(bytes)) {
        return;
    }
    // The handlers (a video's among them, with its player) may outlive the delegate in the
    // parse queue's block: they are let go on the main thread.
    dispatch_async(parseQueue_, [self = weakSelf<ZADAdViewDelegate>(), URL, bytes,
                                 adView = adView.weakSelf<ZADAdView>(),
                                 handlers =
                                     MainThreadPtr(std::make_shared<const Handlers>(zmsgHandlers_)),
                                 beforeOnScreen = !adView.isOnScreen()] {
        auto notification = ZADNotification::initWithNotificationURL(URL);
        if (notification) {
            notification->setSentBeforeAdWasOnScreen(beforeOnScreen);
        }
        dispatch_async(
            dispatch_get_main_queue(),
            weakCall(self, [notification, adView, handlers, bytes](ZADAdViewDelegate& delegate) {
                delegate.deliverNotification(notification, adView.lock(), *handlers, bytes);
            }));
    });
}

void ZADAdViewDelegate::deliverNotification(const std::shared_ptr<ZADNotification>& notification,
                                            const std::shared_ptr<ZADAdView>& adView,
                                            const Handlers& handlers, size_t bytes) {
    --pendingMessages_;
    pendingBytes_ -= bytes;
    if (pendingMessages_ == 0 && droppedMessages_ > 0) {
        NSLog("ZADAdViewDelegate: %lu messages of the ad page were dropped",
              static_cast<unsigned long>(std::exchange(droppedMessages_, 0)));
    }
    if (!notification || !adView) {
        return;
    }
    for (const auto& handler : handlers) {
        if (handler->handleNotificationAdView(notification, adView)) {
            return;
        }
    }
    // Posted here, in turn, rather than on a later turn of the main queue, so that it
    // keeps its place among the page's messages.
    PlistValue::Dictionary userInfo;
    for (const auto& [key, value] : notification->parameters()) {
        userInfo.emplace(key, value);
    }
    NSNotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        notification->name(), adView, std::move(userInfo));
}

void ZADAdViewDelegate::adViewDidFinishLoad(ZADAdView& adView) {
    adView.forceRotateHTMLToOrientation(
        static_cast<int64_t>(UIApplication::sharedApplication()->statusBarOrientation()));
    hasLoadedAtLeastOnce_ = true;
}

void ZADAdViewDelegate::adViewDidMoveToPlacement(ZADAdView&, const std::shared_ptr<NSObject>&) {
    const bool anyWaiting =
        std::any_of(zmsgHandlers_.begin(), zmsgHandlers_.end(),
                    [](const auto& handler) { return !handler->bufferedNotifications().empty(); });
    if (!anyWaiting) {
        return;
    }
    dispatch_async(dispatch_get_main_queue(),
                   weakCall(weakSelf<ZADAdViewDelegate>(), [](ZADAdViewDelegate& delegate) {
                       // A copy: a handler's action may add handlers meanwhile.
                       const Handlers handlers = delegate.zmsgHandlers_;
                       for (const auto& handler : handlers) {
                           handler->flushBuffer();
                       }
                   }));
}
