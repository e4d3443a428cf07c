// Starts and stops the active-view reporting of one ad view, on its page's asking: the
// observer (held weakly) says whether monitoring began, and hears when it stops, at the
// latest when the reporter goes.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>

class ZADAdViewActiveViewMonitoring;

class ZADAdViewActiveViewReporter : public NSObject {
    NS_OBJECT(ZADAdViewActiveViewReporter)
public:
    static std::shared_ptr<ZADAdViewActiveViewReporter> init() {
        return make<ZADAdViewActiveViewReporter>();
    }
    // Reporting that is under way is stopped on the main queue.
    ~ZADAdViewActiveViewReporter() override;

    std::shared_ptr<ZADAdViewActiveViewMonitoring> observer() const { return observer_.lock(); }
    void setObserver(std::weak_ptr<ZADAdViewActiveViewMonitoring> observer) {
        observer_ = std::move(observer);
    }
    bool isReporting() const { return reporting_; }

    void start();
    void stop();

protected:
    ZADAdViewActiveViewReporter() = default;

private:
    std::weak_ptr<ZADAdViewActiveViewMonitoring> observer_;
    bool reporting_ = false;
};
