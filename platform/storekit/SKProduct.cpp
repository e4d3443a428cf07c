#include "platform/storekit/SKProduct.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/ucurr.h>
#include <unicode/unistr.h>

#include <memory>

std::shared_ptr<SKProduct> SKProduct::initWithProductIdentifierTitlePricePriceLocale(
    std::string productIdentifier, std::string localizedTitle, std::optional<double> price,
    std::string priceLocale) {
    return make<SKProduct>(std::move(productIdentifier), std::move(localizedTitle), price,
                           std::move(priceLocale));
}

std::optional<std::string> SKProduct::currencyCode() const {
    if (priceLocale_.empty()) {
        return std::nullopt;
    }
    UChar code[4] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucurr_forLocale(priceLocale_.c_str(), code, 4, &status);
    if (U_FAILURE(status) || length != 3) {
        return std::nullopt;
    }
    std::string text;
    icu::UnicodeString(code, length).toUTF8String(text);
    return text;
}

std::string SKProduct::localizedPrice() const {
    if (!price_) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(priceLocale_.c_str());
    std::unique_ptr<icu::NumberFormat> format(
        currencyCode() ? icu::NumberFormat::createCurrencyInstance(locale, status)
                       : icu::NumberFormat::createInstance(locale, status));
    if (U_FAILURE(status) || !format) {
        return std::to_string(*price_);
    }
    icu::UnicodeString formatted;
    format->format(*price_, formatted);
    std::string text;
    formatted.toUTF8String(text);
    return text;
}
