// The ad engine's debug menu, opened by a wiggle on an ad. Its alerts, the copy and the
// bad-ad report are not built yet: showing it writes the ad's debug text to the log.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>
#include <optional>
#include <string>

class UIViewController;

class ZADDebugOptionsMenuSheet : public NSObject {
    NS_OBJECT(ZADDebugOptionsMenuSheet)
public:
    static std::shared_ptr<ZADDebugOptionsMenuSheet> init() {
        return make<ZADDebugOptionsMenuSheet>();
    }

    void showWithAdDebugDialogStringRootViewController(
        const std::optional<std::string>& adDebugDialogString,
        const std::shared_ptr<UIViewController>& rootViewController);

protected:
    ZADDebugOptionsMenuSheet() = default;
};
