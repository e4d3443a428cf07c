// An exception of the program: a name, a reason and the return addresses of the stack
// where it was made, and the process's one uncaught-exception handler.
//
// The handler is fed by a terminate handler: when any C++ exception escapes (no catch
// takes it, or it leaves a noexcept function) the handler is called once with it, on the
// thread that threw, and then the terminate handler that was installed before ours runs,
// so the process still ends as it would have. An NSException carries the addresses taken
// when it was made, at the throw site; any other exception is described by its type's
// name and what() and by the stack the terminate handler finds, which still holds the
// throw site when no catch took it (the runtime calls terminate before unwinding).
#pragma once

#include <exception>
#include <string>
#include <vector>

class NSException : public std::exception {
public:
    // Takes the current stack's return addresses, its own frames left out.
    NSException(std::string name, std::string reason);
    // As it is, for an exception made elsewhere (the terminate handler's, a test's).
    NSException(std::string name, std::string reason, std::vector<void*> callStackReturnAddresses);

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }
    // Innermost first.
    const std::vector<void*>& callStackReturnAddresses() const { return callStackReturnAddresses_; }
    const char* what() const noexcept override { return reason_.c_str(); }

    [[noreturn]] void raise() const { throw *this; }

    // At most this many addresses are taken.
    static constexpr int kMaximumFrameCount = 128;

private:
    std::string name_;
    std::string reason_;
    std::vector<void*> callStackReturnAddresses_;
};

using NSUncaughtExceptionHandler = void(const NSException& exception);

// Null when none is set.
NSUncaughtExceptionHandler* NSGetUncaughtExceptionHandler();
// Null removes the handler; the first call installs the terminate handler that feeds it.
void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler* handler);
