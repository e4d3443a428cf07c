// Rectangles as the dictionaries the core page, ad views and ad requests exchange: the
// core page's {"x", "y", "width", "height"} both ways, and the request's short form
// {"x", "y", "w", "h"}. Every value is a number holding a double.
#pragma once

#include "platform/foundation/PlistValue.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>

class NSError;

inline constexpr const char* ZADRectConversionErrorDomain = "cg_rect_conversion";
inline constexpr long ZADRectConversionInvalidDictionaryError = 1;

PlistValue::Dictionary ZADSDKCoreRectDictionaryFromCGRect(const CGRect& rect);
// The zero rectangle unless all four values are numbers; then `error`, when given, says
// "Invalid SDK Core rectangle <the dictionary>." in the domain "cg_rect_conversion", code 1.
CGRect ZADCGRectFromSDKCoreRectDictionary(const PlistValue::Dictionary& dictionary,
                                          std::shared_ptr<NSError>* error = nullptr);
// Of the standardized rectangle (non-negative width and height).
PlistValue::Dictionary ZADActiveViewRectDictionary(const CGRect& rect);
// A rich-media (MRAID) creative's size and place as its page hears them ("onSizeChanged",
// "onDefaultPositionReceived"): the core page's form of the standardized rectangle.
PlistValue::Dictionary ZADMRAIDPositionDictionary(const CGRect& rect);
