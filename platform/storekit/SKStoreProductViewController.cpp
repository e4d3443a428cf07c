#include "platform/storekit/SKStoreProductViewController.h"

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/EventLog.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

namespace {
constexpr CGFloat kBarHeight = 64;
constexpr CGFloat kMargin = 16;

// The parameters in the order the sheet lists them, with their captions.
const std::pair<const char*, const char*> kShownParameters[] = {
    {SKStoreProductParameterITunesItemIdentifier, "Product"},
    {SKStoreProductParameterAffiliateToken, "Affiliate token"},
    {SKStoreProductParameterCampaignToken, "Campaign token"},
};
} // namespace

void SKStoreProductViewController::loadProductWithParametersCompletionBlock(
    Parameters parameters, LoadCompletion completion) {
    parameters_ = std::move(parameters);
    showProduct();
    // Store items are numbered from 1: any other identifier names no product.
    const auto identifier = parameters_.find(SKStoreProductParameterITunesItemIdentifier);
    const bool found = identifier != parameters_.end() && !identifier->second.empty() &&
                       identifier->second.find_first_not_of("0123456789") == std::string::npos &&
                       identifier->second.find_first_not_of('0') != std::string::npos;
    if (!completion) {
        return;
    }
    std::shared_ptr<NSError> error;
    if (!found) {
        error = makeError(SKErrorDomain, SKErrorStoreProductNotAvailable,
                          "The product is not available: no item of that identifier");
    }
    dispatch_async(dispatch_get_main_queue(), [completion = std::move(completion), found, error] {
        completion(found, error);
    });
}

std::string SKStoreProductViewController::productDescription() const {
    std::string text;
    for (const auto& [key, caption] : kShownParameters) {
        auto found = parameters_.find(key);
        if (found != parameters_.end() && !found->second.empty()) {
            text += (text.empty() ? "" : "\n") + std::string(caption) + " " + found->second;
        }
    }
    return text.empty() ? "No product available" : text;
}

void SKStoreProductViewController::finish() {
    if (auto delegate = delegate_.lock()) {
        delegate->productViewControllerDidFinish(*this);
        return;
    }
    dismissViewControllerAnimatedCompletion(true, nullptr);
}

void SKStoreProductViewController::loadView() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    auto root = UIView::initWithFrame(screen);
    root->setBackgroundColor(UIColor::whiteColor());
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

    auto bar = UIView::initWithFrame(CGRectMake(0, 0, screen.size.width, kBarHeight));
    bar->setBackgroundColor(UIColor::colorWithWhiteAlpha(0.97, 1));
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    auto done = UIButton::buttonWithType(UIButtonType::System);
    done->setFrame(CGRectMake(screen.size.width - 80, 20, 72, kBarHeight - 20));
    done->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    done->setTitleForState(kDoneTitle, UIControlStateNormal);
    done->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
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

    productLabel_ = UILabel::initWithFrame(
        CGRectMake(kMargin, kBarHeight + kMargin, screen.size.width - 2 * kMargin, 120));
    productLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    productLabel_->setNumberOfLines(0);
    productLabel_->setTextAlignment(NSTextAlignment::Center);
    productLabel_->setFont(UIFont::systemFontOfSize(17));
    root->addSubview(productLabel_);
    setView(root);
    showProduct();
}

void SKStoreProductViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    EventLog::record("store", productDescription());
}

void SKStoreProductViewController::showProduct() {
    if (productLabel_) {
        productLabel_->setText(productDescription());
    }
}
