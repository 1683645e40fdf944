// Included first by every source of the package, before any of the
// library's code is seen.
//
// The library's results are specified with every operation rounded once, in
// the order written: a compiler that fuses a * b + c into one multiply-add
// (GCC does by default where the target has FMA, as with -march=native)
// changes last bits.  The CMake build passes -ffp-contract=off; R CMD check
// refuses that flag as non-portable, so the package says it in the source.
// GCC 12 ignores the standard pragma and needs its own optimize pragma;
// Clang honours the standard one.
#ifndef QOR_R_CONTRACTION_OFF_H
#define QOR_R_CONTRACTION_OFF_H

#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#endif  // QOR_R_CONTRACTION_OFF_H
