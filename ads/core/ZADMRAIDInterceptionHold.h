// One load's count on the MRAID interceptor's counter: taken once however often the load
// says it started, given back once however many ends it reports, and given back when its
// holder goes, so a load that is cancelled, preempted or dropped half-way never leaves the
// counter (and interception) raised. Not copyable; the holder's thread.
#pragma once

class ZADMRAIDInterceptionHold {
public:
    ZADMRAIDInterceptionHold() = default;
    ZADMRAIDInterceptionHold(const ZADMRAIDInterceptionHold&) = delete;
    ZADMRAIDInterceptionHold& operator=(const ZADMRAIDInterceptionHold&) = delete;
    ~ZADMRAIDInterceptionHold() { release(); }

    // Raises the counter unless this hold has already raised it.
    void take();
    // Lowers the counter when this hold raised it.
    void release();
    bool held() const { return held_; }

private:
    bool held_ = false;
};
