// A product of the application's own store catalogue, as the store describes it: its
// identifier, title, price and the locale the price is in ("en_US", "de_DE@currency=EUR").
// The price text is the locale's currency format (ICU), as the store's sheets show it.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>
#include <optional>
#include <string>

class SKProduct : public NSObject {
    NS_OBJECT(SKProduct)
public:
    static std::shared_ptr<SKProduct> initWithProductIdentifierTitlePricePriceLocale(
        std::string productIdentifier, std::string localizedTitle, std::optional<double> price,
        std::string priceLocale);

    const std::string& productIdentifier() const { return productIdentifier_; }
    const std::string& localizedTitle() const { return localizedTitle_; }
    // None when the store gave no price.
    std::optional<double> price() const { return price_; }
    const std::string& priceLocale() const { return priceLocale_; }
    // The ISO 4217 code of the price locale's currency; none when the locale has none.
    std::optional<std::string> currencyCode() const;
    // "$0.99", "0,99 €"; the bare number when the locale has no currency, empty without a
    // price.
    std::string localizedPrice() const;

private:
    SKProduct(std::string productIdentifier, std::string localizedTitle,
              std::optional<double> price, std::string priceLocale)
        : productIdentifier_(std::move(productIdentifier)),
          localizedTitle_(std::move(localizedTitle)), price_(price),
          priceLocale_(std::move(priceLocale)) {}

    std::string productIdentifier_;
    std::string localizedTitle_;
    std::optional<double> price_;
    std::string priceLocale_;
};
