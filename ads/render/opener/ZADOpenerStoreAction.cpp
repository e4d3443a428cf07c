/*
 * Turns a store link into a product number and shows that product's store sheet over the app,
 * either one loaded ahead by fetchProductID or a new one. Sheets loaded ahead wait in a small
 * oldest-first cache and leave it when shown, so each serves one click. A set of loading products
 * lets each product start at most one load ahead. Every sheet to be shown is first attached to the
 * slot, then goes through presentStoreSheet, which counts the click only once it is up.
 */
#include "ads/render/opener/ZADOpenerStoreAction.h"

#include "ads/render/opener/ZADOpenerAppAction.h"
#include "ads/render/opener/ZADSKStoreProductViewControllerDelegate.h"
#include "ads/render/overlays/ZADOverlayProxy.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/storekit/SKStoreProductViewController.h"
#include "platform/uikit/UIViewController.h"

#include <algorithm>
#include <cstdlib>

// The scheme is compared lowercased, so "ITMS-APPS" passes too; any other scheme is not a store
// link.
std::optional<std::string> ZADOpenerStoreAction::productIDOfStoreLink(const NSURL& URL) {
    if (NSString::lowercaseString(URL.scheme()) != "itms-apps") {
        return std::nullopt;
    }
    const std::string path = URL.path();
    // With no slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole path is the
    // last component; "/app/id123" gives "id123".
    const std::string last = path.substr(path.find_last_of('/') + 1);
    // A product number, not a word the page made up (nor one past any product number).
    constexpr size_t kMaximumDigits = 18;
    // Lengths 3 through 20 with "id" then only digits: "id123" gives "123", while "id", "idabc" or
    // nineteen digits give none. Eighteen digits stay inside a long long for the later strtoll.
    if (last.size() < 3 || last.size() > 2 + kMaximumDigits || !last.starts_with("id") ||
        !std::all_of(last.begin() + 2, last.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return last.substr(2);
}

void ZADOpenerStoreAction::openProductIDFallbackURLShouldWaitForFetch(
    const std::string& productID, const std::shared_ptr<NSURL>& fallbackURL,
    bool shouldWaitForFetch) {
    // A cached sheet has loaded already, so it is shown at once, whatever shouldWaitForFetch says.
    // It is moved out and erased first, so a second click on the product loads a new one.
    if (auto cached = std::find_if(cachedStoreSheets_.begin(), cachedStoreSheets_.end(),
                                   [&](const auto& entry) { return entry.first == productID; });
        cached != cachedStoreSheets_.end()) {
        auto sheet = std::move(cached->second);
        cachedStoreSheets_.erase(cached);
        attachToSlot(sheet);
        presentStoreSheet(sheet);
        return;
    }
    auto sheet = SKStoreProductViewController::init();
    attachToSlot(sheet);
    if (shouldWaitForFetch) {
        context().noteQuestionPending(sheet);
    }
    // The load's answer holds the sheet until it comes: a sheet waiting for it is on no
    // screen yet.
    loadProductCompletion(sheet, productID,
                          [weak = weakSelf<ZADOpenerStoreAction>(), sheet, fallbackURL,
                           shouldWaitForFetch](bool loaded) {
                              auto self = weak.lock();
                              if (!self) {
                                  return;
                              }
                              // When not waiting, the sheet went up right after its load began, so
                              // a good load needs nothing more.
                              if (loaded) {
                                  if (shouldWaitForFetch) {
                                      self->presentStoreSheet(sheet);
                                  }
                                  return;
                              }
                              // Only a sheet still presented is dismissed through its delegate
                              // before the fallback opens. A waiting sheet was never shown, so its
                              // failure opens nothing.
                              self->context().noteQuestionGivenUp(*sheet);
                              auto presenting = sheet->presentingViewController();
                              if (presenting && presenting->presentedViewController() == sheet) {
                                  if (auto delegate = sheet->delegate()) {
                                      delegate->productViewControllerDidFinish(*sheet);
                                  }
                                  // The sheet's opening gives way to the link's.
                                  self->app_->openLetThrough(fallbackURL);
                              }
                          });
    if (!shouldWaitForFetch) {
        presentStoreSheet(sheet);
    }
}

void ZADOpenerStoreAction::fetchProductID(const std::string& productID) {
    const bool cached = std::any_of(cachedStoreSheets_.begin(), cachedStoreSheets_.end(),
                                    [&](const auto& entry) { return entry.first == productID; });
    // A page must not have the engine load (and keep) sheets without end.
    if (cached || storeSheetsLoading_.contains(productID) ||
        storeSheetsLoading_.size() >= kMaximumCachedStoreSheets) {
        return;
    }
    // Marked before the load starts, so calls made while it loads return early.
    storeSheetsLoading_.insert(productID);
    auto sheet = SKStoreProductViewController::init();
    loadProductCompletion(sheet, productID,
                          [weak = weakSelf<ZADOpenerStoreAction>(), sheet, productID](bool loaded) {
                              auto self = weak.lock();
                              if (!self) {
                                  return;
                              }
                              // Erased whether or not it loaded, so a product that failed can be
                              // fetched again.
                              self->storeSheetsLoading_.erase(productID);
                              if (!loaded) {
                                  return;
                              }
                              auto& cache = self->cachedStoreSheets_;
                              // With four kept, the front (oldest) is dropped before the new one
                              // is appended, so the count never passes the maximum.
                              if (cache.size() == kMaximumCachedStoreSheets) {
                                  cache.erase(cache.begin());
                              }
                              cache.emplace_back(productID, sheet);
                          });
}

void ZADOpenerStoreAction::attachToSlot(
    const std::shared_ptr<SKStoreProductViewController>& sheet) const {
    ZADOverlayProxy::initWithViewController(sheet)->setSlot(context().weakSlot());
    sheet->setDelegate(ZADSKStoreProductViewControllerDelegate::sharedInstance());
}

void ZADOpenerStoreAction::loadProductCompletion(
    const std::shared_ptr<SKStoreProductViewController>& sheet, const std::string& productID,
    std::function<void(bool loaded)> completion) {
    // The store's item identifier is the identifier's whole-number value.
    const long long item = std::strtoll(productID.c_str(), nullptr, 10);
    sheet->loadProductWithParametersCompletionBlock(
        {{SKStoreProductParameterITunesItemIdentifier, std::to_string(item)}},
        [completion = std::move(completion)](bool loaded, const std::shared_ptr<NSError>&) {
            // The load's error is dropped; only its success flag goes on.
            completion(loaded);
        });
}

void ZADOpenerStoreAction::presentStoreSheet(
    const std::shared_ptr<SKStoreProductViewController>& sheet) {
    auto proxy = ZADOverlayProxy::overlayProxyForViewController(sheet);
    auto from = context().presentingViewController();
    // A sheet never attached has no proxy; either lack gives the question up, with no click.
    if (!proxy || !from) {
        context().noteQuestionGivenUp(*sheet);
        return;
    }
    proxy->presentFromViewControllerCompletion(from, [weak = weakSelf<ZADOpenerStoreAction>()] {
        if (auto self = weak.lock()) {
            self->context().didOpenInApp();
        }
    });
    // Noted as shown as soon as presentation starts, before its completion counts the click.
    context().noteQuestionShown(sheet);
}
