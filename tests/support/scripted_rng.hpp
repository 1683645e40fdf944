// A generator handle that replays a script of doubles and counts the calls
// of get_double.  Once the script is used up it returns `after_end`, a value
// in (0, 1) by default, so that a zero-skipping loop always ends; a test
// that compares calls() with the script's length sees any extra draw.
#ifndef QOR_TESTS_SCRIPTED_RNG_HPP
#define QOR_TESTS_SCRIPTED_RNG_HPP

#include <cstddef>
#include <utility>
#include <vector>

#include "qor_rng.h"

namespace qor::testing {

class scripted_rng {
 public:
  explicit scripted_rng(std::vector<double> script, double after_end = 0.5)
      : script_(std::move(script)), after_end_(after_end), handle_{&type, this} {}
  scripted_rng(const scripted_rng&) = delete;
  scripted_rng& operator=(const scripted_rng&) = delete;

  const qor_rng* handle() const noexcept { return &handle_; }
  std::size_t calls() const noexcept { return calls_; }

 private:
  static double next(void* state) {
    auto& self = *static_cast<scripted_rng*>(state);
    const std::size_t i = self.calls_++;
    return i < self.script_.size() ? self.script_[i] : self.after_end_;
  }
  static constexpr qor_rng_type type = {"scripted", 0, 0, 0, nullptr, nullptr, &next};

  std::vector<double> script_;
  double after_end_;
  std::size_t calls_ = 0;
  qor_rng handle_;
};

}  // namespace qor::testing

#endif  // QOR_TESTS_SCRIPTED_RNG_HPP
