// The generator handle: the zero-skipping draw and qor::rng_view.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "qor/rng_view.hpp"
#include "qor_rng.h"
#include "support/scripted_rng.hpp"

namespace {

using qor::testing::scripted_rng;

// NaN compares unequal to everything, itself included, so a case that expects it is checked with
// std::isnan, not EXPECT_EQ.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct nonzero_case {
  const char* name;
  std::vector<double> script;
  double expected;
  // Draws the call must make: the zeros skipped plus the one returned. Script entries after the
  // expected value are there to stay unused.
  std::size_t calls;
};

TEST(NonzeroDouble, SkipsExactZerosOnly) {
  const nonzero_case cases[] = {
      {"zero then a value", {0.0, 0.25}, 0.25, 2},
      {"both zeros then a value", {-0.0, 0.0, 0.75}, 0.75, 3},
      {"NaN is returned", {nan, 0.5}, nan, 1},
      {"negative is returned", {-0.125, 0.5}, -0.125, 1},
      {"smallest subnormal is not zero", {0.0, 0x1p-1074}, 0x1p-1074, 2},
      {"above one is returned", {1.5}, 1.5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scripted_rng rng(c.script);
    const double x = qor_rng_nonzero_double(rng.handle());
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(x));
    } else {
      EXPECT_EQ(x, c.expected);
    }
    EXPECT_EQ(rng.calls(), c.calls);
  }
}

// An engine that replays words, to pin down how outputs become doubles.
template <class Word, Word Max>
struct replay_engine {
  using result_type = Word;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return Max; }
  // at() throws once the words run out, so a draw too many fails the test instead of reading past
  // the end.
  result_type operator()() { return words.at(calls++); }
  void seed(result_type /*value*/) {}
  // Has to stay the first member: replay64 engine{{c.words}} fills it by aggregate initialization
  // and leaves calls at 0.
  std::vector<result_type> words;
  std::size_t calls = 0;
};
using replay64 = replay_engine<std::uint64_t, UINT64_MAX>;
using replay32 = replay_engine<std::uint32_t, UINT32_MAX>;

struct word_case {
  std::vector<std::uint64_t> words;
  double expected;
};

TEST(RngView, SixtyFourBitEngineGivesTopFiftyThreeBitsOfOneOutput) {
  // The double is (word >> 11) * 2^-53: 0x800 >> 11 is 1, giving 2^-53, and UINT64_MAX >> 11 is
  // 2^53 - 1, giving 1 - 2^-53.
  const word_case cases[] = {
      {{0}, 0.0},
      {{0x7FF}, 0.0},  // the low 11 bits are not used
      {{0x800}, 0x1p-53},
      {{0x8000000000000000}, 0.5},
      {{UINT64_MAX}, 1.0 - 0x1p-53},  // never 1.0
  };
  for (const auto& c : cases) {
    replay64 engine{{c.words}};
    const qor::rng_view view(engine);
    EXPECT_EQ(view.handle()->type->get_double(view.handle()->state), c.expected);
    // Counted on the engine itself, so this also shows that the view draws from it and not from a
    // copy.
    EXPECT_EQ(engine.calls, 1U);
  }
}

TEST(RngView, ThirtyTwoBitEngineGivesOneDoubleFromTwoOutputsFirstHigh) {
  // The pair acts as one 64-bit word, first * 2^32 + second, cut to its top 53 bits: {1, 0} is
  // 2^32, shifted right by 11 it is 2^21, and times 2^-53 that is 2^-32.
  const word_case cases[] = {
      {{0, 0}, 0.0},     {{0, 0x7FF}, 0.0},      {{0, 0x800}, 0x1p-53},
      {{1, 0}, 0x1p-32}, {{0x80000000, 0}, 0.5}, {{UINT32_MAX, UINT32_MAX}, 1.0 - 0x1p-53},
  };
  for (const auto& c : cases) {
    replay32 engine;
    for (const auto w : c.words) {
      // Loses nothing, since each word in the table fits in 32 bits.
      engine.words.push_back(static_cast<std::uint32_t>(w));
    }
    const qor::rng_view view(engine);
    EXPECT_EQ(view.handle()->type->get_double(view.handle()->state), c.expected);
    EXPECT_EQ(engine.calls, 2U);
  }
}

template <class Engine>
void check_record(const char* name) {
  Engine engine;
  // Not const, unlike the views above: decltype(view) would then carry the const and the first
  // is_same would fail.
  qor::rng_view view(engine);
  static_assert(std::is_same<decltype(view), qor::rng_view<Engine>>::value, "deduced from the engine");
  static_assert(std::is_same<decltype(view.handle()), const qor_rng*>::value, "a constant handle");
  const qor_rng* r = view.handle();
  EXPECT_STREQ(r->type->name, name);
  EXPECT_EQ(r->type->min, 0UL);
  EXPECT_EQ(r->type->max, static_cast<unsigned long>(Engine::max()));
  EXPECT_EQ(r->type->size, sizeof(Engine));
  EXPECT_EQ(r->state, static_cast<void*>(&engine));

  // set reseeds, get returns raw outputs.
  r->type->set(r->state, 12345);
  // Seeding by constructor and by seed() starts the same sequence, so the outputs agree only if
  // set really restarted the engine.
  Engine fresh(12345);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r->type->get(r->state), static_cast<unsigned long>(fresh()));
  }
  // Values stay in [0, 1).
  for (int i = 0; i < 100000; ++i) {
    const double x = r->type->get_double(r->state);
    // ASSERT leaves the function at the first bad value, where EXPECT could report up to 100000 of
    // them.
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
  }
}

TEST(RngView, RecordOfStandardEngines) {
  check_record<std::mt19937>("mt19937");
  check_record<std::mt19937_64>("mt19937_64");
}

}  // namespace
