// Whether this build runs under the address or thread sanitizer, asked so that both compilers answer:
// GCC defines its own macros, while Clang (before 20) answers only through __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define PELMO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELMO_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef PELMO_ADDRESS_SANITIZER
#define PELMO_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__)
#define PELMO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PELMO_THREAD_SANITIZER 1
#endif
#endif
#ifndef PELMO_THREAD_SANITIZER
#define PELMO_THREAD_SANITIZER 0
#endif
