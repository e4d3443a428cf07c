// A table screen listing applications from the store's lookup and search service (an
// artist's apps, apps by identifier or bundle identifier, or a search), one row per app,
// and opening a tapped row's store page in the store sheet. Incompatible apps, and then
// blocked ones, are hidden unless asked for. The title says "Loading..." while a load
// runs, then the page title, else the default title (the artist's name, the search term,
// "Results"), or "Error" when the load failed. Main thread only.
#pragma once

#include "platform/foundation/NSError.h"
#include "platform/storekit/SKStoreProductViewControllerDelegate.h"
#include "platform/uikit/UITableViewController.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class MAAppObject;

class MAAppsViewController : public UITableViewController,
                             public SKStoreProductViewControllerDelegate {
    NS_OBJECT(MAAppsViewController)
public:
    using CompletionBlock =
        std::function<void(bool success, const std::shared_ptr<NSError>& error)>;
    // A blocked app: its store identifier or its bundle identifier.
    using BlockedApp = std::variant<int64_t, std::string>;
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr double kTimeoutInterval = 20.0;

    static std::shared_ptr<MAAppsViewController> init() { return make<MAAppsViewController>(); }
    static std::shared_ptr<MAAppsViewController> alloc() { return init(); }

    // The service's base (scheme://host[:port]); by default the process's store service.
    const std::string& baseURL() const { return baseURL_; }
    void setBaseURL(std::string url) { baseURL_ = std::move(url); }

    // The fetched records, in answer order, each app once. Setting reloads the table and
    // scrolls to the top.
    const std::vector<std::shared_ptr<MAAppObject>>& appsArray() const { return appsArray_; }
    void setAppsArray(std::vector<std::shared_ptr<MAAppObject>> apps);
    const std::string& pageTitle() const { return pageTitle_; }
    void setPageTitle(std::string title);
    bool shouldShowIncompatibleApps() const { return shouldShowIncompatibleApps_; }
    void setShouldShowIncompatibleApps(bool shows);
    const std::vector<BlockedApp>& blockedApps() const { return blockedApps_; }
    void setBlockedApps(std::vector<BlockedApp> apps);
    // Told the store identifier of each app opened.
    void setDidViewAppBlock(std::function<void(int64_t appId)> block) {
        didViewAppBlock_ = std::move(block);
    }
    const std::string& affiliateToken() const { return affiliateToken_; }
    void setAffiliateToken(std::string token) { affiliateToken_ = std::move(token); }
    const std::string& campaignToken() const { return campaignToken_; }
    void setCampaignToken(std::string token) { campaignToken_ = std::move(token); }
    bool isLoading() const { return isLoading_; }

    // Loads: each shows "Loading..." and fetches; the completion (may be empty) hears on
    // the main thread whether the load succeeded.
    void loadAppsWithPathDefaultTitleCompletionBlock(const std::string& path,
                                                     const std::string& defaultTitle,
                                                     CompletionBlock completion);
    // Apps whose store identifier is one of `exceptAppIds` (texts of integers) are left out.
    void loadAppsWithPathDefaultTitleExceptAppIdsCompletionBlock(
        const std::string& path, const std::string& defaultTitle,
        std::vector<std::string> exceptAppIds, CompletionBlock completion);
    void loadAppsWithArtistIdCompletionBlock(int64_t artistId, CompletionBlock completion);
    void loadAllAppsWithArtistIdCompletionBlock(int64_t artistId, CompletionBlock completion);
    void loadAppsWithArtistIdExceptAppIdsCompletionBlock(int64_t artistId,
                                                         std::vector<std::string> exceptAppIds,
                                                         CompletionBlock completion);
    void loadAppsWithAppIdsCompletionBlock(const std::vector<std::string>& appIds,
                                           CompletionBlock completion);
    void loadAppsWithBundleIdsCompletionBlock(const std::vector<std::string>& bundleIds,
                                              CompletionBlock completion);
    void loadAppsWithSearchTermCompletionBlock(const std::string& term, CompletionBlock completion);

    // The request a path makes: the base, the path, the software entity, and the current
    // locale's country and language when it has them.
    std::string requestURLForPath(const std::string& path) const;
    // The rows shown.
    std::vector<std::shared_ptr<MAAppObject>> compatibleAppsArray() const;
    // Opens the row's app in the store sheet.
    void presentAppObjectAtIndexPath(const NSIndexPath& indexPath);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell>
    tableViewCellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                          const NSIndexPath& indexPath) override;
    void tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;
    void productViewControllerDidFinish(SKStoreProductViewController& viewController) override;

protected:
    MAAppsViewController();

private:
    void loadRequestPath(const std::string& path, std::vector<std::string> exceptAppIds,
                         CompletionBlock completion);
    void answerArrived(const nlohmann::json* results, const std::shared_ptr<NSError>& error,
                       const std::vector<std::string>& exceptAppIds,
                       const CompletionBlock& completion);
    void updateTitle();
    void reloadTable();

    std::string baseURL_;
    std::vector<std::shared_ptr<MAAppObject>> appsArray_;
    std::string pageTitle_;
    bool shouldShowIncompatibleApps_ = false;
    std::vector<BlockedApp> blockedApps_;
    std::function<void(int64_t)> didViewAppBlock_;
    std::string affiliateToken_;
    std::string campaignToken_;
    bool isLoading_ = false;
    std::string defaultTitle_;
};
