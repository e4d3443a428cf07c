/*
 * Checks that an ad loader's delegate is non-null and that the ad class accepts it as conforming
 * to its required protocol. When it does not, and an error pointer is given, it writes an
 * invalid-argument internal error naming that protocol and the delegate's class.
 */
#include "ads/formats/native/ZADCheckDelegateConformance.h"

#include "ads/base/NSError+ZADInternalErrorAdditions.h"
#include "ads/formats/native/ZADAdLoading.h"
#include "ads/formats/public/ZADAdLoaderDelegate.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/NSError.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

// The delegate's class: an object's own name, else its C++ type's.
std::string delegateClassName(const ZADAdLoaderDelegate* delegate) {
    if (!delegate) {
        return "(null)";
    }
    // Objects of the platform's base class report their own class name; any other delegate falls
    // back to its C++ runtime type name.
    if (const auto* object = dynamic_cast<const NSObject*>(delegate)) {
        return object->className();
    }
    const char* mangled = typeid(*delegate).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd string. A nonzero status or a null result keeps the
    // mangled name, and free on a null pointer does nothing.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

} // namespace

bool ZADCheckDelegateConformance(const std::shared_ptr<ZADAdLoaderDelegate>& delegate,
                                 const ZADAdLoading& adClass, std::shared_ptr<NSError>* error) {
    if (delegate && adClass.conformsToRequiredDelegateProtocol(*delegate)) {
        return true;
    }
    if (error) {
        const std::string protocol = adClass.requiredDelegateProtocol();
        *error = ZADInternalErrorAdditions::zad_errorWithCodeDescription(
            ZADInternalErrorAdditions::kZADInternalErrorInvalidArgument,
            "Delegate does not conform to the required protocol, " + protocol + ". Add " +
                protocol + " to " + delegateClassName(delegate.get()) + "'s protocol list.");
    }
    return false;
}
