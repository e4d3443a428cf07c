// The full-screen screen that shows an ad page: an ad app the ad opens, an expanded
// rich-media ad, and (as its subclass) the interstitial's screen. One ad view fills it,
// with a close button in its top-left corner (the ad's own close control replaces it when
// the page says it draws one: a rich-media ad keeps an invisible button there, any other
// ad none, and goes when the application returns to the foreground; an ad without it that
// sent the user to another app stays up the first time they come back). It follows the ad's
// orientation wishes through its presenter, switches the audio session from record-only
// to play-and-record while up (and back when it goes), and tells the page its orientation
// and the rich-media creative whether it is seen.
//
// Main thread.
#pragma once

#include "ads/render/screens/ZADViewController.h"

#include <memory>
#include <optional>
#include <string>

class NSError;
class NSURL;
class UIButton;
class ZADAdAppAdViewDelegate;
class ZADAdView;

class ZADAdAppViewController : public ZADViewController {
    NS_OBJECT(ZADAdAppViewController)
public:
    // With no ad view, a new one shown by this screen.
    static std::shared_ptr<ZADAdAppViewController>
    initWithAdView(const std::shared_ptr<ZADAdView>& adView);
    ~ZADAdAppViewController() override;

    static constexpr const char* kCloseButtonAccessibilityLabel = "Close Advertisement";
    static constexpr double kCloseButtonSide = 32;

    // A page kept until the view is built (null is ignored).
    void load(const std::shared_ptr<NSURL>& URL);
    void loadHTMLBaseURL(const std::string& HTML, const std::shared_ptr<NSURL>& baseURL);

    bool useCustomClose() const { return useCustomClose_; }
    void setUseCustomClose(bool useCustomClose);
    // The rich-media close region's place: 0 top-right, 1 top-centre, 2 top-left,
    // 3 centre, 4 bottom-right, 5 bottom-centre, 6 bottom-left.
    long customClosePosition() const { return customClosePosition_; }
    void setCustomClosePosition(long position);
    unsigned adOrientations() const { return adOrientations_; }
    // Ignored in split screen; see the header of the presenter for how it applies.
    void setAdOrientations(unsigned mask);
    bool adOrientationsOverridesLockedOrientation() const {
        return adOrientationsOverridesLockedOrientation_;
    }
    void setAdOrientationsOverridesLockedOrientation(bool overrides) {
        adOrientationsOverridesLockedOrientation_ = overrides;
    }
    double orientationUpdateAnimationDuration() const {
        return orientationUpdateAnimationDuration_;
    }
    void setOrientationUpdateAnimationDuration(double seconds) {
        orientationUpdateAnimationDuration_ = seconds;
    }
    long forcedAdOrientation() const { return forcedAdOrientation_; }
    void setForcedAdOrientation(long orientation) { forcedAdOrientation_ = orientation; }
    // Whether the ad's page is loaded here: by default, whether the ad view's delegate has
    // loaded one; a screen that takes over an already loaded ad view answers for itself.
    virtual bool isLoaded() const;

    const std::shared_ptr<ZADAdView>& adView() const { return adView_; }
    void setAdView(std::shared_ptr<ZADAdView> adView) { adView_ = std::move(adView); }
    const std::shared_ptr<ZADAdAppAdViewDelegate>& adViewDelegate() const {
        return adViewDelegate_;
    }
    const std::shared_ptr<UIButton>& closeButton() const { return closeButton_; }
    const std::optional<std::string>& originalAudioSessionCategory() const {
        return originalAudioSessionCategory_;
    }

    // The page's load failed (its web delegate says so); a screen that cannot show its page
    // without it decides what follows. Nothing by default.
    virtual void pageDidFailLoadWithError(const NSError& error);

    void closeButtonPressed();
    void relinquishScreenWithCompletion(std::function<void()> completion) override;
    bool shouldDismissOnApplicationEnteringForeground() override;
    void viewChangedToOrientation(long orientation) override;
    void positionMRAIDCloseButton();

protected:
    ZADAdAppViewController() = default;
    // The initialiser's work, for subclasses' factories.
    void setUpWithAdView(const std::shared_ptr<ZADAdView>& adView);

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) override;

    // Places the ad view in the screen, with its close button and delegate, and loads the
    // kept page; once, when the view first appears.
    virtual void configureView();

private:
    void updateCloseButtonVisibilityAndImage();
    bool slotIsMRAIDEnabled() const;
    void tellMRAIDVisibility(bool visible) const;
    // Another screen of the ad's own has taken this one's ad view (a resized ad expanding).
    bool adViewWasTakenByAnotherScreen() const;
    // A screen that showed the banner's own ad view no longer holds it: it went back to its
    // place (or on to another screen of the ad's own).
    bool gaveAdViewBack() const;

    bool viewWasConfigured_ = false;
    std::shared_ptr<NSURL> URLToLoad_;
    std::optional<std::string> HTMLToLoad_;
    std::shared_ptr<NSURL> HTMLBaseURLToLoad_;
    std::optional<std::string> originalAudioSessionCategory_;
    bool viewHasAppearedAtLeastOnce_ = false;
    bool orientationNotifiedToTheAdViewAtLeastOnce_ = false;
    bool useCustomClose_ = false;
    bool adOrientationsOverridesLockedOrientation_ = false;
    long customClosePosition_ = 0;
    std::shared_ptr<ZADAdView> adView_;
    std::shared_ptr<ZADAdAppAdViewDelegate> adViewDelegate_;
    std::shared_ptr<UIButton> closeButton_;
    unsigned adOrientations_ = 0;
    double orientationUpdateAnimationDuration_ = 0;
    long forcedAdOrientation_ = 0;
};
