// What an ad web-view container asks and tells as its page loads, and the default
// delegate of ad views: the engine's ad-view delegates derive from it and call its methods
// as their base behaviour.
//
// Every load the page attempts is routed by its URL's scheme: zmsg messages go to the
// message handlers, web links load in the view (a clicked one of a rich-media ad opens the
// in-app browser instead, and a clicked jump within the page shown is refused), "file"
// never loads, "about" always does, and every other link goes the opener's one road of
// links (ZADOpener::openLinkSupportedOrientations: composers, the store sheet, deeplink+
// links, other applications), as the page's "open" messages do.
//
// Messages are parsed off the main thread and offered, on it, to the handlers in the order
// they were added; the first that knows the name takes it, and one that none knows is
// posted as a notification named after it, with the ad view as object and the parameters
// as user info. A page's messages are handled in the order it sent them. A page cannot
// flood the engine: a message longer than kMaximumZMSGURLLength, or one that finds
// kMaximumPendingZMSGMessages messages (or kMaximumPendingZMSGBytes of them) still waiting
// to be handled, is dropped and logged. Nor can it loop through other applications: of the
// navigations that leave for one (app links, composers, the rich-media browser, the
// page's "open" messages, a banner's clicks; deeplink+ links have a cap of their own too)
// at most kMaximumAppOpeningsPerPeriod are followed in any kAppOpeningPeriod, the rest
// refused and logged; one the opener refuses takes no place under the cap.
//
// Main thread; the opener and the handlers live as long as the delegate.
#pragma once

#include "ads/base/ZADRateLimiter.h"
#include "platform/base/NSObject.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/webkit/UIWebViewDelegate.h"

#include <cstddef>
#include <memory>
#include <vector>

class DispatchQueue;
class NSError;
class NSURL;
class NSURLRequest;
class ZADAdView;
class ZADNotification;
class ZADOpener;
class ZADZMSGHandler;

class ZADAdViewDelegate : public NSObject {
    NS_OBJECT(ZADAdViewDelegate)
public:
    static constexpr size_t kMaximumZMSGURLLength = 1 << 20;
    static constexpr size_t kMaximumPendingZMSGMessages = 256;
    static constexpr size_t kMaximumPendingZMSGBytes = 4 << 20;
    static constexpr size_t kMaximumAppOpeningsPerPeriod = 8;
    static constexpr double kAppOpeningPeriod = 10;
    // Lines about messages dropped while none waits (each too long) in any such period.
    static constexpr size_t kMaximumIdleDropLinesPerPeriod = 4;
    static constexpr double kIdleDropPeriod = 10;

    static std::shared_ptr<ZADAdViewDelegate> init() { return make<ZADAdViewDelegate>(); }
    ~ZADAdViewDelegate() override;

    bool hasLoadedAtLeastOnce() const { return hasLoadedAtLeastOnce_; }
    const std::shared_ptr<ZADOpener>& opener() const { return opener_; }
    // In the order they are asked.
    const std::vector<std::shared_ptr<ZADZMSGHandler>>& zmsgHandlers() const {
        return zmsgHandlers_;
    }

    // Parses the message off the main thread and hands it, on the main thread, to the
    // handlers this delegate has now (or posts it); see the caps above.
    void handleZMSGURLAdView(const std::shared_ptr<NSURL>& URL, ZADAdView& adView);

    virtual bool
    adViewShouldStartLoadWithRequestNavigationType(ZADAdView& adView,
                                                   const std::shared_ptr<NSURLRequest>& request,
                                                   UIWebViewNavigationType navigationType);
    virtual void adViewDidStartLoad(ZADAdView& adView) {}
    // Tells the page the interface orientation.
    virtual void adViewDidFinishLoad(ZADAdView& adView);
    virtual void adViewDidFailLoadWithError(ZADAdView& adView,
                                            const std::shared_ptr<NSError>& error) {}
    // The page went unasked (UIWebViewDelegate::webViewPageDidEnd): the view shows nothing
    // until its next load. A load failure follows.
    virtual void adViewPageDidEnd(ZADAdView& adView, UIWebViewPageEnd reason) {}
    // Messages the handlers held until the ad had a placement are offered again, on a later
    // turn of the main queue: the ad's owner may still be setting itself up when it places
    // the ad.
    virtual void adViewDidMoveToPlacement(ZADAdView& adView,
                                          const std::shared_ptr<NSObject>& placement);
    virtual void adViewContentSizeDidChange(ZADAdView& adView, const CGSize& size) {}

protected:
    ZADAdViewDelegate();
    // With an opener of the caller's (one that records what it is asked, in tests).
    explicit ZADAdViewDelegate(std::shared_ptr<ZADOpener> opener);

    // Subclasses add their handlers after the default ones, which are asked first.
    void addZMSGHandler(std::shared_ptr<ZADZMSGHandler> handler);
    // Whether the opener's slot shows a rich-media (MRAID) ad, whose clicked web links
    // open the in-app browser.
    virtual bool slotIsMRAIDEnabled() const;
    // The cap on navigations into other applications, shared by everything of this
    // delegate that leaves (its handlers' "open" messages and its subclasses' clicks too).
    ZADRateLimiter& appOpeningLimiter() { return *appOpeningLimiter_; }

private:
    using Handlers = std::vector<std::shared_ptr<ZADZMSGHandler>>;

    // Whether another message of `bytes` may wait; logs the first drop of a flood.
    bool admitMessageOfLength(size_t bytes);
    // On the main thread, in the order the messages came.
    void deliverNotification(const std::shared_ptr<ZADNotification>& notification,
                             const std::shared_ptr<ZADAdView>& adView, const Handlers& handlers,
                             size_t bytes);

    std::shared_ptr<ZADOpener> opener_;
    Handlers zmsgHandlers_;
    // Parsing happens here, one message after the other, so that the main thread gets the
    // messages in the page's order.
    std::shared_ptr<DispatchQueue> parseQueue_;
    size_t pendingMessages_ = 0;
    size_t pendingBytes_ = 0;
    size_t droppedMessages_ = 0;
    ZADRateLimiter idleDropLimiter_{"ZADAdViewDelegate: dropped messages of the ad page",
                                    kMaximumIdleDropLinesPerPeriod, kIdleDropPeriod};
    std::shared_ptr<ZADRateLimiter> appOpeningLimiter_ =
        std::make_shared<ZADRateLimiter>("ZADAdViewDelegate: navigations into other applications",
                                         kMaximumAppOpeningsPerPeriod, kAppOpeningPeriod);
    bool hasLoadedAtLeastOnce_ = false;
};
