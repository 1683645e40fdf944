// qor::logarithmic_distribution: the standard distribution interface, the
// same variates and engine use as qor_ran_logarithmic, streams, saturation.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "qor/logarithmic_distribution.hpp"
#include "qor/rng_view.hpp"
#include "qor_randist.h"
#include "support/result_types.hpp"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

template <class IntType>
class DistributionInterface : public ::testing::Test {};
TYPED_TEST_SUITE(DistributionInterface, qor::testing::result_types,
                 ::testing::internal::DefaultNameGenerator);

TYPED_TEST(DistributionInterface, MeetsTheDistributionRequirements) {
  using D = qor::logarithmic_distribution<TypeParam>;
  using P = typename D::param_type;
  static_assert(std::is_same<typename D::result_type, TypeParam>::value, "result_type");
  static_assert(std::is_same<typename P::distribution_type, D>::value, "distribution_type");
  static_assert(std::is_copy_constructible<P>::value && std::is_copy_assignable<P>::value, "param copies");

  // A const object with no initializer compiles only if the class initializes itself by default,
  // so this line checks that as well as the value 0.5.
  const D by_default;
  EXPECT_EQ(by_default.p(), 0.5);
  const D d(0.9);
  EXPECT_EQ(d.p(), 0.9);
  EXPECT_EQ(D(P(0.9)), d);
  EXPECT_NE(D(0.3), d);
  EXPECT_EQ(d.param(), P(0.9));
  EXPECT_NE(d.param(), P(0.3));
  // NaN is unequal to itself, so a bare == on the two stored p would fail here.
  EXPECT_EQ(P(nan), P(nan));  // parameters that draw alike
  EXPECT_EQ(D::min(), TypeParam{1});
  EXPECT_EQ(D::max(), std::numeric_limits<TypeParam>::max());

  D e;
  e.param(P(0.9));
  EXPECT_EQ(e, d);
  e.reset();
  EXPECT_EQ(e, d);

  std::mt19937_64 g(1);
  // At p = 0.9 a variate is 1 with probability 0.9 / log 10, about 0.39, so 10000 draws that are
  // all 1 mean a broken sampler, not chance.
  bool above_one = false;
  for (int i = 0; i < 10000; ++i) {
    const TypeParam k = e(g);
    ASSERT_GE(k, D::min());
    above_one |= k > 1;
    // The parameter passed in the call wins: p = 0 draws only 1.
    ASSERT_EQ(e(g, P(0.0)), TypeParam{1});
  }
  EXPECT_TRUE(above_one);
  // The p = 0 passed in the calls above must not have replaced the stored parameter.
  EXPECT_EQ(e.p(), 0.9);
}

// Draws from the C function and from the distribution with equal engines
// and compares values and the engines' states after every draw.
template <class Engine>
void expect_same_as_c_function(double p, int draws) {
  Engine c_engine(12345);
  Engine cpp_engine(12345);
  // The handle has to advance c_engine itself, not a copy, because its state is compared below.
  const qor::rng_view view(c_engine);
  qor::logarithmic_distribution<unsigned> d(p);
  for (int i = 0; i < draws; ++i) {
    const unsigned expected = qor_ran_logarithmic(view.handle(), p);
    ASSERT_EQ(d(cpp_engine), expected) << "p=" << std::hexfloat << p << " draw " << i;
    // Equal variates can hide a different number of engine outputs; equal states rule that out. A
    // failed ASSERT returns from this helper alone, so the callers go on to the next p.
    ASSERT_TRUE(cpp_engine == c_engine) << "p=" << std::hexfloat << p << " draw " << i;
  }
}

// Values outside (0, 1) and NaN are here because both samplers must agree on them too. 1 - 2^-53
// is the largest double below 1.
const double equivalence_ps[] = {
    nan,  0.0, -0.0,    1.0, -0.5, 1.5, inf,  -inf,     1e-300,        0x1p-26,       0x1p-25,      1e-6,
    0.01, 0.3, 1.0 / 3, 0.5, 0.7,  0.9, 0.99, 0.999999, 1.0 - 0x1p-40, 1.0 - 0x1p-52, 1.0 - 0x1p-53};

// The listed p, then 200 p drawn uniformly from (0, 1).
template <class Engine>
void expect_same_as_c_function_over_ps() {
  for (const double p : equivalence_ps) {
    expect_same_as_c_function<Engine>(p, 20000);
  }
  // The fixed seed gives both engine types the same 200 p on each run.
  std::mt19937_64 pick(7);
  for (int i = 0; i < 200; ++i) {
    expect_same_as_c_function<Engine>(std::generate_canonical<double, 53>(pick), 2000);
  }
}

TEST(DistributionEquivalence, SameVariatesAndEngineStateAsTheCFunction) {
  expect_same_as_c_function_over_ps<std::mt19937_64>();  // one output per double
  expect_same_as_c_function_over_ps<std::mt19937>();     // two outputs per double
}

// An engine whose first outputs are zero words: both zeros are skipped.
struct zeros_first_engine {
  using result_type = std::uint64_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return UINT64_MAX; }
  result_type operator()() { return calls++ < 2 ? 0 : 0x8000000000000000U; }  // then 0.5
  int calls = 0;
};

TEST(DistributionEquivalence, SkipsZerosLikeTheCFunction) {
  zeros_first_engine g;
  qor::logarithmic_distribution<> d(0.3);
  // The third word gives v = 0.5 >= p = 0.3, which ends the draw at 1 without a second uniform:
  // two skipped zeros and one used word make 3 calls.
  EXPECT_EQ(d(g), 1U);
  EXPECT_EQ(g.calls, 3);
}

// Unlike ==, this tells -0.0 from 0.0. NaNs with different payloads differ here, so the stream
// test checks NaN by isnan and signbit instead.
bool same_bits(double a, double b) {
  std::uint64_t x = 0;
  std::uint64_t y = 0;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

TEST(DistributionStreams, RoundTripRestoresPToTheBit) {
  const double ps[] = {0.9,    0.1,     1.0 / 3,       0x1p-1074, 0x1p-1022,
                       1e-300, 0x1p-25, 1.0 - 0x1p-53, 0.999999,  -0.0,
                       0.0,    1.0,     1.5,           -2.5,      std::numeric_limits<double>::max(),
                       inf,    -inf};
  for (const double p : ps) {
    const qor::logarithmic_distribution<> d(p);
    std::stringstream text;
    text << d;
    // 0.25 is not among the ps, so a read that leaves the target untouched cannot pass.
    qor::logarithmic_distribution<> back(0.25);
    text >> back;
    ASSERT_FALSE(text.fail()) << text.str();
    EXPECT_TRUE(same_bits(back.p(), p)) << text.str();
    EXPECT_EQ(back, d);
  }
  for (const double p : {nan, -nan}) {
    std::stringstream text;
    text << qor::logarithmic_distribution<>(p);
    qor::logarithmic_distribution<> back(0.25);
    text >> back;
    EXPECT_TRUE(std::isnan(back.p()));
    EXPECT_EQ(std::signbit(back.p()), std::signbit(p)) << text.str();
  }
  // Wide streams and other distributions in the same stream.
  std::wstringstream wide;
  wide << qor::logarithmic_distribution<unsigned char>(0.7) << L' '
       << qor::logarithmic_distribution<unsigned char>(0.2);
  qor::logarithmic_distribution<unsigned char> a;
  qor::logarithmic_distribution<unsigned char> b;
  // Reading a must stop at the end of its own text, or b would not find 0.2. Both start at the
  // default 0.5, which matches neither expected value.
  wide >> a >> b;
  EXPECT_EQ(a.p(), 0.7);
  EXPECT_EQ(b.p(), 0.2);
}

TEST(DistributionStreams, BadInputFailsAndKeepsTheDistribution) {
  for (const char* text : {"", "abc", "0.5x", "--1"}) {
    std::istringstream in(text);
    qor::logarithmic_distribution<> d(0.25);
    in >> d;
    EXPECT_TRUE(in.fail()) << text;
    // A failed extraction into a double can store 0, so p may be replaced only after the whole
    // read has succeeded.
    EXPECT_EQ(d.p(), 0.25) << text;
  }
}

TEST(DistributionSaturation, NarrowTypesSaturateAtTheirMax) {
  // p near 1: most variates exceed 255 and 65535.
  const double p = 1.0 - 1e-9;
  // Equal seeds give the four samplers the same uniforms, so draw i is one variate seen through
  // four result types.
  std::mt19937_64 c_engine(99);
  std::mt19937_64 byte_engine(99);
  std::mt19937_64 short_engine(99);
  std::mt19937_64 wide_engine(99);
  const qor::rng_view view(c_engine);
  qor::logarithmic_distribution<unsigned char> bytes(p);
  qor::logarithmic_distribution<unsigned short> shorts(p);
  qor::logarithmic_distribution<std::uint64_t> wide(p);
  int saturated = 0;
  bool beyond = false;
  for (int i = 0; i < 100000; ++i) {
    const unsigned k = qor_ran_logarithmic(view.handle(), p);
    const unsigned char b = bytes(byte_engine);
    // Saturation, not a narrowing cast: k = 256 must give 255, where a cast would wrap to 0, below
    // min().
    ASSERT_EQ(b, k > 255 ? 255U : k);
    ASSERT_EQ(shorts(short_engine), k > 65535 ? 65535U : k);
    // The 64-bit type keeps variates that unsigned int saturates.
    const std::uint64_t w = wide(wide_engine);
    // Clamping w to 32 bits must reproduce k, which the C function has already saturated at the
    // top of unsigned int.
    ASSERT_EQ(w > UINT32_MAX ? UINT32_MAX : w, k);
    saturated += b == 255;
    beyond |= w > UINT32_MAX;
  }
  // The chance of k <= 255 is about H(255) / -log(1e-9) = 6.12 / 20.72, or 0.30, so some 70000 of
  // the 100000 draws saturate a byte.
  EXPECT_GT(saturated, 50000);
  // Variates above 2^32 - 1 are rare at this p, roughly 13 in 100000 draws, so far fewer draws
  // could leave this false.
  EXPECT_TRUE(beyond);
}

}  // namespace
