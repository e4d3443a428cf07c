/*
 * Finds the sign-in library's class through the class registry, checks that it and its user and
 * authentication classes answer every interface the engine uses, and remembers the accepted class
 * once per process. Each call of ZADSharedSignInInstance then asks that class for its shared
 * instance afresh, and the reset registration clears the remembered answer between tests.
 */
#include "ads/signals/ZADSharedSignInInstance.h"

#include "ads/signals/ZADSignalsResetStage.h"
#include "ads/signals/ZADStubsForGID.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/ProcessResets.h"

namespace {

struct RememberedSignIn {
    // Separates "not looked up yet" from "looked up and found nothing", so a missing library is
    // not searched for again.
    bool lookedUp = false;
    const Class* signInClass = nullptr;
};

RememberedSignIn& rememberedSignIn() {
    static RememberedSignIn remembered;
    return remembered;
}

const ProcessResets::Registration
    kZADSharedSignInInstanceReset(kZADSignalsResetStage, &ZADSharedSignInInstanceResetForTesting);

// Whether an instance of the class answers the interface I: a plain instance is made and
// asked, as the platform asks a class about its instances.
template <class I> bool instancesAnswer(const Class* cls) {
    // A class the registry lacks, such as a missing user or authentication class, fails here.
    if (!cls) {
        return false;
    }
    // Checking needs a live instance, since the interfaces are asked of instances, not of the
    // class.
    auto instance = cls->alloc();
    return instance && dynamic_cast<const I*>(instance.get()) != nullptr;
}

} // namespace

const Class* ZADAcceptedSignInClass(ClassRegistry& registry) {
    const Class* signIn = registry.classNamed("ZIDSignIn");
    const Class* user = registry.classNamed("ZIDZividoUser");
    const Class* authentication = registry.classNamed("ZIDAuthentication");
    if (!signIn) {
        return nullptr;
    }
    const auto* shared = registry.classConformingTo<ZADStubsForGID::SharedInstance>(*signIn);
    const auto* observable =
        registry.classConformingTo<ZADStubsForGID::SupportsCurrentUserKVO>(*signIn);
    if (!shared || !observable || !instancesAnswer<ZADStubsForGID::ClientID>(signIn) ||
        !instancesAnswer<ZADStubsForGID::CurrentUser>(signIn) ||
        !instancesAnswer<ZADStubsForGID::Authentication>(user) ||
        !instancesAnswer<ZADStubsForGID::IDToken>(authentication) ||
        !instancesAnswer<ZADStubsForGID::RefreshToken>(authentication) ||
        !observable->supportsCurrentUserKVO(*signIn)) {
        return nullptr;
    }
    return signIn;
}

std::shared_ptr<NSObject> ZADSharedSignInInstance() {
    auto& remembered = rememberedSignIn();
    if (!remembered.lookedUp) {
        remembered.signInClass = ZADAcceptedSignInClass(ClassRegistry::shared());
        remembered.lookedUp = true;
    }
    if (!remembered.signInClass) {
        return nullptr;
    }
    const auto* shared = ClassRegistry::shared().classConformingTo<ZADStubsForGID::SharedInstance>(
        *remembered.signInClass);
    // Only the class is remembered; the shared instance is asked for on each call.
    return shared ? shared->sharedInstance(*remembered.signInClass) : nullptr;
}

void ZADSharedSignInInstanceResetForTesting() {
    rememberedSignIn() = RememberedSignIn{};
}
