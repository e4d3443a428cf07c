// An opener's action that shows the advertised app's store sheet over the application:
// one fetched ahead for the product (used once), else a new one, shown at once or, when
// waiting for the fetch, once it has loaded. A sheet shown at once that then fails to load
// is taken down and the fallback URL opens outside (a click of its own); a failure while
// waiting opens nothing. The click counts once the sheet is up. Main thread.
#pragma once

#include "ads/render/opener/ZADOpenerAction.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class NSURL;
class SKStoreProductViewController;
class ZADOpenerAppAction;

class ZADOpenerStoreAction : public ZADOpenerAction {
    NS_OBJECT(ZADOpenerStoreAction)
public:
    static constexpr size_t kMaximumCachedStoreSheets = 4;

    // The fallback URL opens through `app`.
    static std::shared_ptr<ZADOpenerStoreAction>
    initWithContextAppAction(std::shared_ptr<ZADOpenerContext> context,
                             std::shared_ptr<ZADOpenerAppAction> app) {
        return make<ZADOpenerStoreAction>(std::move(context), std::move(app));
    }

    // The product a store link ("itms-apps" on any host, its last path component "id" and
    // the product's number, as in ".../app/id123") is about; none for any other link.
    static std::optional<std::string> productIDOfStoreLink(const NSURL& URL);

    void openProductIDFallbackURLShouldWaitForFetch(const std::string& productID,
                                                    const std::shared_ptr<NSURL>& fallbackURL,
                                                    bool shouldWaitForFetch);
    // Loads the product's store sheet ahead of a click and keeps it when it loaded. At most
    // kMaximumCachedStoreSheets are kept (a newer one replaces the oldest) and as many load
    // at once; a product already kept or loading starts no second load.
    void fetchProductID(const std::string& productID);

private:
    ZADOpenerStoreAction(std::shared_ptr<ZADOpenerContext> context,
                         std::shared_ptr<ZADOpenerAppAction> app)
        : ZADOpenerAction(std::move(context)), app_(std::move(app)) {}
    // Gives a store sheet about to be shown its overlay proxy in the slot and the shared
    // store-sheet delegate.
    void attachToSlot(const std::shared_ptr<SKStoreProductViewController>& sheet) const;
    static void loadProductCompletion(const std::shared_ptr<SKStoreProductViewController>& sheet,
                                      const std::string& productID,
                                      std::function<void(bool loaded)> completion);
    // Presents the sheet through its proxy; the click counts once it is up.
    void presentStoreSheet(const std::shared_ptr<SKStoreProductViewController>& sheet);

    std::shared_ptr<ZADOpenerAppAction> app_;
    // Store sheets loaded ahead, by product identifier, oldest first; and the products
    // whose sheets are loading ahead.
    std::vector<std::pair<std::string, std::shared_ptr<SKStoreProductViewController>>>
        cachedStoreSheets_;
    std::set<std::string> storeSheetsLoading_;
};
