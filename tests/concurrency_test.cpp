// Calls on different handles run in parallel: threads drawing at the same
// time give the sequences the same engines give one after another.
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "qor/logarithmic_distribution.hpp"
#include "qor/rng_view.hpp"
#include "qor_randist.h"

namespace {

constexpr int draws_per_thread = 1000000;

// Draws with the C function for even-numbered engines, the C++ front door
// for odd ones, at a p spread over the branches.
std::vector<std::uint32_t> draw_sequence(int index) {
  std::mt19937_64 engine(1000 + static_cast<std::uint64_t>(index));
  const double p = 0.1 + 0.8 * index / 8.0;
  std::vector<std::uint32_t> out(draws_per_thread);
  if (index % 2 == 0) {
    const qor::rng_view view(engine);
    for (auto& k : out) {
      k = qor_ran_logarithmic(view.handle(), p);
    }
  } else {
    qor::logarithmic_distribution<std::uint32_t> d(p);
    for (auto& k : out) {
      k = d(engine);
    }
  }
  return out;
}

TEST(Concurrency, ParallelDrawsEqualSequentialDraws) {
  const int threads = 8;
  std::vector<std::vector<std::uint32_t>> parallel(threads);
  {
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (int i = 0; i < threads; ++i) {
      pool.emplace_back([&parallel, i] { parallel[static_cast<std::size_t>(i)] = draw_sequence(i); });
    }
    for (auto& t : pool) {
      t.join();
    }
  }
  for (int i = 0; i < threads; ++i) {
    EXPECT_EQ(parallel[static_cast<std::size_t>(i)], draw_sequence(i)) << "engine " << i;
  }
}

TEST(Concurrency, ParallelProbabilitiesEqualSequentialOnes) {
  const auto grid = [](int index) {
    std::vector<double> out;
    out.reserve(20000);
    for (unsigned k = 0; k < 20000; ++k) {
      out.push_back(qor_ran_logarithmic_pdf(k, (index + 1) * 0.11 - 1e-9 * k));
    }
    return out;
  };
  std::vector<std::vector<double>> parallel(8);
  std::vector<std::thread> pool;
  pool.reserve(8);
  for (int i = 0; i < 8; ++i) {
    pool.emplace_back([&parallel, &grid, i] { parallel[static_cast<std::size_t>(i)] = grid(i); });
  }
  for (auto& t : pool) {
    t.join();
  }
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(parallel[static_cast<std::size_t>(i)], grid(i)) << "grid " << i;
  }
}

}  // namespace
