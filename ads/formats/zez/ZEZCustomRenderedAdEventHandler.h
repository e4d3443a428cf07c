// What a custom-rendered ad reports back to the ad object that received it: the user's
// clicks, the impressions the application counts, and the end of its rendering (which
// completes the ad's load). Main thread.
#pragma once

#include <memory>

class UIView;

class ZEZCustomRenderedAdEventHandler {
public:
    virtual ~ZEZCustomRenderedAdEventHandler() = default;
    virtual void recordClick() = 0;
    virtual void recordCustomAdImpression() = 0;
    virtual void finishedRenderingAdView(const std::shared_ptr<UIView>& view) = 0;
};
