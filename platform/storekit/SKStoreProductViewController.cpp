/*
 * Shows one store product inside the app: the identifier in the parameters is checked, looked up
 * at the store's lookup address, and the matching record fills the sheet's name, seller, price and
 * icon. Each load bumps a counter, and every network answer carries the number of its load, so
 * answers to a replaced load change nothing. Both network answers come back on the main queue,
 * where all state is touched. Every path of a load ends in endLoad, which shows the result,
 * records it once the sheet has appeared, and calls the completion later on the main queue.
 */
#include "platform/storekit/SKStoreProductViewController.h"

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLSession.h"
#include "platform/storekit/SKProductsRequest.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {
// Points from the top of the sheet: the icon starts 32 below the bar at 96, the name 16 below the
// icon at 212, and the details follow the name.
constexpr CGFloat kBarHeight = 64;
constexpr CGFloat kMargin = 16;
constexpr CGFloat kIconSize = 100;
constexpr CGFloat kIconTop = kBarHeight + 32;
constexpr CGFloat kNameTop = kIconTop + kIconSize + 16;
constexpr CGFloat kNameHeight = 60;
constexpr CGFloat kDetailHeight = 160;
// A record's texts are shown on one sheet: longer ones are cut.
constexpr size_t kMaximumTextLength = 200;

// Store items are numbered from 1: any other identifier names no product.
bool isStoreItemNumber(const std::string& text) {
    // Digits only, at most 19 of them so the number fits in 64 bits, and not all zeros: "12"
    // passes, while "", "0", "000" and "-3" fail.
    return !text.empty() && text.size() <= 19 &&
           text.find_first_not_of("0123456789") == std::string::npos &&
           text.find_first_not_of('0') != std::string::npos;
}

// A missing key or a value that is not a string gives the empty string, which callers treat as
// "not given".
std::string recordText(const nlohmann::json& record, const char* key) {
    auto found = record.find(key);
    if (found == record.end() || !found->is_string()) {
        return "";
    }
    return std::string(
        NSString::prefixOfAtMostBytes(found->get_ref<const std::string&>(), kMaximumTextLength));
}

// The store writes an item's number as a number or as text.
bool isRecordOfItem(const nlohmann::json& record, const std::string& identifier) {
    // An unsigned number is compared as its decimal text; any other number type (negative or
    // fractional) and any other kind of value never match.
    if (!record.is_object()) {
        return false;
    }
    auto found = record.find("trackId");
    if (found == record.end()) {
        return false;
    }
    if (found->is_number_unsigned()) {
        return std::to_string(found->get<uint64_t>()) == identifier;
    }
    return found->is_string() && found->get<std::string>() == identifier;
}

std::shared_ptr<NSError> notAvailable(const std::string& why) {
    return makeError(SKErrorDomain, SKErrorStoreProductNotAvailable,
                     "The product is not available: " + why);
}

// Only an HTTP response with a 2xx status counts: 204 gives 2 and passes, 304 gives 3 and fails,
// and a response that is not HTTP fails.
bool isSuccess(const std::shared_ptr<NSURLResponse>& response) {
    auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
    return http && http->statusCode() / 100 == 2;
}
} // namespace

void SKStoreProductViewController::loadProductWithParametersCompletionBlock(
    Parameters parameters, LoadCompletion completion) {
    parameters_ = std::move(parameters);
    // The new load's number; any answer still arriving for an earlier load sees a different load_
    // and is discarded.
    const uint64_t load = ++load_;
    product_.reset();
    icon_.reset();
    loadEnded_ = false;
    recorded_ = false;
    // Running tasks of the previous load are cancelled and dropped, so that at most one lookup and
    // one icon download belong to the sheet.
    for (auto* task : {&lookupTask_, &iconTask_}) {
        if (*task) {
            (*task)->cancel();
            task->reset();
        }
    }
    const auto found = parameters_.find(SKStoreProductParameterITunesItemIdentifier);
    const std::string identifier = found == parameters_.end() ? "" : found->second;
    const std::string store = SKProductsRequest::storeURL();
    std::shared_ptr<NSError> refused;
    // Checks run in this order and stop at the first refusal: the identifier, the store's base
    // URL, then whether the two make a URL.
    if (!isStoreItemNumber(identifier)) {
        refused = notAvailable("no item of that identifier");
    } else if (store.empty()) {
        refused = notAvailable("no store to look it up in");
    }
    auto url = refused ? nullptr : NSURL::URLWithString(store + "/lookup?id=" + identifier);
    if (!refused && !url) {
        refused = notAvailable("the store's address " + store + " is no URL");
    }
    if (refused) {
        // A refused load still ends through endLoad, so the completion hears the error on the main
        // queue, never from inside this call.
        endLoad(refused, std::move(completion));
        return;
    }
    status_ = "Looking up product " + identifier + " in the store";
    showProduct();
    auto request = NSMutableURLRequest::requestWithURL(url);
    request->setTimeoutInterval(kLookupTimeout);
    request->setMaximumBodySize(kMaximumLookupBytes);
    // The answer holds the sheet until its completion has heard.
    lookupTask_ = NSURLSession::sharedSession()->dataTaskWithRequestCompletionHandler(
        request, [self = self<SKStoreProductViewController>(), load,
                  completion = std::move(completion)](std::optional<std::vector<uint8_t>> data,
                                                      std::shared_ptr<NSURLResponse> response,
                                                      std::shared_ptr<NSError> error) mutable {
            // The session's handler hops to the main queue before touching any state.
            dispatch_async(dispatch_get_main_queue(),
                           [self = std::move(self), load, completion = std::move(completion),
                            data = std::move(data), response = std::move(response),
                            error = std::move(error)] {
                               self->lookupFinished(load, data, response, error, completion);
                           });
        });
    lookupTask_->resume();
}

void SKStoreProductViewController::lookupFinished(uint64_t load,
                                                  const std::optional<std::vector<uint8_t>>& data,
                                                  const std::shared_ptr<NSURLResponse>& response,
                                                  std::shared_ptr<NSError> error,
                                                  const LoadCompletion& completion) {
    // A replaced load's completion hears SKErrorUnknown and nothing of the sheet changes; the
    // newer load reports for itself.
    if (load != load_) {
        if (completion) {
            completion(false, makeError(SKErrorDomain, SKErrorUnknown,
                                        "The product's lookup was replaced by another"));
        }
        return;
    }
    lookupTask_.reset();
    // Cannot throw: parameters_ is set only by a load that bumps load_, and this load passed the
    // identifier check.
    const std::string identifier = parameters_.at(SKStoreProductParameterITunesItemIdentifier);
    // A transport error, no body or a non-2xx status all count as the store not having the item.
    if (error || !data || !isSuccess(response)) {
        endLoad(notAvailable("the store did not answer" +
                             (error ? " (" + error->localizedDescription() + ")" : "")),
                completion);
        return;
    }
    // With exceptions off, bad JSON yields a discarded value, which is not an object, so it falls
    // into the unreadable case below.
    const auto answer = nlohmann::json::parse(data->begin(), data->end(), nullptr, false);
    if (!answer.is_object() || !answer.contains("results") || !answer["results"].is_array()) {
        endLoad(makeError(SKErrorDomain, SKErrorUnknown,
                          "The store's answer about product " + identifier + " is unreadable"),
                completion);
        return;
    }
    const auto& results = answer["results"];
    auto record = std::find_if(results.begin(), results.end(), [&](const nlohmann::json& entry) {
        return isRecordOfItem(entry, identifier);
    });
    if (record == results.end()) {
        endLoad(notAvailable("the store has no item " + identifier), completion);
        return;
    }
    // Order matters for the fields: identifier, name, seller, price, icon URL, matching the
    // Product struct.
    Product product{identifier, recordText(*record, "trackName"), recordText(*record, "sellerName"),
                    recordText(*record, "formattedPrice"), recordText(*record, "artworkUrl100")};
    // A record without a name is treated as unreadable (SKErrorUnknown), not as a missing item.
    if (product.name.empty()) {
        endLoad(makeError(SKErrorDomain, SKErrorUnknown,
                          "The store's record of product " + identifier + " has no name"),
                completion);
        return;
    }
    if (product.seller.empty()) {
        // When sellerName is missing, artistName stands in for it.
        product.seller = recordText(*record, "artistName");
    }
    // product_ must be set before loadIcon, which reads its icon URL, and before endLoad, whose
    // showProduct displays it.
    product_ = std::move(product);
    // The icon comes afterwards and separately: the completion hears success without waiting for
    // it.
    loadIcon(load);
    endLoad(nullptr, completion);
}

void SKStoreProductViewController::loadIcon(uint64_t load) {
    // The icon URL comes from the store's record, so it is checked before any download; a rejected
    // URL simply leaves the sheet without an icon.
    auto url = NSURL::URLWithString(product_->iconURL);
    const std::string scheme = url ? NSString::lowercaseString(url->scheme()) : "";
    // Pictures come from the store's https hosts, or plain http from the loopback store.
    if (!url || url->host().empty() ||
        !(scheme == "https" || (scheme == "http" && url->isLoopbackHost()))) {
        return;
    }
    auto request = NSMutableURLRequest::requestWithURL(url);
    request->setTimeoutInterval(kLookupTimeout);
    request->setMaximumBodySize(kMaximumIconBytes);
    // The handler keeps the sheet only weakly, so an icon still downloading does not keep a closed
    // sheet alive.
    iconTask_ = NSURLSession::sharedSession()->dataTaskWithRequestCompletionHandler(
        request, [weak = weakSelf<SKStoreProductViewController>(),
                  load](std::optional<std::vector<uint8_t>> data,
                        std::shared_ptr<NSURLResponse> response, std::shared_ptr<NSError> error) {
            if (error || !data || !isSuccess(response)) {
                return;
            }
            // Decoded here, off the main thread; a picture that does not decode is no icon.
            auto image = UIImage::imageWithData(*data);
            if (!image) {
                return;
            }
            dispatch_async(dispatch_get_main_queue(), [weak, load, image] {
                auto self = weak.lock();
                // A sheet that is gone, or an icon of a replaced load, is dropped.
                if (!self || load != self->load_) {
                    return;
                }
                self->iconTask_.reset();
                self->icon_ = image;
                self->showProduct();
            });
        });
    iconTask_->resume();
}

void SKStoreProductViewController::endLoad(const std::shared_ptr<NSError>& error,
                                           LoadCompletion completion) {
    // Marks the load as ended so that viewDidAppear can record it if the sheet appears later.
    loadEnded_ = true;
    if (error) {
        // Without a product, the error's text is what the sheet shows in place of one.
        status_ = error->localizedDescription();
    }
    showProduct();
    if (appeared_) {
        recordShown();
    }
    if (!completion) {
        return;
    }
    // Success is told by the absence of an error, so the completion gets (true, nullptr) or
    // (false, error).
    dispatch_async(dispatch_get_main_queue(), [completion = std::move(completion), found = !error,
                                               error] { completion(found, error); });
}

std::string SKStoreProductViewController::productDescription() const {
    if (!product_) {
        // With a product, its name comes first and the seller and price follow on their own lines,
        // leaving out empty ones: name "Chess", no seller, price "Free" gives "Chess\nFree".
        return status_.empty() ? "No product available" : status_;
    }
    std::string text = product_->name;
    for (const std::string* line : {&product_->seller, &product_->price}) {
        if (!line->empty()) {
            text += "\n" + *line;
        }
    }
    return text;
}

void SKStoreProductViewController::finish() {
    // A delegate takes over dismissal; the sheet dismisses itself only when the delegate is gone
    // or was never set.
    if (auto delegate = delegate_.lock()) {
        delegate->productViewControllerDidFinish(*this);
        return;
    }
    dismissViewControllerAnimatedCompletion(true, nullptr);
}

void SKStoreProductViewController::loadView() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const CGFloat width = screen.size.width;
    auto root = UIView::initWithFrame(screen);
    root->setBackgroundColor(UIColor::whiteColor());
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

    auto bar = UIView::initWithFrame(CGRectMake(0, 0, width, kBarHeight));
    bar->setBackgroundColor(UIColor::colorWithWhiteAlpha(0.97, 1));
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    auto done = UIButton::buttonWithType(UIButtonType::System);
    // 72 points wide and 80 from the right, leaving 8 points of margin; it sits below the 20-point
    // top band of the bar.
    done->setFrame(CGRectMake(width - 80, 20, 72, kBarHeight - 20));
    done->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    done->setTitleForState(kDoneTitle, UIControlStateNormal);
    done->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
    // The button's action holds the controller only weakly: once it is gone, a tap does nothing.
    std::weak_ptr<SKStoreProductViewController> weak = self<SKStoreProductViewController>();
    done->addTargetActionForControlEvents(
        weak,
        [weak](auto&) {
            if (auto sheet = weak.lock()) {
                sheet->finish();
            }
        },
        UIControlEventTouchUpInside);
    bar->addSubview(done);
    root->addSubview(bar);

    iconView_ = UIImageView::initWithFrame(
        CGRectMake((width - kIconSize) / 2, kIconTop, kIconSize, kIconSize));
    iconView_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                   UIViewAutoresizingFlexibleRightMargin);
    iconView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    root->addSubview(iconView_);

    nameLabel_ =
        UILabel::initWithFrame(CGRectMake(kMargin, kNameTop, width - 2 * kMargin, kNameHeight));
    nameLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    nameLabel_->setNumberOfLines(2);
    nameLabel_->setTextAlignment(NSTextAlignment::Center);
    nameLabel_->setFont(UIFont::boldSystemFontOfSize(22));
    root->addSubview(nameLabel_);

    detailLabel_ = UILabel::initWithFrame(
        CGRectMake(kMargin, kNameTop + kNameHeight, width - 2 * kMargin, kDetailHeight));
    detailLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    detailLabel_->setNumberOfLines(0);
    detailLabel_->setTextAlignment(NSTextAlignment::Center);
    detailLabel_->setFont(UIFont::systemFontOfSize(17));
    detailLabel_->setTextColor(UIColor::colorWithWhiteAlpha(0.4, 1));
    root->addSubview(detailLabel_);
    setView(root);
    // A load may have ended before the view existed, so the labels are filled with whatever is
    // known now.
    showProduct();
}

void SKStoreProductViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    appeared_ = true;
    // The event is recorded by whichever comes second, the appearance or the end of the load.
    if (loadEnded_) {
        recordShown();
    }
}

void SKStoreProductViewController::recordShown() {
    // One event per load: recorded_ is cleared when a new load starts.
    if (recorded_) {
        return;
    }
    recorded_ = true;
    EventLog::record("store", product_ ? product_->name + " (product " + product_->identifier + ")"
                                       : status_);
}

void SKStoreProductViewController::showProduct() {
    // Before loadView has built the views there is nothing to fill; loadView calls this again once
    // it has.
    if (!nameLabel_) {
        return;
    }
    iconView_->setImage(icon_);
    // The image view is hidden while there is no icon, leaving an empty space above the name.
    iconView_->setHidden(!icon_);
    if (product_) {
        nameLabel_->setText(product_->name);
        std::string detail = product_->seller;
        if (!product_->price.empty()) {
            detail += (detail.empty() ? "" : "\n") + product_->price;
        }
        detailLabel_->setText(detail);
    } else {
        nameLabel_->setText("");
        detailLabel_->setText(productDescription());
    }
    // The details sit right under the name, however many lines it takes.
    CGRect name = nameLabel_->frame();
    // The name label shrinks to the text it holds, capped at 60 points, roughly two lines: a fit
    // of 26.4 becomes 27.
    name.size.height = std::min(kNameHeight, std::ceil(nameLabel_->sizeThatFits(name.size).height));
    nameLabel_->setFrame(name);
    CGRect detail = detailLabel_->frame();
    // The details start 8 points below the name, or at the name's top when it is empty: a 27-point
    // name at 212 puts them at 247.
    detail.origin.y = CGRectGetMaxY(name) + (name.size.height > 0 ? 8 : 0);
    detail.size.height =
        std::ceil(detailLabel_->sizeThatFits(CGSizeMake(detail.size.width, kDetailHeight)).height);
    detailLabel_->setFrame(detail);
}
