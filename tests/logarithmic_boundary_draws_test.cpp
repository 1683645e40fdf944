// Boundary draws of qor_ran_logarithmic and qor::logarithmic_distribution.
//
// Each row places v next to q, next to q * q, or next to a point where
// log v / log q + 1 crosses an integer, with v and u multiples of 2^-53 as a
// generator gives them.  The expected variate follows from the sampler's
// steps carried out in quad precision and rounded to double after each step
// (exact_steps below); rows were kept only where the C library's log and exp
// agree with those correctly rounded values.  A change to any step's last
// bit moves at least one row to a neighbouring variate.  The comment of a
// row names the variant arithmetic it tells apart: log1p(-p) for c, c one
// ulp up, -expm1(c u) for 1 - exp(c u), 1 added before the division, or
// log(v q) / log q.
#include <quadmath.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "qor/logarithmic_distribution.hpp"
#include "qor_randist.h"
#include "support/scripted_rng.hpp"

namespace {

using quad = __float128;

struct boundary_draw {
  double p;
  double v;
  double u;
  unsigned expected;
  std::size_t calls;
};

// clang-format off
const boundary_draw boundary_draws[] = {
    {0x1.3333333333333p-2, 0x1.10950152967d8p-3, 0x1.9a0da12083fd2p-2, 2U, 2},  // log1p, expm1
    {0x1.3333333333333p-2, 0x1.be70b925d53fcp-3, 0x1.60f6d9a1deaa1p-1, 2U, 2},  // log1p, expm1
    {0x1.3333333333333p-2, 0x1.a0bc3301774p-8, 0x1.261e7ae1adb61p-1, 4U, 2},  // log(v q)
    {0x1.3333333333333p-2, 0x1.be2d9e650c8c4p-3, 0x1.60bab58bcfee5p-1, 2U, 2},  // c one ulp up
    {0x1.3333333333333p-2, 0x1.84d17e0494ap-5, 0x1.60bab58bcfee5p-1, 3U, 2},  // c one ulp up
    {0x1.3333333333333p-2, 0x1.f2ca22137a8p-12, 0x1.d65b551a5c5efp-1, 6U, 2},  // 1 added first
    {0x1.3333333333333p-2, 0x1.74e56ab18e3ap-6, 0x1.de579b13582ebp-1, 3U, 2},  // 1 added first
    {0x1.3333333333333p-2, 0x1.c83c171c90ecp-7, 0x1.8b07dbcbc9717p-1, 3U, 2},  // log(v q)
    {0x1.ccccccccccccdp-2, 0x1.6f40e1942e1d8p-2, 0x1.7c664539e0bdbp-1, 1U, 2},  // log1p
    {0x1.ccccccccccccdp-2, 0x1.076d8b9c368acp-3, 0x1.7c664539e0bdbp-1, 2U, 2},  // log1p
    {0x1.ccccccccccccdp-2, 0x1.e0a5d7dd6c5cp-6, 0x1.c97ea435af9c9p-1, 5U, 2},  // 1 added first, log(v q)
    {0x1.ccccccccccccdp-2, 0x1.679c5d31396c4p-3, 0x1.d117ed6e3ff85p-1, 2U, 2},  // expm1
    {0x1.ccccccccccccdp-2, 0x1.ab8e7c72b1b04p-3, 0x1.9115ea5bcf9a6p-2, 2U, 2},  // c one ulp up, expm1
    {0x1.ccccccccccccdp-2, 0x1.650a513a743fp-5, 0x1.9115ea5bcf9a6p-2, 3U, 2},  // c one ulp up
    {0x1.ccccccccccccdp-2, 0x1.977acaba8d2f8p-3, 0x1.f9e0dda94cbc7p-1, 3U, 2},  // log(v q)
    {0x1.ccccccccccccdp-2, 0x1.6b842dae08498p-4, 0x1.f9e0dda94cbc7p-1, 3U, 2},  // 1 added first
    {0x1.b7cdfd9d7bdbbp-34, 0x1.9e964p-35, 0x1.e2a461c1e12f2p-2, 2U, 2},  // log1p, expm1
    {0x1.b7cdfd9d7bdbbp-34, 0x1.97d9p-36, 0x1.dacbf98bdd91cp-3, 2U, 2},  // expm1
    {0x1.b7cdfd9d7bdbbp-34, 0x1.146bep-34, 0x1.41cbea874ac65p-1, 2U, 2},  // log1p
    {0x1.ccccccccccccdp-1, 0x1.e8167475670ap-2, 0x1.1ff4878d8f1bep-2, 2U, 2},  // c one ulp up
    {0x1.ccccccccccccdp-1, 0x1.d14acefbe8ff4p-3, 0x1.1ff4878d8f1bep-2, 3U, 2},  // c one ulp up
    {0x1.ccccccccccccdp-1, 0x1.4ff028380721p-3, 0x1.3eb63734a8288p-4, 2U, 2},  // expm1
    {0x1.ccccccccccccdp-1, 0x1.e453dc9a2a1ep-2, 0x1.1cd887056906ap-2, 2U, 2},  // expm1
    {0x1.ccccccccccccdp-1, 0x1.67385c9682bfp-1, 0x1.e7f4d7f02c1c7p-1, 4U, 2},  // log(v q)
    {0x1.ccccccccccccdp-1, 0x1.3f3235b6df625p-1, 0x1.e7f4d7f02c1c7p-1, 5U, 2},  // 1 added first, log(v q)
    {0x1.ccccccccccccdp-1, 0x1.8dfe2bb6c76b8p-2, 0x1.e7f4d7f02c1c7p-1, 9U, 2},  // 1 added first
    {0x1.dc28f5c28f5c3p-1, 0x1.c76ebb79bcae1p-1, 0x1.a82210cf9bf81p-1, 2U, 2},  // c one ulp up
    {0x1.dc28f5c28f5c3p-1, 0x1.951d6728314dfp-1, 0x1.a82210cf9bf81p-1, 3U, 2},  // c one ulp up
    {0x1.dc28f5c28f5c3p-1, 0x1.408b05e2da56ap-1, 0x1.a82210cf9bf81p-1, 5U, 2},  // log(v q)
    {0x1.dc28f5c28f5c3p-1, 0x1.6503ee1dd067p-2, 0x1.a82210cf9bf81p-1, 10U, 2},  // log(v q)
    {0x1.dc28f5c28f5c3p-1, 0x1.b6c692831a09p-5, 0x1.a82210cf9bf81p-1, 25U, 2},  // 1 added first
    {0x1.dc28f5c28f5c3p-1, 0x1.125184303de8p-3, 0x1.35b2d0b6bda77p-1, 10U, 2},  // 1 added first
    {0x1.dc28f5c28f5c3p-1, 0x1.f3c0c2d1cd66ap-2, 0x1.01ceb444d5a92p-2, 2U, 2},  // expm1
    {0x1.dc28f5c28f5c3p-1, 0x1.d0bde16856dcp-5, 0x1.01ceb444d5a92p-2, 5U, 2},  // expm1
    {0x1.fffffff768fa1p-1, 0x1.fffffee2bb1ccp-1, 0x1.cbb51bc87ffa3p-1, 4U, 2},  // log(v q)
    {0x1.fffffff768fa1p-1, 0x1.fffffd7e25018p-1, 0x1.cbb51bc87ffa3p-1, 10U, 2},  // log(v q)
    {0x1.fffffff768fa1p-1, 0x1.f059b5a688173p-1, 0x1.5cad04d416de2p-2, 37U, 2},  // 1 added first
    {0x1.fffffff768fa1p-1, 0x1.b3d07345211f5p-1, 0x1.788ea6cd10418p-4, 1U, 2},  // expm1
    {0x1.fffffff768fa1p-1, 0x1.72f708bc3966ap-1, 0x1.788ea6cd10418p-4, 2U, 2},  // expm1, 1 added first
    {0x1.fffffff768fa1p-1, 0x1.3ee877be2d831p-1, 0x1.817c042ba097p-5, 2U, 2},  // c one ulp up
    {0x1.fffffff768fa1p-1, 0x1.3ee877be2d832p-1, 0x1.817c042ba097p-5, 2U, 2},  // c one ulp up
    // v >= p ends after one draw: at p itself, and at the largest v below 1.
    {0x1.ccccccccccccdp-1, 0x1.ccccccccccccdp-1, 0.5, 1U, 1},
    {0x1.fffffff768fa1p-1, 0x1.fffffffffffffp-1, 0.5, 1U, 1},
};
// clang-format on

double to_double(quad x) { return static_cast<double>(x); }
quad widen(double x) { return static_cast<quad>(x); }

// The sampler's steps in quad precision, each rounded to double.
boundary_draw exact_steps(double p, double v, double u) {
  if (v >= p) {
    return {p, v, u, 1U, 1};
  }
  const double c = to_double(logq(widen(to_double(1 - widen(p)))));
  const double cu = to_double(widen(c) * widen(u));
  const double q = to_double(1 - widen(to_double(expq(widen(cu)))));
  unsigned k = 1;
  if (v <= to_double(widen(q) * widen(q))) {
    const double ratio = to_double(widen(to_double(logq(widen(v)))) / widen(to_double(logq(widen(q)))));
    const double sum = to_double(widen(ratio) + 1);
    k = sum < 4294967296.0 ? static_cast<unsigned>(sum) : UINT_MAX;
  } else if (v <= q) {
    k = 2;
  }
  return {p, v, u, k, 2};
}

TEST(BoundaryDraws, TableFollowsTheStepsInQuadPrecision) {
  for (const auto& row : boundary_draws) {
    const boundary_draw exact = exact_steps(row.p, row.v, row.u);
    EXPECT_EQ(exact.expected, row.expected) << std::hexfloat << row.p << " " << row.v << " " << row.u;
    EXPECT_EQ(exact.calls, row.calls) << std::hexfloat << row.p << " " << row.v << " " << row.u;
  }
}

TEST(BoundaryDraws, CFunction) {
  for (const auto& row : boundary_draws) {
    qor::testing::scripted_rng rng({row.v, row.u});
    EXPECT_EQ(qor_ran_logarithmic(rng.handle(), row.p), row.expected)
        << std::hexfloat << row.p << " " << row.v << " " << row.u;
    EXPECT_EQ(rng.calls(), row.calls) << std::hexfloat << row.p << " " << row.v << " " << row.u;
  }
}

// A 64-bit engine that replays words and counts its outputs.  The word
// x * 2^53 << 11 is the one whose uniform double is x.
class word_replay_engine {
 public:
  using result_type = std::uint64_t;
  explicit word_replay_engine(const std::vector<double>& values) {
    for (const double x : values) {
      words_.push_back(static_cast<std::uint64_t>(x * 0x1p53) << 11);
    }
  }
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return UINT64_MAX; }
  // Past the script: the word of 0.5.
  result_type operator()() {
    const std::size_t i = calls_++;
    return i < words_.size() ? words_[i] : result_type{1} << 63;
  }
  std::size_t calls() const { return calls_; }

 private:
  std::vector<result_type> words_;
  std::size_t calls_ = 0;
};

TEST(BoundaryDraws, CppDistribution) {
  for (const auto& row : boundary_draws) {
    word_replay_engine engine({row.v, row.u});
    qor::logarithmic_distribution<> d(row.p);
    EXPECT_EQ(d(engine), row.expected) << std::hexfloat << row.p << " " << row.v << " " << row.u;
    EXPECT_EQ(engine.calls(), row.calls) << std::hexfloat << row.p << " " << row.v << " " << row.u;
  }
}

}  // namespace
