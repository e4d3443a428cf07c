// The settings screen, pushed from the main menu: a table of the paid edition's upgrade
// and the native ad under "Purchase", then rating the app, a suggestion by mail and the
// maker's other apps under "General"; the bar carries the "Ad" button of the interstitial.
// A row is known by its (localised) title; what a selected row does is found by comparing
// its title with the same texts.
#pragma once

#include "app/BaseViewController.h"
#include "platform/storekit/SKStoreProductViewControllerDelegate.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UITableViewDelegate.h"

#include <string>
#include <vector>

class UIColor;
class UITableView;

class SettingsViewController : public BaseViewController,
                               public UITableViewDataSource,
                               public UITableViewDelegate,
                               public SKStoreProductViewControllerDelegate {
    NS_OBJECT(SettingsViewController)
public:
    // The kinds of section, in the order they may show.
    enum SectionKind : long { Product = 0, Purchase = 1, General = 2 };
    // The title of the native ad's row (not localised).
    static constexpr const char* kNativeRowTitle = "native";
    // The maker's store artist when the configuration names none.
    static constexpr int64_t kDefaultArtistId = 1187400013;

    static std::shared_ptr<SettingsViewController> init() { return make<SettingsViewController>(); }
    static std::shared_ptr<SettingsViewController> alloc() { return init(); }

    std::shared_ptr<UITableView> tableView() const { return tableView_; }
    const std::vector<long>& sections() const { return sections_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Asks for a native ad, shows it in a row of its own when it arrives, and keeps the
    // table's content clear of the banner (and of the bar above).
    bool needLoadNativeAdView() const override { return true; }
    void showNativeAdView(const std::shared_ptr<UIView>& view) override;
    void setAdEdgeInsets(const UIEdgeInsets& insets) override;

    static std::shared_ptr<UIColor> tableViewBackgroundColor();
    static std::shared_ptr<UIColor> tableViewCellBackgroundColor();
    static std::shared_ptr<UIColor> tableViewCellTextColor();
    static std::shared_ptr<UIColor> tableViewHeadViewBackgroundColor();
    static std::shared_ptr<UIColor> tableViewHeadViewTextColor();

    long numberOfSectionsInTableView(UITableView& tableView) override;
    long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell>
    tableViewCellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView& tableView,
                                                            long section) override;
    CGFloat tableViewHeightForHeaderInSection(UITableView&, long) override { return 30; }
    CGFloat tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                             const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                          const NSIndexPath& indexPath) override;
    // The row's title; empty for a section of no known kind or a row it does not have.
    std::string titleForIndexPath(const NSIndexPath& indexPath) const;

    void addBarButtonItem();
    void goBack();
    // Rebuilds the sections and their rows from the current state, and the table.
    void reloadTableViewData();
    // The maker's other apps are shown once this version is live in the store, when the
    // app wants them at all.
    bool shouldRecommendMoreApp() const;
    bool shouldShowNativeAdView() const { return nativeAdView() != nullptr; }
    // The device kind as the feedback mail names it.
    static std::string deviceModelName();
    // The feedback mail's subject: the row's title, the app's name and build, the user's
    // country, the device kind and the system version.
    static std::string feedbackMailSubject();

    // A store sheet whose delegate the screen is goes away when the user is done with it.
    void productViewControllerDidFinish(SKStoreProductViewController& viewController) override;

protected:
    SettingsViewController() = default;

private:
    std::vector<std::string>* rowsOfKind(long kind);
    const std::vector<std::string>* rowsOfKind(long kind) const;
    void setProductSectionItems() {}
    void setPurchaseSectionItems();
    void setGeneralSectionItems();
    void showMoreApps();

    std::shared_ptr<UITableView> tableView_;
    std::vector<long> sections_;
    std::vector<std::string> productSectionDataArray_;
    std::vector<std::string> purchaseSectionDataArray_;
    std::vector<std::string> generalSectionDataArray_;
};
