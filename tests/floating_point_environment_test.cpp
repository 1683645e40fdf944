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

// The arguments an exported function may take: k, p, a level (u of the
// quantile, s of quantile_sf), a log level (of quantile_logcdf and
// quantile_logsf) and a mean (of the fit).
struct arguments {
  unsigned k;
  double p;
  double level;
  double log_level;
  double mean;
};

// Results are kept in a volatile so that no call can be dropped.
volatile double sink_double = 0.0;
volatile unsigned sink_unsigned = 0;

// Every function of qor_randist.h, a row each: a new function is one row.
struct exported_function {
  const char* name;
  void (*call)(const arguments&);
};
const exported_function exported[] = {
    {"qor_ran_logarithmic",
     [](const arguments& a) {
       qor::testing::scripted_rng rng({0.2, 0.5});
       sink_unsigned = qor_ran_logarithmic(rng.handle(), a.p);
     }},
    {"qor_ran_logarithmic_fill",
     [](const arguments& a) {
       qor::testing::scripted_rng rng({0.2, 0.5});
       unsigned out[1] = {0};
       qor_ran_logarithmic_fill(rng.handle(), a.p, 1, out);
       sink_unsigned = out[0];
     }},
    {"qor_ran_logarithmic_pdf", [](const arguments& a) { sink_double = qor_ran_logarithmic_pdf(a.k, a.p); }},
    {"qor_ran_logarithmic_pdf_accurate",
     [](const arguments& a) { sink_double = qor_ran_logarithmic_pdf_accurate(a.k, a.p); }},
    {"qor_ran_logarithmic_logpdf",
     [](const arguments& a) { sink_double = qor_ran_logarithmic_logpdf(a.k, a.p); }},
    {"qor_ran_logarithmic_cdf", [](const arguments& a) { sink_double = qor_ran_logarithmic_cdf(a.k, a.p); }},
    {"qor_ran_logarithmic_sf", [](const arguments& a) { sink_double = qor_ran_logarithmic_sf(a.k, a.p); }},
    {"qor_ran_logarithmic_logsf",
     [](const arguments& a) { sink_double = qor_ran_logarithmic_logsf(a.k, a.p); }},
    {"qor_ran_logarithmic_logcdf",
     [](const arguments& a) { sink_double = qor_ran_logarithmic_logcdf(a.k, a.p); }},
    {"qor_ran_logarithmic_quantile",
     [](const arguments& a) { sink_unsigned = qor_ran_logarithmic_quantile(a.level, a.p); }},
    {"qor_ran_logarithmic_quantile_sf",
     [](const arguments& a) { sink_unsigned = qor_ran_logarithmic_quantile_sf(a.level, a.p); }},
    {"qor_ran_logarithmic_quantile_logcdf",
     [](const arguments& a) { sink_unsigned = qor_ran_logarithmic_quantile_logcdf(a.log_level, a.p); }},
    {"qor_ran_logarithmic_quantile_logsf",
     [](const arguments& a) { sink_unsigned = qor_ran_logarithmic_quantile_logsf(a.log_level, a.p); }},
    {"qor_ran_logarithmic_mean", [](const arguments& a) { sink_double = qor_ran_logarithmic_mean(a.p); }},
    {"qor_ran_logarithmic_variance",
     [](const arguments& a) { sink_double = qor_ran_logarithmic_variance(a.p); }},
    {"qor_ran_logarithmic_skewness",
     [](const arguments& a) { sink_double = qor_ran_logarithmic_skewness(a.p); }},
    {"qor_ran_logarithmic_kurtosis_excess",
     [](const arguments& a) { sink_double = qor_ran_logarithmic_kurtosis_excess(a.p); }},
    {"qor_ran_logarithmic_entropy",
     [](const arguments& a) { sink_double = qor_ran_logarithmic_entropy(a.p); }},
    {"qor_ran_logarithmic_fit", [](const arguments& a) { sink_double = qor_ran_logarithmic_fit(a.mean); }},
};

// Ordinary arguments, across the routes: tiny p (the pdf's other form,
// direct sums), p below and above 1/2 (direct sum and Euler-Maclaurin),
// p near 1 (the cdf's head, logsf from the cdf), k beyond 16, and log
// levels near 0 (a tiny upper tail) and far below the doubles.
const arguments ordinary[] = {
    {3, 1e-10, 0.25, -1e-300, 1.0 + 1e-9},
    {7, 0.3, 0.5, -0.5, 1.5},
    {1000, 0.9, 0.99, -2000.0, 40.0},
    {100000, 0.999999, 1e-6, -1e-6, 1e6},
};

// One call of an exported function with ordinary arguments.
struct exported_call {
  std::string name;
  std::function<void()> call;
};

std::vector<exported_call> exported_calls() {
  std::vector<exported_call> calls;
  for (const auto& f : exported) {
    for (const auto& a : ordinary) {
      calls.push_back({std::string(f.name) + " p=" + std::to_string(a.p), [&f, a] { f.call(a); }});
    }
  }
  return calls;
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
      {"pdf, p = 1: 1 / 0 divides by zero", [] { sink_double = qor_ran_logarithmic_pdf(1, 1.0); },
       FE_DIVBYZERO, FE_INVALID},
      {"pdf, p NaN: quiet NaNs raise nothing", [] { sink_double = qor_ran_logarithmic_pdf(1, nan); }, 0,
       FE_INVALID},
      {"pdf, tiny p, NaN-free", [] { sink_double = qor_ran_logarithmic_pdf(2, 1e-10); }, FE_INEXACT,
       FE_INVALID},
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

// A NaN argument gives a NaN or 0 without a trace: the library's range
// tests are quiet comparisons, so no function of qor_randist.h raises
// FE_INVALID for a NaN p, nor for a NaN level or mean beside an ordinary p.
TEST(FloatingPointEnvironment, NaNArgumentsRaiseNoInvalid) {
  for (const auto& f : exported) {
    for (const auto& a : ordinary) {
      for (const arguments& nan_case :
           {arguments{a.k, nan, a.level, a.log_level, a.mean}, arguments{a.k, a.p, nan, nan, nan},
            arguments{a.k, -nan, -nan, -nan, -nan}}) {
        std::feclearexcept(FE_ALL_EXCEPT);
        f.call(nan_case);
        const int raised = std::fetestexcept(FE_INVALID);
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_EQ(raised, 0) << f.name << " p=" << nan_case.p << " level=" << nan_case.level << " k=" << a.k;
      }
    }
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
