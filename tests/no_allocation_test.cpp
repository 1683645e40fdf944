// Neither front door allocates: operator new is counted around many draws
// and probabilities.  (The library's own references to the C allocator are
// checked on its symbols, in check_exports.cmake.)
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

#include <gtest/gtest.h>

#include "qor/logarithmic_distribution.hpp"
#include "qor/rng_view.hpp"
#include "qor_randist.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
// The replacement pair is malloc and free; GCC cannot see that they match.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 11
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t /*size*/) noexcept { std::free(p); }

namespace {

TEST(NoAllocation, DrawsAndProbabilities) {
  std::mt19937_64 engine(3);
  std::mt19937 engine32(3);
  const qor::rng_view view(engine);
  qor::logarithmic_distribution<> d(0.9);
  qor::logarithmic_distribution<unsigned long long> wide(0.999999);
  const long before = allocations.load();
  unsigned long long sink = 0;
  for (int i = 0; i < 200000; ++i) {
    sink += qor_ran_logarithmic(view.handle(), 0.9);
    sink += d(engine);
    sink += d(engine32);
    sink += wide(engine);
    sink += static_cast<unsigned long long>(qor_ran_logarithmic_pdf(static_cast<unsigned>(i), 0.3) > 0.5);
    sink += static_cast<unsigned long long>(qor_ran_logarithmic_pdf(3, 1e-12) > 0.5);
  }
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_GT(sink, 0U);
}

}  // namespace
