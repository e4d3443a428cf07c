// Who hears whether an ad view's page has painted anything of its own.
#pragma once

class ZADAdView;

class ZADAdViewRenderedCheckerDelegate {
public:
    virtual ~ZADAdViewRenderedCheckerDelegate() = default;
    virtual void adViewDidRenderContent(ZADAdView& adView) {}
    virtual void adViewDidFailToRenderContent(ZADAdView& adView) {}
};
