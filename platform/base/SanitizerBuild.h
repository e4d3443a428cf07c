// Which checker this build runs with: MP_ADDRESS_CHECKED for the address checker (and the
// leak checker it brings), MP_THREAD_CHECKED for the thread checker. GCC names the checker
// in a macro; clang answers __has_feature instead.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MP_ADDRESS_CHECKED 1
#endif
#if __has_feature(thread_sanitizer)
#define MP_THREAD_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MP_ADDRESS_CHECKED 1
#endif
#if defined(__SANITIZE_THREAD__)
#define MP_THREAD_CHECKED 1
#endif
