// qor::rng_view presents a C++ uniform random bit generator as a qor_rng.
//
//   std::mt19937_64 engine(42);
//   qor::rng_view view(engine);
//   unsigned k = qor_ran_logarithmic(view.handle(), 0.9);
//
// The view refers to the engine and does not own it; the engine must outlive
// every use of handle().  Operations of the handle's type:
//   get_double  uniform double in [0, 1) with 53 random bits: one output of
//               a 64-bit engine, or two outputs of a 32-bit engine
//   get         the engine's next raw output
//   set         reseeds the engine with the given seed (null for engines
//               without a seed(result_type) member)
//   min, max    the engine's output range; size: sizeof(Engine)
// Engines that do not cover a full 32-bit or 64-bit range are refused at
// compile time.
#ifndef QOR_RNG_VIEW_HPP
#define QOR_RNG_VIEW_HPP

#include "qor/detail/requirements.hpp"

#include <cstddef>
#include <random>
#include <type_traits>
#include <utility>

#include "qor/detail/uniform_double.hpp"
#include "qor_rng.h"

namespace qor {

// Name reported in the handle's type; specialize for engines of your own.
template <class Engine>
struct engine_name {
  static constexpr const char* value = "rng_view";
};
template <>
struct engine_name<std::mt19937> {
  static constexpr const char* value = "mt19937";
};
template <>
struct engine_name<std::mt19937_64> {
  static constexpr const char* value = "mt19937_64";
};

namespace detail {
template <class Engine, class = void>
struct is_seedable : std::false_type {};
template <class Engine>
struct is_seedable<Engine,
                   decltype(std::declval<Engine&>().seed(std::declval<typename Engine::result_type>()))>
    : std::true_type {};
}  // namespace detail

template <class Engine>
class rng_view {
  // The operations come first: the record below takes their addresses.
  static Engine& as_engine(void* state) noexcept { return *static_cast<Engine*>(state); }
  static void set(void* state, unsigned long seed) {
    if constexpr (detail::is_seedable<Engine>::value) {
      as_engine(state).seed(static_cast<typename Engine::result_type>(seed));
    }
  }
  static unsigned long get(void* state) { return static_cast<unsigned long>(as_engine(state)()); }
  static double get_double(void* state) { return detail::uniform_double(as_engine(state)); }

 public:
  explicit rng_view(Engine& engine) noexcept : handle_{&type, &engine} {}

  const qor_rng* handle() const noexcept { return &handle_; }

  // The record shared by all views of this engine type.
  static constexpr qor_rng_type type = {
      engine_name<Engine>::value,
      static_cast<unsigned long>(Engine::max()),
      static_cast<unsigned long>(Engine::min()),
      sizeof(Engine),
      detail::is_seedable<Engine>::value ? &rng_view::set : nullptr,
      &rng_view::get,
      &rng_view::get_double,
  };

 private:
  qor_rng handle_;
};

template <class Engine>
rng_view(Engine&) -> rng_view<Engine>;

}  // namespace qor

#endif  // QOR_RNG_VIEW_HPP
