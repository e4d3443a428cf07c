// The in-app browser: a full-screen screen showing an ad's landing page in a web view, with
// a toolbar along the bottom: back, forward, reload (a spinner while a page loads), open
// outside the application, and Done. The first appearance builds the web view and the
// toolbar and loads the page it was given; the web view's delegate counts the landing
// page's navigations and times it in the ad's statistics (ZADBrowserAdViewDelegate).
//
// Only web pages open here: load of a URL that is not http or https is refused with a log
// line, and the web view never loads a "file" URL.
//
// Main thread.
#pragma once

#include "ads/render/screens/ZADViewController.h"

#include <memory>

class NSURL;
class UIActivityIndicatorView;
class UIBarButtonItem;
class UIImage;
class UIToolbar;
class ZADAdView;
class ZADAdViewDelegate;
class ZADStatisticDictionary;

class ZADBrowserViewController : public ZADViewController {
    NS_OBJECT(ZADBrowserViewController)
public:
    // The toolbar's height: on a phone in landscape the bar is lower.
    static constexpr double kToolbarHeight = 44;
    static constexpr double kCompactToolbarHeight = 30;

    static std::shared_ptr<ZADBrowserViewController> init() {
        return make<ZADBrowserViewController>();
    }
    ~ZADBrowserViewController() override;

    // Loads the page, sending the referring page's host (only) as "Referer"; before the
    // web view exists both are kept for its first appearance. Nothing for no URL.
    void loadReferringURL(const std::shared_ptr<NSURL>& URL,
                          const std::shared_ptr<NSURL>& referringURL);
    void createToolbarButtons();
    // Back and forward enabled as the web view can go; while a page loads the spinner
    // turns in the reload button's place and the open-outside button is disabled.
    void refreshToolbar();
    // One event line per finished page ("browser page <n> loaded <path>", n counting this
    // browser's pages from 1), so what drives the app can wait for a page; a page that keeps
    // navigating logs at most kLoggedPageLoads of them.
    void pageDidFinishLoading(const std::shared_ptr<NSURL>& url);
    static constexpr int kLoggedPageLoads = 16;
    // A plain picture item with this controller as target, `width` points wide, named
    // `name` for screen readers.
    std::shared_ptr<UIBarButtonItem>
    buttonWithImageNameWidthEnabledAction(std::shared_ptr<UIImage> image, const std::string& name,
                                          int width, bool enabled,
                                          void (ZADBrowserViewController::*action)());

    // The toolbar's actions.
    void back();
    void forward();
    void reload();
    void stop();
    // Leaves the application for the current page, through an opener of this screen's
    // slot; the ad's statistics note it ("pcbo").
    void openInSafari();
    void doneButtonPressed(UIBarButtonItem& sender);

    // The slot's ad's statistics; null without a slot or an ad.
    std::shared_ptr<ZADStatisticDictionary> adStatistics() const;

    const std::shared_ptr<NSURL>& URLToLoad() const { return URLToLoad_; }
    const std::shared_ptr<NSURL>& referringURLToLoad() const { return referringURLToLoad_; }
    const std::shared_ptr<ZADAdViewDelegate>& adViewDelegate() const { return adViewDelegate_; }
    const std::shared_ptr<ZADAdView>& adView() const { return adView_; }
    const std::shared_ptr<UIToolbar>& toolbar() const { return toolbar_; }
    const std::shared_ptr<UIBarButtonItem>& flexibleSpaceButton() const {
        return flexibleSpaceButton_;
    }
    const std::shared_ptr<UIBarButtonItem>& backButton() const { return backButton_; }
    const std::shared_ptr<UIBarButtonItem>& forwardButton() const { return forwardButton_; }
    const std::shared_ptr<UIBarButtonItem>& reloadButton() const { return reloadButton_; }
    const std::shared_ptr<UIBarButtonItem>& safariButton() const { return safariButton_; }
    const std::shared_ptr<UIBarButtonItem>& doneButton() const { return doneButton_; }
    const std::shared_ptr<UIBarButtonItem>& spinnerContainingButton() const {
        return spinnerContainingButton_;
    }
    const std::shared_ptr<UIActivityIndicatorView>& spinner() const { return spinner_; }

protected:
    ZADBrowserViewController() = default;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) override;

private:
    int loggedPageLoads_ = 0;
    std::shared_ptr<NSURL> URLToLoad_;
    std::shared_ptr<NSURL> referringURLToLoad_;
    std::shared_ptr<ZADAdViewDelegate> adViewDelegate_;
    std::shared_ptr<ZADAdView> adView_;
    std::shared_ptr<UIToolbar> toolbar_;
    std::shared_ptr<UIBarButtonItem> flexibleSpaceButton_;
    std::shared_ptr<UIBarButtonItem> backButton_;
    std::shared_ptr<UIBarButtonItem> forwardButton_;
    std::shared_ptr<UIBarButtonItem> reloadButton_;
    std::shared_ptr<UIBarButtonItem> safariButton_;
    std::shared_ptr<UIBarButtonItem> doneButton_;
    std::shared_ptr<UIBarButtonItem> spinnerContainingButton_;
    std::shared_ptr<UIActivityIndicatorView> spinner_;
};
