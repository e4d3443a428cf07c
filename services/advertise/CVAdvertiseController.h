// The app's ad placement controller: its one contact with the ad engine. It keeps one banner
// and one interstitial at a time loaded (and a native express ad, where the engine-backed
// controller loads one), wraps each received ad view in a container and hands the containers
// to the screen that asked last. This base class holds
// what the screens see; the loading operations are overridables the engine-backed controller
// (CVZAAdvertiseController) fills. Main thread only.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/graphics/CGGeometry.h"

#include <functional>
#include <memory>
#include <string>

class CVAdvertiseViewController;
class CVProVersionBanner;
class UIView;
class UIViewController;

// Posted on the default centre with an NSNumber boolean: YES when an interstitial has loaded,
// NO when the loaded one is being presented.
inline constexpr const char* kAdvertiseZividoInterstitialNotification =
    "kAdvertiseZividoInterstitialNotification";

class CVAdvertiseController : public NSObject {
    NS_OBJECT(CVAdvertiseController)
public:
    using ViewHandler = std::function<void(const std::shared_ptr<UIView>&)>;

    // What the app's configuration tells the controller, each read when it is needed: the
    // three ad units, the paid edition's store identifier (for the house banner) and how
    // its store page is opened. Without a paid edition there is no house banner.
    struct Configuration {
        std::function<std::string()> bannerAdUnitID;
        std::function<std::string()> interstitialAdUnitID;
        std::function<std::string()> nativeExpressAdUnitID;
        std::function<std::string()> proAppId;
        std::function<void()> gotoBuyProVersion;
    };
    static void configure(Configuration configuration);
    static const Configuration& configuration();

    // The process-wide controller, the engine-backed one, created on first use.
    static std::shared_ptr<CVAdvertiseController> shareInstance();
    // Puts another controller in its place (a test's), or forgets it with null.
    static void installShareInstance(std::shared_ptr<CVAdvertiseController> controller);
    // Forgets the controller and the configuration.
    static void resetForTesting();

    // Starts or refreshes every ad: the banner and native express ad when none exists yet,
    // and always a new interstitial, ready or not.
    void initAdvertise();
    // Keeps the handler (replacing the last screen's) and calls it at once with the banner
    // container when there is one, else later at the banner's arrival.
    void achieveBannerView(ViewHandler handler);
    // The same for the native express container.
    void achieveNativeExpressView(ViewHandler handler);
    // YES when the held interstitial is loaded and ready to present.
    virtual bool showInterstitialLoadingState() { return false; }
    // Presents the ready interstitial from the controller (the top-most one when null).
    virtual void showInterstitial(const std::shared_ptr<UIViewController>& controller) {}
    // The top-most presented controller of the application window.
    static std::shared_ptr<UIViewController> topMostController();

    const std::shared_ptr<CVAdvertiseViewController>& viewController() const {
        return viewController_;
    }
    const std::shared_ptr<UIView>& showBannerView() const { return showBannerView_; }
    bool isBannerViewLoaded() const { return isBannerViewLoaded_; }
    const std::shared_ptr<UIView>& nativeExpressAdView() const { return nativeExpressAdView_; }
    bool isNativeExpressAdViewLoaded() const { return isNativeExpressAdViewLoaded_; }
    // The paid edition's house banner, when the app has a paid edition.
    const std::shared_ptr<CVProVersionBanner>& proVersionBanner() const {
        return proVersionBanner_;
    }

protected:
    CVAdvertiseController();

    // A received banner: a new container around it goes to the screen that asked last.
    void bannerViewDidLoad(const std::shared_ptr<UIView>& banner);
    // A received native express ad: a clear container of the ad size's points holds it (the
    // ad view keeps its own frame), kept and handed to the screen that asked last.
    void nativeExpressViewDidLoad(const std::shared_ptr<UIView>& adView, CGSize size);
    // A banner failure: before any banner has loaded, the house banner (when its picture is
    // ready) goes to the screen that asked last; after one has, nothing changes.
    void bannerViewDidFail();
    // A container as wide as the screen with the banner centred in it, kept as showBannerView.
    std::shared_ptr<UIView> showInBannerView(const std::shared_ptr<UIView>& banner);

    virtual void loadBannerView() {}
    virtual void loadInterstitial() {}
    virtual void loadNativeExpressAdView() {}

    const ViewHandler& handler() const { return handler_; }

private:
    std::shared_ptr<CVAdvertiseViewController> viewController_;
    std::shared_ptr<CVProVersionBanner> proVersionBanner_;
    std::shared_ptr<UIView> showBannerView_;
    bool isBannerViewLoaded_ = false;
    std::shared_ptr<UIView> nativeExpressAdView_;
    bool isNativeExpressAdViewLoaded_ = false;
    ViewHandler handler_;
    ViewHandler nativeHandler_;
};
