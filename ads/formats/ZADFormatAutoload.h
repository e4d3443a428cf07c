// A format view's autoload: turning it on queues one load of the view's own (of no
// request) on the main queue; turning it on again while on changes nothing. Main thread.
#pragma once

#include <functional>

class ZADFormatAutoload {
public:
    bool enabled() const { return enabled_; }
    // `load` runs on a later turn of the main queue when this turns autoload on; it holds
    // its view weakly, as the view may be gone by then.
    void setEnabled(bool enabled, std::function<void()> load);

private:
    bool enabled_ = false;
};
