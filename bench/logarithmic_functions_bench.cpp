// Time per call of the distribution's functions, as ratios to the
// probability function at the same k and p, measured in one run; and, at
// a fixed p, qor::logarithmic_evaluator over many k (k = 1.25^i rounded,
// 1 to 4 10^9, every route of the tails), against the probability function
// over the same k.  Per call: k = 1,
// 10^3, 10^6, 4 10^9 and p from 10^-10 to 1 - 10^-12.  Functions of p
// alone are compared with the probability function at k = 1000.  Quantiles
// are asked for a level inside the step at k (a tiny upper tail is 1e-300
// at least; a log level has no such floor), so that they land at k, and
// on it.  pdf_accurate, the probability
// function within 2 ulps, is held to twice the prescribed one's time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qor/logarithmic_distribution.hpp"
#include "qor_randist.h"
#include "ratio_reporter.hpp"

namespace {

const double ps[] = {1e-10, 0.3, 0.5, 0.9, 0.999999, 1.0 - 1e-12};
const unsigned ks[] = {1, 1000, 1000000, 4000000000U};

std::string point(unsigned k, double p) {
  char text[64];
  std::snprintf(text, sizeof text, "/k:%u/p:%.12g", k, p);
  return text;
}

using k_function = double (*)(unsigned, double);
using p_function = double (*)(double);

void of_k(benchmark::State& state, k_function f, unsigned k, double p) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(k, p));
  }
}

void of_level(benchmark::State& state, unsigned (*f)(double, double), double level, double p) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(level, p));
  }
}

void of_p(benchmark::State& state, p_function f, double p) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(p));
  }
}

struct named_k {
  const char* name;
  k_function f;
  double target;
};
const named_k k_functions[] = {{"cdf", qor_ran_logarithmic_cdf, 10},
                               {"sf", qor_ran_logarithmic_sf, 10},
                               {"logsf", qor_ran_logarithmic_logsf, 10},
                               {"logpdf", qor_ran_logarithmic_logpdf, 0},
                               {"pdf_accurate", qor_ran_logarithmic_pdf_accurate, 2}};
struct named_p {
  const char* name;
  p_function f;
  double target;
};
double fit_of_mean(double p) { return qor_ran_logarithmic_fit(p); }
const named_p p_functions[] = {{"mean", qor_ran_logarithmic_mean, 10},
                               {"variance", qor_ran_logarithmic_variance, 10},
                               {"skewness", qor_ran_logarithmic_skewness, 10},
                               {"kurtosis_excess", qor_ran_logarithmic_kurtosis_excess, 10},
                               {"entropy", qor_ran_logarithmic_entropy, 10},
                               {"fit", fit_of_mean, 20}};

// Levels inside the step at k (between the tails at k - 1 and k), where
// the answer is k: the common case.  A level on a step costs two more
// evaluations of the tail (the checks of the integers beside it).
double quantile_level(unsigned k, double p) {
  const double above = qor_ran_logarithmic_cdf(k, p);
  const double below = k > 1 ? qor_ran_logarithmic_cdf(k - 1, p) : 0.0;
  const double u = 0.5 * (above + below);
  return u < 1.0 ? u : 1.0 - 0x1p-53;
}
// Levels on the step at k: the tails at k themselves (1 - 2^-53 where the
// cdf is 1, 10^-300 where the sf is below it).
double quantile_level_on_step(unsigned k, double p) {
  const double u = qor_ran_logarithmic_cdf(k, p);
  return u < 1.0 ? u : 1.0 - 0x1p-53;
}
double upper_level_on_step(unsigned k, double p) {
  const double s = qor_ran_logarithmic_sf(k, p);
  return s > 1e-300 ? s : 1e-300;
}
double upper_level(unsigned k, double p) {
  const double s = std::sqrt(qor_ran_logarithmic_sf(k, p) * qor_ran_logarithmic_sf(k - 1, p));
  return s > 1e-300 ? s : 1e-300;
}

// The same for the quantiles of a log level: inside the step, the midpoint
// of the logarithms of the tails at k - 1 and k (logsf far below the
// doubles included; below logcdf(1) at k = 1); a log level of the cdf is
// -1e-300 at most, as the level of the sf is 1e-300 at least.
double log_level(unsigned k, double p) {
  const double above = qor_ran_logarithmic_logcdf(k, p);
  const double l = k > 1 ? 0.5 * (above + qor_ran_logarithmic_logcdf(k - 1, p)) : 2.0 * above;
  return l < -1e-300 ? l : -1e-300;
}
double log_level_on_step(unsigned k, double p) {
  const double l = qor_ran_logarithmic_logcdf(k, p);
  return l < -1e-300 ? l : -1e-300;
}
double upper_log_level(unsigned k, double p) {
  return 0.5 * (qor_ran_logarithmic_logsf(k, p) + qor_ran_logarithmic_logsf(k - 1, p));
}
double upper_log_level_on_step(unsigned k, double p) { return qor_ran_logarithmic_logsf(k, p); }

// The quantiles' rows, each held to 30 times the probability function.
const char* const quantile_names[] = {
    "quantile",        "quantile_sf",    "quantile_step",        "quantile_sf_step",
    "quantile_logcdf", "quantile_logsf", "quantile_logcdf_step", "quantile_logsf_step"};

// The larger of two ratios, a ratio of a benchmark that was not run (NaN:
// a --benchmark_filter left it out) passed over; NaN while none was run, so
// that a row of none says so.
double worse(double worst, double r) {
  if (std::isnan(r)) {
    return worst;
  }
  return std::isnan(worst) ? r : std::max(worst, r);
}

// The ratio of `name` at a point, or its worst over k at p.
double ratio(const std::map<std::string, double>& ns, const std::string& name, unsigned k, double p) {
  return qor::bench::fastest(ns, name + point(k, p)) / qor::bench::fastest(ns, "pdf" + point(k, p));
}
double worst_over_k(const std::map<std::string, double>& ns, const std::string& name, double p) {
  double worst = NAN;
  for (const unsigned k : ks) {
    worst = worse(worst, ratio(ns, name, k, p));
  }
  return worst;
}

// A row's target and whether its worst meets it, at the end of the row; a
// row with no target says so.
void print_verdict(double worst, double target) {
  if (std::isnan(worst)) {
    std::printf("  (not run)\n");
  } else if (target > 0) {
    std::printf("  [target <= %2.0f] %s\n", target, worst <= target ? "ok" : "MISS");
  } else {
    std::printf("  (no target)\n");
  }
}

// The per-call target of a function of k or a quantile, 0 where it has none.
double target_of(const std::string& name) {
  for (const auto& f : k_functions) {
    if (name == f.name) {
      return f.target;
    }
  }
  return 30;  // the quantiles
}

void print_matrix(const std::map<std::string, double>& ns) {
  std::printf(
      "\nRatio to the probability function, worst over k = 1, 1e3, 1e6, 4e9 (functions of p: at k = "
      "1000)\n\n");
  std::printf("%-20s", "function");
  for (const double p : ps) {
    std::printf(" %12.12g", p);
  }
  std::printf("  target\n");
  std::vector<std::string> names;
  for (const auto& f : k_functions) {
    names.emplace_back(f.name);
  }
  for (const char* name : quantile_names) {
    names.emplace_back(name);
  }
  for (const std::string& name : names) {
    std::printf("%-20s", name.c_str());
    double worst = NAN;
    for (const double p : ps) {
      const double r = worst_over_k(ns, name, p);
      worst = worse(worst, r);
      std::printf(" %12.1f", r);
    }
    print_verdict(worst, target_of(name));
  }
  for (const auto& f : p_functions) {
    std::printf("%-20s", f.name);
    double worst = NAN;
    for (const double p : ps) {
      const double r = ratio(ns, f.name, 1000, p);
      worst = worse(worst, r);
      std::printf(" %12.1f", r);
    }
    print_verdict(worst, f.target);
  }
}

void print_fixed_p(const std::map<std::string, double>& ns);

void print_subnormal_levels(const std::map<std::string, double>& ns);

void print_ratios(const std::map<std::string, double>& ns) {
  print_fixed_p(ns);
  print_subnormal_levels(ns);
  if (std::isnan(qor::bench::fastest(ns, "pdf" + point(1, ps[0])))) {
    return;
  }
  print_matrix(ns);
  std::printf("\nRatio to the probability function at the same point; worst over the points, with where\n\n");
  const auto report = [](const char* name, double worst, const std::string& where, double target) {
    if (where.empty()) {
      std::printf("%-20s (not run)\n", name);
      return;
    }
    std::printf("%-20s %8.1f  [target <= %2.0f] %s  at %s\n", name, worst, target,
                worst <= target ? "ok  " : "MISS", where.c_str());
  };
  for (const auto& f : k_functions) {
    double worst = 0;
    std::string where;
    for (const double p : ps) {
      for (const unsigned k : ks) {
        const double r =
            qor::bench::fastest(ns, f.name + point(k, p)) / qor::bench::fastest(ns, "pdf" + point(k, p));
        if (r > worst) {
          worst = r;
          where = point(k, p);
        }
      }
    }
    if (f.target > 0) {
      report(f.name, worst, where, f.target);
    } else {
      std::printf("%-20s %8.1f  (no target)        at %s\n", f.name, worst,
                  where.empty() ? "(not run)" : where.c_str());
    }
  }
  for (const char* name : quantile_names) {
    double worst = 0;
    std::string where;
    for (const double p : ps) {
      for (const unsigned k : ks) {
        const double r =
            qor::bench::fastest(ns, name + point(k, p)) / qor::bench::fastest(ns, "pdf" + point(k, p));
        if (r > worst) {
          worst = r;
          where = point(k, p);
        }
      }
    }
    report(name, worst, where, 30);
  }
  for (const auto& f : p_functions) {
    double worst = 0;
    std::string where;
    for (const double p : ps) {
      const double r =
          qor::bench::fastest(ns, f.name + point(1000, p)) / qor::bench::fastest(ns, "pdf" + point(1000, p));
      if (r > worst) {
        worst = r;
        where = point(1000, p);
      }
    }
    report(f.name, worst, where, f.target);
  }
  std::printf("\n");
}

// Many k at a fixed p: 1.25^i rounded, distinct, up to 4 10^9.
std::vector<unsigned> many_k() {
  std::vector<unsigned> k;
  for (double x = 1.0; x < 4.1e9; x *= 1.25) {
    const auto v = static_cast<unsigned>(std::llround(x));
    if (k.empty() || v != k.back()) {
      k.push_back(v);
    }
  }
  return k;
}

// One iteration evaluates f at every k (or level) of the set.
template <class F>
void over_many(benchmark::State& state, std::vector<double> arguments, F f) {
  for (auto _ : state) {
    for (const double x : arguments) {
      benchmark::DoNotOptimize(f(x));
    }
  }
}

const char* const fixed_names[] = {"cdf",
                                   "sf",
                                   "logsf",
                                   "logcdf",
                                   "logpdf",
                                   "pdf_accurate",
                                   "quantile",
                                   "quantile_sf",
                                   "quantile_step",
                                   "quantile_sf_step",
                                   "quantile_logcdf",
                                   "quantile_logsf",
                                   "quantile_logcdf_step",
                                   "quantile_logsf_step"};
// The evaluator's targets over many k: the tails 3 times the probability
// function, the quantiles 10, on a step 20; logcdf, logpdf and pdf_accurate
// none.
double fixed_target_of(const std::string& name) {
  if (name == "cdf" || name == "sf" || name == "logsf") {
    return 3;
  }
  if (name.rfind("quantile", 0) == 0) {
    return name.find("_step") != std::string::npos ? 20 : 10;
  }
  return 0;
}

std::string fixed(const std::string& name, double p) {
  char text[64];
  std::snprintf(text, sizeof text, "/p:%.12g", p);
  return "fixed_" + name + text;
}

void register_fixed_p() {
  const std::vector<unsigned> ks_many = many_k();
  for (const double p : ps) {
    std::vector<double> k_args;
    std::vector<double> inside;
    std::vector<double> inside_sf;
    std::vector<double> on;
    std::vector<double> on_sf;
    std::vector<double> inside_log;
    std::vector<double> inside_log_sf;
    std::vector<double> on_log;
    std::vector<double> on_log_sf;
    for (const unsigned k : ks_many) {
      k_args.push_back(k);
      inside.push_back(quantile_level(k, p));
      inside_sf.push_back(upper_level(k, p));
      const double c = qor_ran_logarithmic_cdf(k, p);
      on.push_back(c < 1.0 ? c : 1.0 - 0x1p-53);
      const double t = qor_ran_logarithmic_sf(k, p);
      on_sf.push_back(t > 1e-300 ? t : 1e-300);
      inside_log.push_back(log_level(k, p));
      inside_log_sf.push_back(upper_log_level(k, p));
      on_log.push_back(log_level_on_step(k, p));
      on_log_sf.push_back(upper_log_level_on_step(k, p));
    }
    const auto at = std::make_shared<const qor::logarithmic_evaluator<>>(p);
    const auto k_of = [](double x) { return static_cast<unsigned>(x); };
    benchmark::RegisterBenchmark(fixed("pdf", p).c_str(), over_many<std::function<double(double)>>, k_args,
                                 [p, k_of](double x) { return qor_ran_logarithmic_pdf(k_of(x), p); });
    const std::map<std::string, std::pair<std::vector<double>, std::function<double(double)>>> functions = {
        {"cdf", {k_args, [at, k_of](double x) { return at->cdf(k_of(x)); }}},
        {"sf", {k_args, [at, k_of](double x) { return at->sf(k_of(x)); }}},
        {"logsf", {k_args, [at, k_of](double x) { return at->logsf(k_of(x)); }}},
        {"logcdf", {k_args, [at, k_of](double x) { return at->logcdf(k_of(x)); }}},
        {"logpdf", {k_args, [at, k_of](double x) { return at->logpdf(k_of(x)); }}},
        {"pdf_accurate", {k_args, [at, k_of](double x) { return at->pdf(k_of(x)); }}},
        {"quantile", {inside, [at](double u) { return static_cast<double>(at->quantile(u)); }}},
        {"quantile_sf", {inside_sf, [at](double v) { return static_cast<double>(at->quantile_sf(v)); }}},
        {"quantile_step", {on, [at](double u) { return static_cast<double>(at->quantile(u)); }}},
        {"quantile_sf_step", {on_sf, [at](double v) { return static_cast<double>(at->quantile_sf(v)); }}},
        {"quantile_logcdf",
         {inside_log, [at](double l) { return static_cast<double>(at->quantile_logcdf(l)); }}},
        {"quantile_logsf",
         {inside_log_sf, [at](double l) { return static_cast<double>(at->quantile_logsf(l)); }}},
        {"quantile_logcdf_step",
         {on_log, [at](double l) { return static_cast<double>(at->quantile_logcdf(l)); }}},
        {"quantile_logsf_step",
         {on_log_sf, [at](double l) { return static_cast<double>(at->quantile_logsf(l)); }}},
    };
    for (const auto& [name, f] : functions) {
      benchmark::RegisterBenchmark(fixed(name, p).c_str(), over_many<std::function<double(double)>>, f.first,
                                   f.second);
    }
  }
}

void print_fixed_p(const std::map<std::string, double>& ns) {
  if (std::isnan(qor::bench::fastest(ns, fixed("pdf", ps[0])))) {
    return;
  }
  std::printf(
      "\nqor::logarithmic_evaluator at a fixed p over %zu k from 1 to 4e9: ratio to the probability\n"
      "function over the same k (quantiles: levels inside the step at each k, and on it)\n\n",
      many_k().size());
  std::printf("%-20s", "function");
  for (const double p : ps) {
    std::printf(" %12.12g", p);
  }
  std::printf("  target\n");
  for (const char* name : fixed_names) {
    std::printf("%-20s", name);
    double worst = NAN;
    for (const double p : ps) {
      const double r = qor::bench::fastest(ns, fixed(name, p)) / qor::bench::fastest(ns, fixed("pdf", p));
      worst = worse(worst, r);
      std::printf(" %12.2f", r);
    }
    print_verdict(worst, fixed_target_of(name));
  }
}

// Levels where the double tail is subnormal, or the level within ulps of 1:
// the sf rounds to a few bits there, over a run of k as long as 5 10^7 at
// p = 1 - 10^-12, and the quantile is placed at the threshold where the
// sf rounds to the level.  Per call, for the C functions (unsigned int k)
// and the C++ ones for 64-bit k, against the probability function at
// k = 1000 and the same p.
const double subnormal_ps[] = {1e-10, 0.3, 0.5, 0.9, 0.99, 0.999999, 1.0 - 1e-9, 1.0 - 1e-12, 1.0 - 0x1p-52};
const char* const subnormal_p_labels[] = {"1e-10",  "0.3",    "0.5",     "0.9",    "0.99",
                                          "1-1e-6", "1-1e-9", "1-1e-12", "1-2^-52"};
struct named_level {
  const char* name;
  double level;
};
const named_level subnormal_levels[] = {{"2^-1074", 0x1p-1074},
                                        {"3 2^-1074", 0x3p-1074},
                                        {"2^-1070", 0x1p-1070},
                                        {"6 2^-1058", 0x0.0000000006p-1022},
                                        {"2^-1022-", 0x0.fffffffffffffp-1022},
                                        {"2^-1022", 0x1p-1022}};
const char* const subnormal_names[] = {"quantile_sf", "quantile_logcdf", "quantile_sf_64",
                                       "quantile_logcdf_64"};

std::string subnormal_point(const char* name, const char* level, double p) {
  char text[96];
  std::snprintf(text, sizeof text, "subnormal/%s/%s/p:%.17g", name, level, p);
  return text;
}

unsigned quantile_logcdf_of_minus(double s, double p) { return qor_ran_logarithmic_quantile_logcdf(-s, p); }
template <bool Log>
void of_level_64(benchmark::State& state, double level, double p) {
  const qor::logarithmic_distribution<std::uint64_t> d(p);
  for (auto _ : state) {
    benchmark::DoNotOptimize(Log ? quantile_logcdf(d, -level) : quantile_sf(d, level));
  }
}
unsigned quantile_logsf_c(double log_s, double p) { return qor_ran_logarithmic_quantile_logsf(log_s, p); }
void of_log_level_64(benchmark::State& state, double log_s, double p) {
  const qor::logarithmic_distribution<std::uint64_t> d(p);
  for (auto _ : state) {
    benchmark::DoNotOptimize(quantile_logsf(d, log_s));
  }
}
void of_u_64(benchmark::State& state, double u, double p) {
  const qor::logarithmic_distribution<std::uint64_t> d(p);
  for (auto _ : state) {
    benchmark::DoNotOptimize(quantile(d, u));
  }
}

void register_subnormal_levels() {
  for (const double p : subnormal_ps) {
    benchmark::RegisterBenchmark(subnormal_point("pdf", "1000", p).c_str(), of_k, qor_ran_logarithmic_pdf,
                                 1000U, p);
    for (const named_level& l : subnormal_levels) {
      benchmark::RegisterBenchmark(subnormal_point("quantile_sf", l.name, p).c_str(), of_level,
                                   qor_ran_logarithmic_quantile_sf, l.level, p);
      benchmark::RegisterBenchmark(subnormal_point("quantile_logcdf", l.name, p).c_str(), of_level,
                                   quantile_logcdf_of_minus, l.level, p);
      benchmark::RegisterBenchmark(subnormal_point("quantile_sf_64", l.name, p).c_str(), of_level_64<false>,
                                   l.level, p);
      benchmark::RegisterBenchmark(subnormal_point("quantile_logcdf_64", l.name, p).c_str(),
                                   of_level_64<true>, l.level, p);
    }
    // log P(X > k) at the smallest subnormal and at -10: beyond k = 2^53 the
    // double logsf keeps one value over hundreds of k.
    for (const named_level& l : {named_level{"-744.44", std::log(0x1p-1074)}, named_level{"-10", -10.0}}) {
      benchmark::RegisterBenchmark(subnormal_point("quantile_logsf", l.name, p).c_str(), of_level,
                                   quantile_logsf_c, l.level, p);
      benchmark::RegisterBenchmark(subnormal_point("quantile_logsf_64", l.name, p).c_str(), of_log_level_64,
                                   l.level, p);
    }
    benchmark::RegisterBenchmark(subnormal_point("quantile", "1-2^-53", p).c_str(), of_level,
                                 qor_ran_logarithmic_quantile, 1.0 - 0x1p-53, p);
    benchmark::RegisterBenchmark(subnormal_point("quantile_64", "1-2^-53", p).c_str(), of_u_64, 1.0 - 0x1p-53,
                                 p);
  }
}

// The hardest calls found of each quantile, for unsigned int and 64-bit k
// (a search of 1.5 10^6 random levels and p a quantile, counting the
// evaluations of the tail, and the slowest points reported before):
// subnormal levels where p^k is a staircase beneath k = 2^53, log levels
// beyond 2^53, and u near 1 where the 64-bit cdf sums its head beyond
// k = 10^15 and wobbles by an ulp over tens of k.  A log level of the cdf
// is given as it is (negative).
struct hardest_call {
  const char* name;  // as in the subnormal rows
  double level;
  double p;
};
const hardest_call hardest_calls[] = {
    {"quantile_sf", 0x1p-1074, 0x1.f6b0e2f0e996dp-1},
    {"quantile_sf", 0x1p-1074, 0x1.036706370b825p-153},
    {"quantile_logcdf", -0x1p-1074, 0x1.f6b0e2f0e996dp-1},
    {"quantile_logcdf", -0x1p-1074, 0x1.036706370b825p-153},
    {"quantile_logsf", -0x1.e98ca892d99c7p+5, 0x1.ffff11273a79ap-1},
    {"quantile", 0x1.ffffffffffffdp-1, 0x1.fffffffffd759p-1},
    {"quantile", 0x1.f8de7a69e9369p-1, 0x1.fffffffe647e1p-1},
    {"quantile_sf_64", 0x1p-1074, 0x1.ffffffffffca3p-1},
    {"quantile_sf_64", 0x0.00000000116aap-1022, 0x1.ffffffffffaafp-1},
    {"quantile_sf_64", 0x1.2b23b11903e21p-7, 0x1.fffffffffffffp-1},
    {"quantile_logcdf_64", -0x3p-1074, 0x1.ffffffffffbf8p-1},
    {"quantile_logcdf_64", -0x1.289ffef2c47a8p-37, 0x1.fffffffffffffp-1},
    {"quantile_logsf_64", -0x1.403def8322874p+2, 0x1.fffffffffffffp-1},
    {"quantile_logsf_64", -0x1.2c5262ff555ffp+9, 0x1.fffffffffffffp-1},
    {"quantile_64", 0x1.fc24a44ece7cp-1, 0x1.fffffffffffffp-1},
    {"quantile_64", 0x1.fcab0421588d4p-1, 0x1.ffffffffffffdp-1},
};
std::string hardest_point(const hardest_call& h) {
  char text[128];
  std::snprintf(text, sizeof text, "hardest/%s/level:%a/p:%a", h.name, h.level, h.p);
  return text;
}
template <class F>
void of_call(benchmark::State& state, F f, double level, double p) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(level, p));
  }
}
void register_hardest_calls() {
  using d64 = qor::logarithmic_distribution<std::uint64_t>;
  for (const hardest_call& h : hardest_calls) {
    const std::string name = h.name;
    const std::string at = hardest_point(h);
    if (name == "quantile_sf") {
      benchmark::RegisterBenchmark(at.c_str(), of_level, qor_ran_logarithmic_quantile_sf, h.level, h.p);
    } else if (name == "quantile_logcdf") {
      benchmark::RegisterBenchmark(at.c_str(), of_level, qor_ran_logarithmic_quantile_logcdf, h.level, h.p);
    } else if (name == "quantile_logsf") {
      benchmark::RegisterBenchmark(at.c_str(), of_level, qor_ran_logarithmic_quantile_logsf, h.level, h.p);
    } else if (name == "quantile") {
      benchmark::RegisterBenchmark(at.c_str(), of_level, qor_ran_logarithmic_quantile, h.level, h.p);
    } else if (name == "quantile_sf_64") {
      benchmark::RegisterBenchmark(
          at.c_str(), of_call<std::uint64_t (*)(double, double)>,
          [](double l, double p) { return quantile_sf(d64(p), l); }, h.level, h.p);
    } else if (name == "quantile_logcdf_64") {
      benchmark::RegisterBenchmark(
          at.c_str(), of_call<std::uint64_t (*)(double, double)>,
          [](double l, double p) { return quantile_logcdf(d64(p), l); }, h.level, h.p);
    } else if (name == "quantile_logsf_64") {
      benchmark::RegisterBenchmark(
          at.c_str(), of_call<std::uint64_t (*)(double, double)>,
          [](double l, double p) { return quantile_logsf(d64(p), l); }, h.level, h.p);
    } else {
      benchmark::RegisterBenchmark(
          at.c_str(), of_call<std::uint64_t (*)(double, double)>,
          [](double u, double p) { return quantile(d64(p), u); }, h.level, h.p);
    }
  }
}

// Rows of the ratios to the probability function, and the worst call in
// nanoseconds against the 2 microseconds that every function stays under.
void print_subnormal_levels(const std::map<std::string, double>& ns) {
  if (std::isnan(qor::bench::fastest(ns, subnormal_point("pdf", "1000", subnormal_ps[0])))) {
    return;
  }
  std::printf(
      "\nSubnormal levels, log levels beyond k = 2^53 and u = 1 - 2^-53: ratio to the probability function "
      "at k = 1000\n\n");
  std::printf("%-30s", "function / level");
  for (const char* label : subnormal_p_labels) {
    std::printf(" %9s", label);
  }
  std::printf("\n");
  double worst_ns = 0;
  std::string where;
  const auto row = [&](const char* name, const char* level) {
    std::printf("%-30s", (std::string(name) + " " + level).c_str());
    for (const double p : subnormal_ps) {
      const double t = qor::bench::fastest(ns, subnormal_point(name, level, p));
      std::printf(" %9.1f", t / qor::bench::fastest(ns, subnormal_point("pdf", "1000", p)));
      if (t > worst_ns) {
        worst_ns = t;
        where = subnormal_point(name, level, p);
      }
    }
    std::printf("\n");
  };
  for (const char* name : subnormal_names) {
    for (const named_level& l : subnormal_levels) {
      row(name, l.name);
    }
  }
  for (const char* name : {"quantile_logsf", "quantile_logsf_64"}) {
    row(name, "-744.44");
    row(name, "-10");
  }
  row("quantile", "1-2^-53");
  row("quantile_64", "1-2^-53");
  std::printf("\nslowest call %.0f ns [target <= 2000] %s  at %s\n", worst_ns,
              worst_ns <= 2000 ? "ok  " : "MISS", where.c_str());
  // Each quantile's slowest call, over its subnormal rows, its hardest
  // calls and (the C functions) the per-call rows at k and p.
  std::printf("\nSlowest call of each quantile: subnormal rows, hardest calls found, per-call rows\n\n");
  const char* const quantiles[] = {"quantile",           "quantile_sf",      "quantile_logcdf",
                                   "quantile_logsf",     "quantile_64",      "quantile_sf_64",
                                   "quantile_logcdf_64", "quantile_logsf_64"};
  for (const char* name : quantiles) {
    double slowest = 0;
    std::string at;
    const auto see = [&](const std::string& point) {
      const double t = qor::bench::fastest(ns, point);
      if (t > slowest) {
        slowest = t;
        at = point;
      }
    };
    for (const double p : subnormal_ps) {
      for (const named_level& l : subnormal_levels) {
        see(subnormal_point(name, l.name, p));
      }
      for (const char* l : {"-744.44", "-10", "1-2^-53"}) {
        see(subnormal_point(name, l, p));
      }
    }
    for (const hardest_call& h : hardest_calls) {
      if (std::string(h.name) == name) {
        see(hardest_point(h));
      }
    }
    for (const double p : ps) {
      for (const unsigned k : ks) {
        see(name + point(k, p));
        see(std::string(name) + "_step" + point(k, p));
      }
    }
    std::printf("%-20s %6.0f ns [target <= 2000] %s  at %s\n", name, slowest,
                slowest <= 2000 ? "ok  " : "MISS", at.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_fixed_p();
  register_subnormal_levels();
  register_hardest_calls();
  for (const double p : ps) {
    for (const unsigned k : ks) {
      const std::string at = point(k, p);
      benchmark::RegisterBenchmark(("pdf" + at).c_str(), of_k, qor_ran_logarithmic_pdf, k, p);
      for (const auto& f : k_functions) {
        benchmark::RegisterBenchmark((f.name + at).c_str(), of_k, f.f, k, p);
      }
      benchmark::RegisterBenchmark(("quantile" + at).c_str(), of_level, qor_ran_logarithmic_quantile,
                                   quantile_level(k, p), p);
      benchmark::RegisterBenchmark(("quantile_sf" + at).c_str(), of_level, qor_ran_logarithmic_quantile_sf,
                                   upper_level(k, p), p);
      benchmark::RegisterBenchmark(("quantile_step" + at).c_str(), of_level, qor_ran_logarithmic_quantile,
                                   quantile_level_on_step(k, p), p);
      benchmark::RegisterBenchmark(("quantile_sf_step" + at).c_str(), of_level,
                                   qor_ran_logarithmic_quantile_sf, upper_level_on_step(k, p), p);
      benchmark::RegisterBenchmark(("quantile_logcdf" + at).c_str(), of_level,
                                   qor_ran_logarithmic_quantile_logcdf, log_level(k, p), p);
      benchmark::RegisterBenchmark(("quantile_logsf" + at).c_str(), of_level,
                                   qor_ran_logarithmic_quantile_logsf, upper_log_level(k, p), p);
      benchmark::RegisterBenchmark(("quantile_logcdf_step" + at).c_str(), of_level,
                                   qor_ran_logarithmic_quantile_logcdf, log_level_on_step(k, p), p);
      benchmark::RegisterBenchmark(("quantile_logsf_step" + at).c_str(), of_level,
                                   qor_ran_logarithmic_quantile_logsf, upper_log_level_on_step(k, p), p);
    }
    for (const auto& f : p_functions) {
      // The fit is timed at the mean of p, the others at p.
      const double argument = f.f == fit_of_mean ? qor_ran_logarithmic_mean(p) : p;
      benchmark::RegisterBenchmark((f.name + point(1000, p)).c_str(), of_p, f.f, argument);
    }
  }
  return qor::bench::run_benchmarks(argc, argv, print_ratios);
}
