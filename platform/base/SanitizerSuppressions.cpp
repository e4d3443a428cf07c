// What the sanitizers cannot see through in the uninstrumented libraries the platform
// stands on, for sanitizer builds only. One definition per program: the build makes every
// program that links the base library pull this file in (see CMakeLists.txt).
//
// The leak checker's suppressions come from a file of the source tree that every program
// names, the application and the test programs alike, so that they cannot drift apart
// (LeakSuppressions.txt says why each is there).
//
// Pango, and libvips for every render, hand work to threads of their own and wait on
// GLib's futex-based locks, which the thread checker does not know about, so their
// internal hand-overs look like races; they are told by their libvips, GLib or GObject
// frames. Our own code's hand-overs with those threads stay checked: a render and the
// kernels of ours that libvips runs on its workers hand over through an atomic the checker
// sees (VipsRuntime), so a picture freed after a render, or a kernel's state, never rests
// on a stack the checker would have to recall. cpp-httplib's server threads (the tests'
// loopback servers) hand work over through the library's own locks, built without the
// checker, likewise. The vector-code library libvips compiles its integer kernels with
// takes its one code-memory lock in a way the checker sees only half of, which it reports
// as the lock taken twice.
//
// The checker does not follow libvips' own calls, so it sees only part of what GObject's
// type lock goes through when libvips registers its types; in a program that also uses
// pango the lock then seems taken twice or in both orders with our font map's. Those
// reports come from GObject's type system alone.

#include "platform/base/SanitizerBuild.h"

// The name the build asks the linker for, so that it takes this file: the sanitizers'
// runtimes define the functions below weakly themselves, so asking for those takes nothing.
extern "C" const int mpSanitizerSuppressions = 0;

#if defined(MP_ADDRESS_CHECKED)
// The address checker records a stack at every allocation and every free, and keeps freed
// blocks from reuse for a while to catch a use after free. Ten frames reach our code's
// culprit, where the default thirty cost the test programs a fifth of their time; a 64 MB
// quarantine (against 256) still keeps many thousands of freed blocks from reuse, without
// the page faults of memory that is always fresh.
extern "C" const char* __asan_default_options() {
    return "malloc_context_size=10:quarantine_size_mb=64";
}

// Quiet about the suppressions used, so that a program's error output stays its own.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0:suppressions=" MP_LSAN_SUPPRESSIONS;
}

// The undefined-behaviour checker runs with the address checker; its suppressions (the
// file says why) come from the source tree.
extern "C" const char* __ubsan_default_options() {
    return "suppressions=" MP_UBSAN_SUPPRESSIONS;
}
#endif

#if defined(MP_THREAD_CHECKED)
extern "C" const char* __tsan_default_suppressions() {
    return "race:libfontconfig.so\n"
           "race:libpangoft2-1.0.so\n"
           "called_from_lib:libvips.so\n"
           "race:libvips.so\n"
           "race:libglib-2.0.so\n"
           "race:libgobject-2.0.so\n"
           "race:libcpp-httplib.so\n"
           "deadlock:libgobject-2.0.so\n"
           "mutex:libgobject-2.0.so\n"
           "mutex:liborc-0.4.so\n";
}
#endif
