// A product's price as the store's sheets show it: the currency and format of its locale,
// a bare number for a locale without a currency, nothing without a price.
#include "platform/storekit/SKProduct.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(SKProductTest, APriceTakesItsLocalesCurrencyAndFormat) {
    struct Case {
        std::optional<double> price;
        const char* locale;
        const char* text;
        std::optional<std::string> currency;
    };
    const Case cases[] = {
        {0.99, "en_US", "$0.99", "USD"},
        {1234.5, "en_US", "$1,234.50", "USD"},
        // A euro price written the German way, a no-break space before the sign.
        {1.5, "de_DE@currency=EUR", "1,50\u00a0€", "EUR"},
        {100, "ja_JP", "￥100", "JPY"},
        {2.25, "en_GB@currency=USD", "US$2.25", "USD"},
        {0.99, "", "0.99", std::nullopt},
        {std::nullopt, "en_US", "", "USD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        auto product =
            SKProduct::initWithProductIdentifierTitlePricePriceLocale("p", "P", c.price, c.locale);
        EXPECT_EQ(product->localizedPrice(), c.text);
        EXPECT_EQ(product->currencyCode(), c.currency);
    }
}

} // namespace
