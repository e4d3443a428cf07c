/*
 * Builds a view holding one slider that fills its frame, ranged 0 to 1 and set once to the audio
 * session's output volume.
 */
#include "platform/mediaplayer/MPVolumeView.h"

#include "platform/avfoundation/AVAudioSession.h"
#include "platform/uikit/UISlider.h"

std::shared_ptr<MPVolumeView> MPVolumeView::initWithFrame(const CGRect& frame) {
    auto view = make<MPVolumeView>();
    view->setFrame(frame);
    // The origin is zero because the slider sits in the view's own coordinates.
    auto slider = UISlider::initWithFrame(CGRectMake(0, 0, frame.size.width, frame.size.height));
    slider->setMinimumValue(0);
    slider->setMaximumValue(1);
    slider->setValue(AVAudioSession::sharedInstance()->outputVolume());
    view->addSubview(slider);
    return view;
}
