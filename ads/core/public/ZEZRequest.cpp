/*
 * Writes the publisher's identifier and the category exclusions into the request's parameters,
 * reads them back when a request is rebuilt from parameters, and carries them to a copy; each step
 * runs the base class's version first.
 */
#include "ads/core/public/ZEZRequest.h"

#include "ads/base/NSDictionary+ZADObjectValidation.h"
#include "platform/foundation/NSString.h"

using Kind = ZADObjectValidation::Class;
using ZADObjectValidation::zad_objectForKeyIfIsKindOfClass;

PlistValue::Dictionary ZEZRequest::threadSafeParameters() const {
    auto parameters = ZADRequest::threadSafeParameters();
    if (publisherProvidedID_) {
        std::string trimmed =
            NSString::stringByTrimmingWhitespaceAndNewlines(*publisherProvidedID_);
        // An identifier that is only whitespace, such as "  \n", trims to nothing and is left out,
        // not sent empty.
        if (!trimmed.empty()) {
            parameters["ppid"] = std::move(trimmed);
        }
    }
    if (categoryExclusions_ && !categoryExclusions_->empty()) {
        parameters["category_exclusions"] =
            PlistValue::Array(categoryExclusions_->begin(), categoryExclusions_->end());
    }
    return parameters;
}

void ZEZRequest::readParameters(const PlistValue::Dictionary& parameters) {
    ZADRequest::readParameters(parameters);
    // A "ppid" that is not a string is ignored. What is read back is kept as given, without the
    // trimming applied on writing.
    if (const auto* ppid = zad_objectForKeyIfIsKindOfClass(parameters, "ppid", Kind::String)) {
        publisherProvidedID_ = *ppid->string();
    }
    // When the key is absent, the exclusions stay as they were. A request made by init starts with
    // none.
    if (auto exclusions =
            ZADObjectValidation::zad_stringsForKey(parameters, "category_exclusions")) {
        categoryExclusions_ = std::move(*exclusions);
    }
}

void ZEZRequest::copyFieldsTo(ZADRequest& copy) const {
    ZADRequest::copyFieldsTo(copy);
    // The cast requires that `copy` is a ZEZRequest; this class's emptyOfSameClass returns one.
    auto& same = static_cast<ZEZRequest&>(copy);
    same.publisherProvidedID_ = publisherProvidedID_;
    same.categoryExclusions_ = categoryExclusions_;
}
