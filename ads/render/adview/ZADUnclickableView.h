// A view that is only a frame for others: touches that land on it and on none of its
// subviews fall through to whatever lies beneath, so an overlay built of such views lets
// the application be used around the ad it holds.
#pragma once

#include "platform/uikit/UIView.h"

class ZADUnclickableView : public UIView {
    NS_OBJECT(ZADUnclickableView)
public:
    static std::shared_ptr<ZADUnclickableView> initWithFrame(const CGRect& frame);

    // The ordinary hit test, except that a hit on this view itself is none.
    std::shared_ptr<UIView> hitTestWithEvent(const CGPoint& point, const UIEvent* event) override;

protected:
    ZADUnclickableView() = default;
};
