// Uniform doubles from a C++ uniform random bit generator.
//
// A double in [0, 1) carrying 53 random bits is the top 53 bits of a 64-bit
// word times 2^-53; every such value is exact.  A 64-bit engine gives the
// word in one output; a 32-bit engine gives it in two, the first output as
// the high half.  Engines of any other range are refused: folding a partial
// range into 53 bits would need rejection or more outputs and is not done
// silently.
#ifndef QOR_DETAIL_UNIFORM_DOUBLE_HPP
#define QOR_DETAIL_UNIFORM_DOUBLE_HPP

#include "qor/detail/requirements.hpp"

#include <cstdint>

namespace qor::detail {

// Bits per output of an engine with a full 32- or 64-bit range, else 0.
template <class Engine>
constexpr int engine_word_bits() noexcept {
  if (Engine::min() != 0) {
    return 0;
  }
  if (static_cast<std::uint64_t>(Engine::max()) == UINT64_MAX) {
    return 64;
  }
  if (static_cast<std::uint64_t>(Engine::max()) == UINT32_MAX) {
    return 32;
  }
  return 0;
}

// The next 64 random bits of g.
template <class Engine>
inline std::uint64_t next_word64(Engine& g) {
  static_assert(engine_word_bits<Engine>() != 0,
                "qor needs an engine whose outputs cover the full 32-bit range (min() == 0, "
                "max() == 2^32 - 1, like std::mt19937) or the full 64-bit range (min() == 0, "
                "max() == 2^64 - 1, like std::mt19937_64)");
  if constexpr (engine_word_bits<Engine>() == 64) {
    return static_cast<std::uint64_t>(g());
  } else {
    const auto high = static_cast<std::uint64_t>(g());  // drawn first
    const auto low = static_cast<std::uint64_t>(g());
    return (high << 32) | low;
  }
}

// A uniform double in [0, 1), a multiple of 2^-53.
template <class Engine>
inline double uniform_double(Engine& g) {
  return static_cast<double>(next_word64(g) >> 11) * 0x1p-53;
}

// qor_rng_nonzero_double on an engine the compiler can see into: the same
// doubles from the same outputs, exact zeros skipped alike, without the
// indirect call through a qor_rng_type (which not every compiler inlines).
// uniform_double is never negative nor NaN, so "not above zero" is "zero",
// and needs no exact comparison (nor a pragma to silence -Wfloat-equal,
// which packaging checks such as R's reject in a header).
template <class Engine>
inline double nonzero_uniform_double(Engine& g) {
  double x;
  do {
    x = uniform_double(g);
  } while (!(x > 0.0));  // only a zero is redrawn
  return x;
}

}  // namespace qor::detail

#endif  // QOR_DETAIL_UNIFORM_DOUBLE_HPP
