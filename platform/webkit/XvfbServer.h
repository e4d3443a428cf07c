// The X server web views draw on when the process has no display: our own Xvfb on a free
// display number, started on first need and stopped last as the program ends, once the
// views that drew on it are gone (or, should the process end without that, when the
// kernel tells it its parent is gone).
#pragma once

#include "platform/foundation/ErrorOr.h"

#include <string>
#include <sys/types.h>

class XvfbServer {
public:
    // The display to use: DISPLAY when it names one, else that of our own server, started
    // now if need be (DISPLAY then names it, for the toolkit). Main thread only.
    static ErrorOr<std::string> ensureDisplay();
    // Ends our web processes still running (WebKitWebProcesses::endAll), then stops our
    // server, if one runs: SIGTERM, then SIGKILL if it has not ended within
    // kStopTimeLimitMilliseconds. Main thread.
    static void stop();

    static constexpr int kStopTimeLimitMilliseconds = 2000;

private:
    XvfbServer() = default;
    static XvfbServer& shared();
    // Starts Xvfb, which writes the display number it chose to a pipe once it listens.
    ErrorOr<std::string> start();
    // Ends the server started and waits for it.
    void shutDown();

    pid_t pid_ = -1;
    std::string display_;
};
