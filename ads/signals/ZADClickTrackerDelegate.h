// What hears how a click tracker's chain ended, on the main thread. Both optional.
#pragma once

#include <memory>

class NSError;
class NSURL;
class ZADClickTracker;

class ZADClickTrackerDelegate {
public:
    virtual ~ZADClickTrackerDelegate() = default;
    // The chain ended: at an HTTP answer, or at a redirect out of the web (`URL` is then
    // the last web address of the chain).
    virtual void trackerDidRedirect(ZADClickTracker& tracker, const std::shared_ptr<NSURL>& URL) {}
    // The error may be null (a status the download does not take).
    virtual void trackerDidFailWithError(ZADClickTracker& tracker,
                                         const std::shared_ptr<NSError>& error) {}
};
