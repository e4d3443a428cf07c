/*
 * Showing the menu logs an excerpt of the ad's debug text, or "not available" when there is none.
 */
#include "ads/render/ZADDebugOptionsMenuSheet.h"

#include "platform/foundation/NSLog.h"

void ZADDebugOptionsMenuSheet::showWithAdDebugDialogStringRootViewController(
    const std::optional<std::string>& adDebugDialogString,
    const std::shared_ptr<UIViewController>&) {
    NSLog("ZADDebugOptionsMenuSheet: the debug menu is not built yet; creative information: %@",
          adDebugDialogString ? NSLogExcerpt(*adDebugDialogString) : "not available");
}
