/*
 * Fills a table screen with apps from the store service's lookup and search answers. Each load
 * entry point builds a path such as "lookup?id=…" or "search?term=…" and reaches loadRequestPath,
 * which adds the software entity and the locale's country and language, sends the request and
 * passes the answer, on the main queue, to answerArrived. That turns the results into MAAppObject
 * records without exceptions or duplicates and stores them through setAppsArray. Rows come from
 * compatibleAppsArray, recomputed on each call from the stored list, the blocked list and the
 * show-incompatible switch; a tap on a row or on its price button presents the store's product
 * sheet.
 */
#include "services/moreapps/MAAppsViewController.h"

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURLConnection.h"
#include "platform/storekit/SKStoreProductViewController.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "services/moreapps/MAAppObject.h"
#include "services/moreapps/MAAppViewCell.h"
#include "services/storelookup/StoreLookupService.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {
// {"a", "b", "c"} becomes "a,b,c"; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& texts) {
    std::string text;
    for (const auto& piece : texts) {
        text += (text.empty() ? "" : ",") + piece;
    }
    return text;
}
} // namespace

// The base address is taken from the service once, when the controller is made.
MAAppsViewController::MAAppsViewController() : baseURL_(StoreLookupService::baseURL()) {}

void MAAppsViewController::setAppsArray(std::vector<std::shared_ptr<MAAppObject>> apps) {
    appsArray_ = std::move(apps);
    reloadTable();
    // Before the view exists nothing is reloaded or scrolled; the table reads the list when it
    // loads. Scrolling to minus the top inset puts the first row just below the bar.
    if (isViewLoaded()) {
        tableView()->setContentOffset(CGPointMake(0, -tableView()->contentInset().top));
    }
}

void MAAppsViewController::setPageTitle(std::string title) {
    pageTitle_ = std::move(title);
    updateTitle();
}

void MAAppsViewController::setShouldShowIncompatibleApps(bool shows) {
    shouldShowIncompatibleApps_ = shows;
    // Both this switch and the blocked list feed compatibleAppsArray, so the table is reloaded to
    // recount its rows.
    reloadTable();
}

void MAAppsViewController::setBlockedApps(std::vector<BlockedApp> apps) {
    blockedApps_ = std::move(apps);
    reloadTable();
}

void MAAppsViewController::loadAppsWithPathDefaultTitleCompletionBlock(
    const std::string& path, const std::string& defaultTitle, CompletionBlock completion) {
    loadAppsWithPathDefaultTitleExceptAppIdsCompletionBlock(path, defaultTitle, {},
                                                            std::move(completion));
}

void MAAppsViewController::loadAppsWithPathDefaultTitleExceptAppIdsCompletionBlock(
    const std::string& path, const std::string& defaultTitle, std::vector<std::string> exceptAppIds,
    CompletionBlock completion) {
    // Set before updateTitle, which then shows "Loading..." until answerArrived clears it.
    isLoading_ = true;
    defaultTitle_ = defaultTitle;
    updateTitle();
    loadRequestPath(path, std::move(exceptAppIds), std::move(completion));
}

void MAAppsViewController::loadAppsWithArtistIdCompletionBlock(int64_t artistId,
                                                               CompletionBlock completion) {
    loadAppsWithArtistIdExceptAppIdsCompletionBlock(artistId, {}, std::move(completion));
}

void MAAppsViewController::loadAllAppsWithArtistIdCompletionBlock(int64_t artistId,
                                                                  CompletionBlock completion) {
    // Loads exactly as loadAppsWithArtistIdCompletionBlock does.
    loadAppsWithArtistIdCompletionBlock(artistId, std::move(completion));
}

void MAAppsViewController::loadAppsWithArtistIdExceptAppIdsCompletionBlock(
    int64_t artistId, std::vector<std::string> exceptAppIds, CompletionBlock completion) {
    // The title reads "Results" unless the answer carries an artist record, whose name
    // answerArrived puts in its place.
    loadAppsWithPathDefaultTitleExceptAppIdsCompletionBlock(
        NSString::stringWithFormat("lookup?id=%@", artistId), NSLocalizedString("Results", ""),
        std::move(exceptAppIds), std::move(completion));
}

void MAAppsViewController::loadAppsWithAppIdsCompletionBlock(const std::vector<std::string>& appIds,
                                                             CompletionBlock completion) {
    // Each identifier is escaped on its own before joining, so the separating commas stay
    // unescaped.
    std::vector<std::string> escaped;
    for (const auto& identifier : appIds) {
        escaped.push_back(StoreLookupService::percentEscaped(identifier));
    }
    loadAppsWithPathDefaultTitleCompletionBlock(
        "lookup?id=" + joined(escaped), NSLocalizedString("Results", ""), std::move(completion));
}

void MAAppsViewController::loadAppsWithBundleIdsCompletionBlock(
    const std::vector<std::string>& bundleIds, CompletionBlock completion) {
    std::vector<std::string> escaped;
    for (const auto& identifier : bundleIds) {
        escaped.push_back(StoreLookupService::percentEscaped(identifier));
    }
    loadAppsWithPathDefaultTitleCompletionBlock("lookup?bundleId=" + joined(escaped),
                                                NSLocalizedString("Results", ""),
                                                std::move(completion));
}

void MAAppsViewController::loadAppsWithSearchTermCompletionBlock(const std::string& term,
                                                                 CompletionBlock completion) {
    // The search term itself becomes the default title, not "Results".
    loadAppsWithPathDefaultTitleCompletionBlock(
        "search?term=" + StoreLookupService::percentEscaped(term), term, std::move(completion));
}

std::string MAAppsViewController::requestURLForPath(const std::string& path) const {
    // The path always carries a query already, so parameters are added with "&": with country "FR"
    // and language "fr", "search?term=x" becomes "/search?term=x&entity=software&country=FR&l=fr".
    // An empty code leaves its parameter out.
    std::string text = "/" + path + "&entity=software";
    auto locale = NSLocale::currentLocale();
    if (!locale->countryCode().empty()) {
        text += "&country=" + StoreLookupService::percentEscaped(locale->countryCode());
    }
    if (!locale->languageCode().empty()) {
        text += "&l=" + StoreLookupService::percentEscaped(locale->languageCode());
    }
    return text;
}

void MAAppsViewController::loadRequestPath(const std::string& path,
                                           std::vector<std::string> exceptAppIds,
                                           CompletionBlock completion) {
    // A cached answer is used when there is one, however old; otherwise the request goes out.
    auto request = StoreLookupService::requestForPath(
        baseURL_, requestURLForPath(path), NSURLRequestCachePolicy::ReturnCacheDataElseLoad,
        kTimeoutInterval, "MAAppsViewController");
    // The answer holds the controller weakly: once the controller is gone, the answer is dropped
    // and the completion is not called.
    std::weak_ptr<MAAppsViewController> weak = self<MAAppsViewController>();
    if (request.hasError()) {
        // Told as a load's answer is: later, on the main queue.
        dispatch_async(dispatch_get_main_queue(),
                       [weak, error = request.error(), exceptAppIds, completion] {
                           if (auto controller = weak.lock()) {
                               controller->answerArrived(nullptr, error, exceptAppIds, completion);
                           }
                       });
        return;
    }
    NSURLConnection::sendAsynchronousRequestQueueCompletionHandler(
        request.value(), dispatch_get_main_queue(),
        [weak, exceptAppIds = std::move(exceptAppIds), completion = std::move(completion)](
            std::shared_ptr<NSURLResponse> response, std::optional<std::vector<uint8_t>> data,
            std::shared_ptr<NSError> error) {
            auto controller = weak.lock();
            if (!controller) {
                return;
            }
            // Either the results array or an error, judged from the response, the data and the
            // error together.
            auto results = StoreLookupService::resultsOfAnswer(response, data, error);
            controller->answerArrived(results.hasError() ? nullptr : &results.value(),
                                      results.error(), exceptAppIds, completion);
        });
}

void MAAppsViewController::answerArrived(const nlohmann::json* results,
                                         const std::shared_ptr<NSError>& error,
                                         const std::vector<std::string>& exceptAppIds,
                                         const CompletionBlock& completion) {
    // Cleared first, so the title leaves "Loading..." in both branches.
    isLoading_ = false;
    if (!results) {
        // "Error" shows only when no page title is set; the listed apps stay as they were.
        defaultTitle_ = NSLocalizedString("Error", "");
        updateTitle();
        if (completion) {
            completion(false, error);
        }
        return;
    }
    std::vector<int64_t> exceptions;
    // Excepted identifiers arrive as text and are compared with each record's numeric store
    // identifier.
    for (const auto& text : exceptAppIds) {
        exceptions.push_back(NSString::integerValue(text));
    }
    std::vector<std::shared_ptr<MAAppObject>> apps;
    for (const auto& result : *results) {
        // An artist record names the page; since it is not software, the null check below then
        // skips it.
        if (StoreLookupService::stringField(result, "wrapperType") == "artist") {
            if (auto artist = StoreLookupService::stringField(result, "artistName")) {
                defaultTitle_ = *artist;
            }
        }
        auto app = MAAppObject::initWithResult(result);
        // A record is dropped when it is not software, is excepted, or repeats a store identifier
        // already listed; of duplicates, the first one stays.
        if (!app ||
            std::find(exceptions.begin(), exceptions.end(), app->appId()) != exceptions.end() ||
            std::any_of(apps.begin(), apps.end(),
                        [&](const auto& listed) { return listed->isEqualToAppObject(*app); })) {
            continue;
        }
        apps.push_back(std::move(app));
    }
    // setAppsArray reloads the table and scrolls it to the top; the title is refreshed afterwards,
    // since an artist record may have changed the default title.
    setAppsArray(std::move(apps));
    updateTitle();
    if (completion) {
        completion(true, nullptr);
    }
}

void MAAppsViewController::updateTitle() {
    if (isLoading_) {
        setTitle(NSLocalizedString("Loading...", ""));
    } else {
        setTitle(pageTitle_.empty() ? defaultTitle_ : pageTitle_);
    }
}

void MAAppsViewController::reloadTable() {
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

std::vector<std::shared_ptr<MAAppObject>> MAAppsViewController::compatibleAppsArray() const {
    // When incompatible apps are shown, the blocked list is not applied either.
    if (shouldShowIncompatibleApps_) {
        return appsArray_;
    }
    auto blocked = [this](const MAAppObject& app) {
        return std::any_of(blockedApps_.begin(), blockedApps_.end(), [&](const BlockedApp& entry) {
            // A blocked entry holding a number matches the store identifier; one holding text
            // matches the bundle identifier.
            const auto* identifier = std::get_if<int64_t>(&entry);
            return identifier ? *identifier == app.appId()
                              : std::get<std::string>(entry) == app.bundleId();
        });
    };
    std::vector<std::shared_ptr<MAAppObject>> shown;
    for (const auto& app : appsArray_) {
        if (app->isCompatible() && !blocked(*app)) {
            shown.push_back(app);
        }
    }
    return shown;
}

void MAAppsViewController::presentAppObjectAtIndexPath(const NSIndexPath& indexPath) {
    auto apps = compatibleAppsArray();
    // Rows index the filtered list, so the same filter is used here; an index past its end does
    // nothing.
    if (indexPath.row() < 0 || static_cast<size_t>(indexPath.row()) >= apps.size()) {
        return;
    }
    const auto& app = apps[static_cast<size_t>(indexPath.row())];
    if (didViewAppBlock_) {
        // The callback gets the store identifier before the sheet is shown.
        didViewAppBlock_(app->appId());
    }
    SKStoreProductViewController::Parameters parameters{
        {SKStoreProductParameterITunesItemIdentifier, std::to_string(app->appId())}};
    if (!affiliateToken_.empty()) {
        parameters[SKStoreProductParameterAffiliateToken] = affiliateToken_;
        // A campaign token is sent only together with an affiliate token.
        if (!campaignToken_.empty()) {
            parameters[SKStoreProductParameterCampaignToken] = campaignToken_;
        }
    }
    auto sheet = SKStoreProductViewController::init();
    // Through this delegate, productViewControllerDidFinish dismisses the sheet.
    sheet->setDelegate(
        std::dynamic_pointer_cast<SKStoreProductViewControllerDelegate>(shared_from_this()));
    sheet->loadProductWithParametersCompletionBlock(std::move(parameters), nullptr);
    // The sheet is presented at once, while its product is still loading.
    presentViewControllerAnimatedCompletion(sheet, true, nullptr);
}

void MAAppsViewController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    tableView()->setRowHeight(MAAppViewCell::kRowHeight);
    // No empty separator rows below the last app.
    auto footer = UIView::initWithFrame(CGRectMake(0, 0, tableView()->bounds().size.width, 1));
    footer->setBackgroundColor(UIColor::whiteColor());
    tableView()->setTableFooterView(footer);
}

void MAAppsViewController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    // The screen's view lies under its navigation controller's translucent bar: the rows
    // start below it, as the platform insets a table screen's rows for its bars.
    auto navigation = navigationController();
    const CGFloat top = navigation && !navigation->isNavigationBarHidden()
                            ? CGRectGetMaxY(navigation->navigationBar()->frame())
                            : 0;
    auto table = tableView();
    // The inset and scroll position are reset only when the bar's bottom changes, so a return to
    // the screen keeps the list where it was scrolled; a bar ending at 64 gives an inset of 64 and
    // an offset of -64.
    if (table->contentInset().top != top) {
        table->setContentInset(UIEdgeInsetsMake(top, 0, 0, 0));
        table->setContentOffset(CGPointMake(0, -top));
    }
}

long MAAppsViewController::tableViewNumberOfRowsInSection(UITableView&, long) {
    // Counted from the same filtered list that the cell and presentation methods index into.
    return static_cast<long>(compatibleAppsArray().size());
}

std::shared_ptr<UITableViewCell>
MAAppsViewController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                     const NSIndexPath& indexPath) {
    // A reused row is taken when the table has one; otherwise a new one is made under the same
    // identifier.
    auto cell = std::dynamic_pointer_cast<MAAppViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = MAAppViewCell::initWithStyleReuseIdentifier(UITableViewCellStyle::Default,
                                                           kCellIdentifier);
    }
    auto apps = compatibleAppsArray();
    // A row past the filtered list keeps whatever the reused cell showed before.
    if (indexPath.row() >= 0 && static_cast<size_t>(indexPath.row()) < apps.size()) {
        cell->setAppObject(apps[static_cast<size_t>(indexPath.row())]);
    }
    return cell;
}

void MAAppsViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                                            const NSIndexPath& indexPath) {
    // The highlight is cleared, animated, before the sheet is presented.
    tableView.deselectRowAtIndexPathAnimated(indexPath, true);
    presentAppObjectAtIndexPath(indexPath);
}

void MAAppsViewController::tableViewAccessoryButtonTappedForRowWithIndexPath(
    UITableView&, const NSIndexPath& indexPath) {
    // The price button presents the same sheet that a tap on the row does.
    presentAppObjectAtIndexPath(indexPath);
}

void MAAppsViewController::productViewControllerDidFinish(SKStoreProductViewController&) {
    // Dismisses the store sheet that presentAppObjectAtIndexPath presented.
    dismissViewControllerAnimatedCompletion(true, nullptr);
}
