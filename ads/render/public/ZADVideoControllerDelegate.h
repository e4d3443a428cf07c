// What a video controller tells the application. Every method is optional: the default
// body is what an absent method means.
#pragma once

class ZADVideoController;

class ZADVideoControllerDelegate {
public:
    virtual ~ZADVideoControllerDelegate() = default;
    virtual void videoControllerDidEndVideoPlayback(ZADVideoController& videoController) {}
};
