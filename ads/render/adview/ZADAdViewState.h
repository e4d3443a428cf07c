// Where an ad view stood before it was moved into a full-screen presentation: its frame,
// its superview (kept alive meanwhile), its delegate and its view controller (both weak),
// so that it can be put back exactly there.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>

class UIView;
class UIViewController;
class ZADAdViewDelegate;

class ZADAdViewState : public NSObject {
    NS_OBJECT(ZADAdViewState)
public:
    static std::shared_ptr<ZADAdViewState> initWithFrameSuperviewDelegateViewController(
        const CGRect& frame, std::shared_ptr<UIView> superview,
        std::weak_ptr<ZADAdViewDelegate> delegate, std::weak_ptr<UIViewController> viewController);

    const CGRect& frame() const { return frame_; }
    const std::shared_ptr<UIView>& superview() const { return superview_; }
    std::shared_ptr<ZADAdViewDelegate> delegate() const { return delegate_.lock(); }
    std::shared_ptr<UIViewController> viewController() const { return viewController_.lock(); }

protected:
    ZADAdViewState() = default;

private:
    CGRect frame_{};
    std::shared_ptr<UIView> superview_;
    std::weak_ptr<ZADAdViewDelegate> delegate_;
    std::weak_ptr<UIViewController> viewController_;
};
