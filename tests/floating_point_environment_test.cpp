// The floating-point environment belongs to the caller: every exported
// function leaves the flags that were set before it, leaves the rounding
// mode, and raises the flags of its own arithmetic, no more and no fewer.
#include <cfenv>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qor_randist.h"
#include "support/scripted_rng.hpp"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// One call of an exported function with ordinary arguments.
struct exported_call {
  const char* name;
  std::function<void()> call;
};

// Results are kept in a volatile so that no call can be dropped.
volatile double sink_double = 0.0;
volatile unsigned sink_unsigned = 0;

std::vector<exported_call> exported_calls() {
  return {
      {"qor_ran_logarithmic",
       [] {
         qor::testing::scripted_rng rng({0.2, 0.5});
         sink_unsigned = qor_ran_logarithmic(rng.handle(), 0.9);
       }},
      {"qor_ran_logarithmic_pdf", [] { sink_double = qor_ran_logarithmic_pdf(7, 0.3); }},
      {"qor_ran_logarithmic_pdf, tiny p", [] { sink_double = qor_ran_logarithmic_pdf(3, 1e-10); }},
      {"qor_ran_logarithmic_logcdf", [] { sink_double = qor_ran_logarithmic_logcdf(40, 0.9); }},
  };
}

const int each_flag[] = {FE_DIVBYZERO, FE_INEXACT, FE_INVALID, FE_OVERFLOW, FE_UNDERFLOW};

TEST(FloatingPointEnvironment, FlagsRaisedBeforeACallStaySet) {
  for (const auto& c : exported_calls()) {
    for (const int flag : each_flag) {
      std::feclearexcept(FE_ALL_EXCEPT);
      std::feraiseexcept(flag);
      c.call();
      EXPECT_TRUE(std::fetestexcept(flag)) << c.name << " cleared flag " << flag;
    }
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(FloatingPointEnvironment, RoundingModeIsLeftAsTheCallerSetIt) {
  for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    for (const auto& c : exported_calls()) {
      ASSERT_EQ(std::fesetround(mode), 0);
      c.call();
      EXPECT_EQ(std::fegetround(), mode) << c.name;
    }
  }
  std::fesetround(FE_TONEAREST);
}

// Flags of the prescribed arithmetic, raised where the caller can see them.
struct raised_case {
  const char* name;
  std::function<void()> call;
  int raised;  // must be set after the call
  int quiet;   // must not be
};

TEST(FloatingPointEnvironment, EachCallRaisesTheFlagsOfItsArithmetic) {
  const raised_case cases[] = {
      {"pdf, p = 0: 0 / log 1 is invalid", [] { sink_double = qor_ran_logarithmic_pdf(1, 0.0); }, FE_INVALID,
       0},
      {"pdf, p = 1: 1 / 0 divides by zero", [] { sink_double = qor_ran_logarithmic_pdf(1, 1.0); }, FE_DIVBYZERO,
       FE_INVALID},
      {"pdf, p NaN: quiet NaNs raise nothing", [] { sink_double = qor_ran_logarithmic_pdf(1, nan); }, 0,
       FE_INVALID},
      {"pdf, tiny p, NaN-free", [] { sink_double = qor_ran_logarithmic_pdf(2, 1e-10); }, FE_INEXACT, FE_INVALID},
      {"logcdf, p NaN: quiet comparisons raise nothing",
       [] { sink_double = qor_ran_logarithmic_logcdf(5, nan); }, 0, FE_INVALID},
      {"sampler, p = 1.5: log(1 - p) is invalid, even when one draw settles it",
       [] {
         qor::testing::scripted_rng rng({2.0});
         sink_unsigned = qor_ran_logarithmic(rng.handle(), 1.5);
       },
       FE_INVALID, 0},
      {"sampler, p = 1: log 0 divides by zero",
       [] {
         qor::testing::scripted_rng rng({0.5, 0.5});
         sink_unsigned = qor_ran_logarithmic(rng.handle(), 1.0);
       },
       FE_DIVBYZERO, 0},
  };
  for (const auto& c : cases) {
    std::feclearexcept(FE_ALL_EXCEPT);
    c.call();
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(raised & c.raised, c.raised) << c.name << ": raised " << raised;
    EXPECT_EQ(raised & c.quiet, 0) << c.name << ": raised " << raised;
  }
}

// A generator that notes whether FE_INVALID was already set when it was
// first called.
struct flag_probe {
  static double next(void* state) {
    auto& self = *static_cast<flag_probe*>(state);
    if (self.calls++ == 0) {
      self.invalid_at_first_draw = std::fetestexcept(FE_INVALID) != 0;
    }
    return 2.0;
  }
  int calls = 0;
  bool invalid_at_first_draw = false;
};

TEST(FloatingPointEnvironment, LogOfOneMinusPIsTakenBeforeTheFirstDraw) {
  static const qor_rng_type type = {"probe", 0, 0, 0, nullptr, nullptr, &flag_probe::next};
  flag_probe probe;
  const qor_rng rng = {&type, &probe};
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(qor_ran_logarithmic(&rng, 1.5), 1U);
  EXPECT_EQ(probe.calls, 1);
  EXPECT_TRUE(probe.invalid_at_first_draw);
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
