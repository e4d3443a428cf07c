// An ad the application renders itself: the ad's HTML and the base URL its relative links
// resolve against, and the handler (the ZEZ banner or interstitial that received it) to
// which the application reports the end of rendering, its impressions and its clicks.
// Clicks and impressions count only once rendering has finished. Main thread.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>
#include <string>

class NSURL;
class UIView;
class ZEZCustomRenderedAdEventHandler;

class ZEZCustomRenderedAd : public NSObject {
    NS_OBJECT(ZEZCustomRenderedAd)
public:
    static std::shared_ptr<ZEZCustomRenderedAd>
    initWithAdHTMLAdBaseURLEventHandler(std::string adHTML, std::shared_ptr<NSURL> adBaseURL,
                                        std::shared_ptr<ZEZCustomRenderedAdEventHandler> handler);
    // Not available: an ad needs its HTML and handler.
    static std::shared_ptr<ZEZCustomRenderedAd> init() { return nullptr; }

    bool isRendered() const { return isRendered_; }
    const std::shared_ptr<ZEZCustomRenderedAdEventHandler>& eventHandler() const {
        return eventHandler_;
    }
    const std::string& adHTML() const { return adHTML_; }
    const std::shared_ptr<NSURL>& adBaseURL() const { return adBaseURL_; }

    // The application has rendered the ad in `view`: the handler hears it (the ad's load
    // completes), and from now on clicks and impressions count.
    void finishedRenderingAdView(const std::shared_ptr<UIView>& view);
    void recordClick();
    void recordImpression();

private:
    ZEZCustomRenderedAd() = default;

    bool isRendered_ = false;
    std::shared_ptr<ZEZCustomRenderedAdEventHandler> eventHandler_;
    std::string adHTML_;
    std::shared_ptr<NSURL> adBaseURL_;
};
