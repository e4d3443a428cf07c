/*
 * Prints a failed check's place and condition to stderr, flushed before aborting.
 */
#include "platform/base/Check.h"

#include <cstdio>
#include <cstdlib>

void checkFailed(const char* file, int line, const char* function, const char* what) {
    std::fprintf(stderr, "%s:%d: %s: %s\n", file, line, function, what);
    std::fflush(stderr);
    std::abort();
}
