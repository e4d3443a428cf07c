#include "platform/foundation/NSException.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <memory>
#include <mutex>
#include <string_view>
#include <typeinfo>

namespace {

std::atomic<NSUncaughtExceptionHandler*> uncaughtExceptionHandler{nullptr};
std::terminate_handler terminateHandlerBefore = nullptr;
std::once_flag terminateHandlerInstalled;
// Set by the first terminate: a second one (the handler itself failing) goes straight on.
std::atomic<bool> terminating{false};

// The return addresses of the calling stack, from `innermost` on when it is one of them
// (the frames inside it left out). A count of frames to skip would not hold: the
// sanitizers wrap backtrace() in a frame of their own.
std::vector<void*> returnAddressesFrom(void* innermost) {
    std::vector<void*> frames(static_cast<size_t>(NSException::kMaximumFrameCount) + 8);
    const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    frames.resize(static_cast<size_t>(std::max(count, 0)));
    if (innermost) {
        const auto found = std::find(frames.begin(), frames.end(), innermost);
        if (found != frames.end()) {
            frames.erase(frames.begin(), found);
        }
    }
    if (frames.size() > static_cast<size_t>(NSException::kMaximumFrameCount)) {
        frames.resize(static_cast<size_t>(NSException::kMaximumFrameCount));
    }
    return frames;
}

// Whether the frame belongs to the runtime's throwing, unwinding and terminating (the
// sanitizer's wrapper of the throw included).
bool isExceptionMachinery(void* address) {
    Dl_info info{};
    // One byte back: these frames end in calls that never return, whose return address
    // can be the first byte of the next function.
    if (dladdr(static_cast<char*>(address) - 1, &info) == 0 || !info.dli_sname) {
        return false;
    }
    const std::string_view symbol = info.dli_sname;
    return symbol.find("__cxa_") != std::string_view::npos ||
           symbol.find("cxxabiv1") != std::string_view::npos ||
           symbol.find("_Unwind_") != std::string_view::npos ||
           symbol.find("__gxx_personality") != std::string_view::npos ||
           symbol == "_ZSt9terminatev";
}

// The stack the terminate handler runs on, from the frame that threw: everything up to
// the last frame of the exception machinery goes.
std::vector<void*> throwSiteReturnAddresses(std::vector<void*> frames) {
    const auto last = std::find_if(frames.rbegin(), frames.rend(), isExceptionMachinery);
    if (last != frames.rend()) {
        frames.erase(frames.begin(), last.base());
    }
    return frames;
}

std::string currentExceptionTypeName() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) {
        return "unknown";
    }
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type->name());
}

void callUncaughtExceptionHandler(NSUncaughtExceptionHandler* handler,
                                  const NSException& exception) {
    try {
        handler(exception);
    } catch (...) {
        // The process ends either way; a failing handler must not keep it from ending.
    }
}

[[noreturn]] void feedUncaughtExceptionHandler() {
    if (!terminating.exchange(true)) {
        NSUncaughtExceptionHandler* handler = uncaughtExceptionHandler.load();
        if (std::exception_ptr current = std::current_exception(); handler && current) {
            // Taken before the rethrow below, while the throw site is still on this stack.
            std::vector<void*> stack = throwSiteReturnAddresses(returnAddressesFrom(nullptr));
            try {
                std::rethrow_exception(current);
            } catch (const NSException& exception) {
                callUncaughtExceptionHandler(handler, exception);
            } catch (const std::exception& exception) {
                callUncaughtExceptionHandler(
                    handler, NSException(currentExceptionTypeName(), exception.what(), stack));
            } catch (...) {
                callUncaughtExceptionHandler(handler,
                                             NSException(currentExceptionTypeName(), "", stack));
            }
        }
    }
    if (terminateHandlerBefore) {
        terminateHandlerBefore();
    }
    std::abort();
}

} // namespace

[[gnu::noinline]] NSException::NSException(std::string name, std::string reason)
    : name_(std::move(name)), reason_(std::move(reason)),
      callStackReturnAddresses_(returnAddressesFrom(__builtin_return_address(0))) {}

NSException::NSException(std::string name, std::string reason,
                         std::vector<void*> callStackReturnAddresses)
    : name_(std::move(name)), reason_(std::move(reason)),
      callStackReturnAddresses_(std::move(callStackReturnAddresses)) {}

NSUncaughtExceptionHandler* NSGetUncaughtExceptionHandler() {
    return uncaughtExceptionHandler.load();
}

void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler* handler) {
    std::call_once(terminateHandlerInstalled, [] {
        terminateHandlerBefore = std::set_terminate(&feedUncaughtExceptionHandler);
    });
    uncaughtExceptionHandler.store(handler);
}
