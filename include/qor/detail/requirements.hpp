// Refuses builds that qor's C++ headers cannot serve: a language below
// C++17, or a floating-point model that would change the results.
//
// The C functions need none of this: a program built with -ffast-math can
// still call them through qor_randist.h, since the library itself is built
// without it.
//
// The module's results are specified to the bit: every operation is an IEEE
// double operation, rounded once, in the order written, and NaN and infinity
// propagate as IEEE 754 says (a NaN p gives 1, p = 1 saturates).  Fast-math
// and finite-math-only let the compiler assume no NaN or infinity occurs and
// reassociate, which breaks exactly those paths; a FLT_EVAL_METHOD other than
// 0 carries intermediates in a wider format (x87), which changes last bits.
#ifndef QOR_DETAIL_REQUIREMENTS_HPP
#define QOR_DETAIL_REQUIREMENTS_HPP

#if !defined(__cplusplus) || (__cplusplus < 201703L && !(defined(_MSVC_LANG) && _MSVC_LANG >= 201703L))
#error "qor's C++ headers need C++17"
#endif

#include <cfloat>

#if defined(__FAST_MATH__)
#error \
    "qor must not be compiled with -ffast-math: it relies on IEEE NaN and infinity semantics and on unreassociated double arithmetic"
#endif

#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error \
    "qor must not be compiled with -ffinite-math-only: NaN and infinite values of p and of generator outputs have defined results"
#endif

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error \
    "qor needs FLT_EVAL_METHOD == 0 (every intermediate rounded to double, e.g. SSE2 rather than x87 arithmetic)"
#endif

#endif  // QOR_DETAIL_REQUIREMENTS_HPP
