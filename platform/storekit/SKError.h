// The store's errors (SKErrorDomain) and their codes.
#pragma once

inline constexpr const char* SKErrorDomain = "SKErrorDomain";
inline constexpr long SKErrorUnknown = 0;
// The user cancelled the payment.
inline constexpr long SKErrorPaymentCancelled = 2;
// The store has no such product.
inline constexpr long SKErrorStoreProductNotAvailable = 5;
