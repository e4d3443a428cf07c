// The option objects an application hands an ad loader or a native express view, at most
// one per option class: each kept as a copy, so later changes by the application do not
// reach a load already configured.
#pragma once

#include "ads/core/public/ZADAdLoaderOptions.h"
#include "platform/base/NSObject.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZADAdConfiguration : public NSObject {
    NS_OBJECT(ZADAdConfiguration)
public:
    // Option class name -> that class's option object.
    using Options = std::map<std::string, std::shared_ptr<ZADAdLoaderOptions>>;

    // Takes the ad loader options among `options` in order; a second object of a class
    // already taken, and anything that is not an ad loader option, is left out with a line
    // in the public log.
    static std::shared_ptr<ZADAdConfiguration>
    initWithOptions(const std::vector<std::shared_ptr<NSObject>>& options);

    // None when no option was taken.
    const std::optional<Options>& options() const { return options_; }

    // The option object stored under T's class, or null.
    template <class T> std::shared_ptr<T> optionOfClass() const {
        if (!options_)
            return nullptr;
        const auto it = options_->find(T::staticClassName());
        return it == options_->end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    }

protected:
    explicit ZADAdConfiguration(std::optional<Options> options) : options_(std::move(options)) {}

private:
    std::optional<Options> options_;
};
