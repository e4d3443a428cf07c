// An opener's action that resizes a rich-media ad in place over the app: a first resize
// puts the ad on a screen of its own sized by the properties (and records the click); an
// ad resized already takes the new properties. The page hears its new size with its place,
// then "resized" (a state listener reads the new size), and "default" again when the resize
// ends (unless an expand or a web app took it over).
// Null properties are reported as invalid. Main thread.
#pragma once

#include "ads/render/opener/ZADOpenerAction.h"

#include <memory>

class ZADAdView;
class ZADMRAIDResizeProperties;

class ZADOpenerResizeAction : public ZADOpenerAction {
    NS_OBJECT(ZADOpenerResizeAction)
public:
    static std::shared_ptr<ZADOpenerResizeAction>
    initWithContext(std::shared_ptr<ZADOpenerContext> context) {
        return make<ZADOpenerResizeAction>(std::move(context));
    }

    void resizeWithProperties(const std::shared_ptr<ZADMRAIDResizeProperties>& properties);

private:
    using ZADOpenerAction::ZADOpenerAction;
    // The resize notice: "onStateChanged" resized, then "onSizeChanged" with the size and
    // place.
    static void tellResized(ZADAdView& adView, const ZADMRAIDResizeProperties& properties);
};
