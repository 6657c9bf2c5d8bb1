// What the build promises of the code it ships, as the compiler itself sees
// it: a build that lost one of these protections fails here, whichever line
// of the build was to ask for it. It defines nothing.
#include <features.h>  // glibc's, which settles the fortify level

// STACK_PROTECTOR: whether this compiler gives code a canary, as the build
// measured it (cmake/stack_protections.cmake).
#if STACK_PROTECTOR && !defined(__SSP_STRONG__)
#error "built without -fstack-protector-strong"
#endif

#if defined(__x86_64__) || defined(__i386__)
#if !defined(__CET__) || (__CET__ & 3) != 3
#error "built without -fcf-protection=full"
#endif
#elif defined(__aarch64__)
#if !defined(__ARM_FEATURE_BTI_DEFAULT) || !defined(__ARM_FEATURE_PAC_DEFAULT)
#error "built without -mbranch-protection=standard"
#endif
#endif

// Fortify does nothing without the optimiser. A packager's own level stands;
// else it is the highest that the compiler and the C library take: 3 from
// glibc 2.34 with GCC 12 or clang 9, 2 before.
#ifdef __OPTIMIZE__
#if PACKAGER_FORTIFY
#define FORTIFY_WANTED 1
#elif __GLIBC_PREREQ(2, 34) && (defined(__clang__) ? __clang_major__ >= 9 : __GNUC__ >= 12)
#define FORTIFY_WANTED 3
#else
#define FORTIFY_WANTED 2
#endif
#if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < FORTIFY_WANTED
#error "built without _FORTIFY_SOURCE at the highest level this compiler and C library take"
#endif
#endif
