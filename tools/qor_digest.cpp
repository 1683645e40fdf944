// qor-digest: a digest of the module's results, to compare builds.
//
// Prints FNV-1a 64-bit hashes of a million draws (through the C function
// and the C++ front door, from fixed seeds, at several p) and of ten
// thousand probabilities over a grid of k and p, then one hash of all.
// Any change in any bit of any result changes the digest.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "qor/logarithmic_distribution.hpp"
#include "qor/rng_view.hpp"
#include "qor_randist.h"

namespace {

class fnv1a {
 public:
  void add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      hash_ = (hash_ ^ bytes[i]) * 0x100000001b3U;
    }
  }
  void add_u32(std::uint32_t x) {
    const unsigned char b[4] = {static_cast<unsigned char>(x), static_cast<unsigned char>(x >> 8),
                                static_cast<unsigned char>(x >> 16), static_cast<unsigned char>(x >> 24)};
    add(b, sizeof b);
  }
  void add_u64(std::uint64_t x) {
    add_u32(static_cast<std::uint32_t>(x));
    add_u32(static_cast<std::uint32_t>(x >> 32));
  }
  void add_double(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    add_u64(bits);
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325U;
};

const double draw_ps[] = {1e-6, 0.01, 0.3, 0.9, 0.999999, 1.0 - 0x1p-52, 1.0, 1.5};
constexpr int draws_per_p = 125000;  // 8 p: a million draws per front door

}  // namespace

int main() {
  fnv1a all;
  fnv1a c_draws;
  fnv1a cpp_draws;
  for (std::size_t i = 0; i < sizeof draw_ps / sizeof draw_ps[0]; ++i) {
    const double p = draw_ps[i];
    std::mt19937_64 c_engine(42 + i);
    const qor::rng_view view(c_engine);
    std::mt19937 cpp_engine(static_cast<std::uint32_t>(42 + i));
    qor::logarithmic_distribution<std::uint32_t> d(p);
    for (int n = 0; n < draws_per_p; ++n) {
      c_draws.add_u32(qor_ran_logarithmic(view.handle(), p));
      cpp_draws.add_u32(d(cpp_engine));
    }
  }
  fnv1a probabilities;
  for (int i = 0; i < 100; ++i) {
    // p across (0, 1), through the tiny-p region down to 2^-980, up to
    // within 2^-53 of 1, and outside the domain.  Formed without products
    // feeding sums, so that contraction cannot change the grid itself.
    double p;
    if (i < 60) {
      p = (i + 1) / 61.0;
    } else if (i < 85) {
      p = std::ldexp(1.0 + (i % 5) / 5.0, -20 - 40 * (i - 60));
    } else if (i < 95) {
      p = 1.0 - std::ldexp(1.0, -5 * (i - 84));
    } else {
      const double outside[] = {1.0 - 0x1p-53, 0.0, 1.0, -0.5, 1.5};
      p = outside[i - 95];
    }
    for (int j = 0; j < 100; ++j) {
      // k from 0 to 89, then 2^22 to 2^31.
      const unsigned k = j < 90 ? static_cast<unsigned>(j) : 1U << static_cast<unsigned>(j - 68);
      probabilities.add_double(qor_ran_logarithmic_pdf(k, p));
    }
  }
  all.add_u64(c_draws.value());
  all.add_u64(cpp_draws.value());
  all.add_u64(probabilities.value());
  std::printf("draws-c %016" PRIx64 "\n", c_draws.value());
  std::printf("draws-cpp %016" PRIx64 "\n", cpp_draws.value());
  std::printf("probabilities %016" PRIx64 "\n", probabilities.value());
  std::printf("all %016" PRIx64 "\n", all.value());
  return 0;
}
