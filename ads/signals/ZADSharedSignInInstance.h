// The optional sign-in library's shared sign-in object, found by class name: the classes
// "ZIDSignIn", "ZIDZividoUser" and "ZIDAuthentication" must all be registered and answer
// every method the engine sends them (ZADStubsForGID), and the sign-in class must say that
// its current user can be observed. Looked up once per process, on the main thread; the
// answer, null included, is remembered.
#pragma once

#include <memory>

class ClassRegistry;
class NSObject;
struct Class;

// Null without an acceptable library.
std::shared_ptr<NSObject> ZADSharedSignInInstance();

// The sign-in class the registry offers when the library is complete, else null; looked
// up afresh each time.
const Class* ZADAcceptedSignInClass(ClassRegistry& registry);

// Forgets the remembered answer (between tests).
void ZADSharedSignInInstanceResetForTesting();
