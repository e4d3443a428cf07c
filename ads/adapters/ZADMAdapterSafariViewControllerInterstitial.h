// The built-in adapter whose interstitial is a web page: the network's credential
// "tab_url" shown full screen in the platform's in-app web page controller. The page's
// address is checked when the ad is asked for (an absent, empty, unparsable or non-web one
// fails the load with code 3), and nothing is fetched before it is shown. A browser that
// cannot be shown (no screen to present from, or the platform refusing it) is told as a
// failure to present, never as a presentation. Banners and native ads are refused. Main
// thread.
//
// An application may let go of its interstitial as soon as it hears the ad will present,
// and the manager, the connector and this adapter would go with it while the browser is
// still up. So from presentation until "Done" (or stopBeingDelegate) the adapter keeps
// itself and its connector, so that the dismissal is still told (and the full-screen
// notifications come in pairs).
#pragma once

#include "ads/adapters/ZADMPresentationHold.h"
#include "ads/mediation/ZADMAdNetworkAdapter.h"
#include "platform/base/NSObject.h"
#include "platform/safariservices/SFSafariViewControllerDelegate.h"

#include <memory>
#include <string>

class NSURL;
class SFSafariViewController;

class ZADMAdapterSafariViewControllerInterstitial : public NSObject,
                                                    public ZADMAdNetworkAdapter,
                                                    public SFSafariViewControllerDelegate {
    NS_OBJECT(ZADMAdapterSafariViewControllerInterstitial)
public:
    // The setting a mediation answer's "render_in_browser" writes; the first load of the
    // page removes it.
    static constexpr const char* kRenderInBrowserKey = "/zivido/ads/render_in_browser";

    // Registers the class by name with its class side.
    static void registerClass();
    static std::shared_ptr<ZADMAdapterSafariViewControllerInterstitial>
    initWithZADMAdNetworkConnector(const std::shared_ptr<ZADMAdNetworkConnector>& connector);
    // Lets go of the browser controller's delegate.
    ~ZADMAdapterSafariViewControllerInterstitial() override;

    void getBannerWithSize(ZADAdSize adSize) override;
    void getInterstitial() override;
    void
    getNativeAdWithAdTypesOptions(const std::vector<std::string>& adTypes,
                                  const std::vector<std::shared_ptr<NSObject>>& options) override;
    void stopBeingDelegate() override;
    bool isBannerAnimationOK(long) override { return true; }
    void presentInterstitialFromRootViewController(
        const std::shared_ptr<UIViewController>& root) override;
    std::optional<bool> changeAdSizeTo(ZADAdSize) override { return true; }

    void safariViewControllerDidCompleteInitialLoad(SFSafariViewController& controller,
                                                    bool didLoadSuccessfully) override;
    void safariViewControllerDidFinish(SFSafariViewController& controller) override;

    const std::shared_ptr<NSURL>& tabURL() const { return tabURL_; }
    const std::shared_ptr<SFSafariViewController>& safariViewController() const {
        return safariViewController_;
    }

private:
    ZADMAdapterSafariViewControllerInterstitial() = default;

    // An error of the engine's domain to the connector.
    void reportLoadFailureWithCodeErrorMessage(long code, const std::string& message);

    std::weak_ptr<ZADMAdNetworkConnector> connector_;
    // Only while the browser is up (see above).
    ZADMPresentationHold presentationHold_;
    std::shared_ptr<SFSafariViewController> safariViewController_;
    std::shared_ptr<NSURL> tabURL_;
};
