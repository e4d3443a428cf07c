#include "platform/coreimage/VipsRuntime.h"

#include "platform/base/ProcessEnvironment.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vips/vips.h>

namespace {

// The name the library is started under: it guesses its home from it.
std::string vipsProgramName() {
    return NSBundle::mainBundle()->bundleName();
}

// The library's start names its home in the environment unless it is named already, and it
// starts on whichever thread first needs a picture worked: it is named before the threads.
const ProcessEnvironment::Registration kVipsRuntimeEnvironment([] {
    vips_guess_prefix(vipsProgramName().c_str(), "VIPSHOME");
    // Asked to tell of its work, it adds its log domain to GLib's debug list, unless there.
    if (std::getenv("VIPS_INFO") || std::getenv("IM_INFO")) {
        setenv("G_MESSAGES_DEBUG", "VIPS", 0);
    }
});

} // namespace

bool VipsRuntime::start() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        if (vips_init(vipsProgramName().c_str()) != 0) {
            NSLog("image processing library failed to start: %s", vips_error_buffer());
            vips_error_clear();
            return;
        }
        vips_cache_set_max(0);
        // The library's worker count defaults to one per core, which is what a render
        // wants; the program's own pool shares the same cores.
        started = true;
    });
    return started;
}

namespace {
std::atomic<uint64_t>& handOffs() {
    static std::atomic<uint64_t> count{0};
    return count;
}
} // namespace

void VipsRuntime::handOver() {
    handOffs().fetch_add(1, std::memory_order_release);
}

void VipsRuntime::takeOver() {
    handOffs().load(std::memory_order_acquire);
}
