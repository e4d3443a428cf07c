// The system's volume control: a view whose one direct subview is a slider showing the
// output volume from 0 to 1. Here the output volume is the audio session's (one speaker at
// full volume), read when the view is made; moving the slider sets no volume, as this
// machine has no mixer for the application to turn. Left out: the route button and the
// system's own look of the slider.
#pragma once

#include "platform/uikit/UIView.h"

#include <memory>

class MPVolumeView : public UIView {
    NS_OBJECT(MPVolumeView)
public:
    static std::shared_ptr<MPVolumeView> initWithFrame(const CGRect& frame);

protected:
    MPVolumeView() = default;
};
