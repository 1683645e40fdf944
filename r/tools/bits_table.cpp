// bits_table WORDS: the table of exact results that the R package's tests
// compare with, to the bit (tests/testthat/bits_table.csv), from the CMake
// build of the library: its C functions (built with the library's flags,
// -ffp-contract=off among them) wherever k fits in unsigned int, and the C++
// functions of 64-bit k beyond, compiled here with the same flags.  A build
// of the package whose compiler contracts a * b + c, or reorders the
// library's arithmetic, gives other bits and fails those tests.
//
// WORDS holds 32-bit outputs of R's generator, one a line (r/tools/words.R
// writes them: set.seed(20261225), then floor(2^32 u) of each unif_rand()),
// which the draws here consume as rlogarithmic does: each uniform double
// from two words, the first the high half.
//
// Each line is "function,prob,argument,value": prob, argument and value as
// C's %a prints them (R's sprintf("%a") prints the same), infinities as R
// prints them.  For draws the argument is the index of the draw, for fits
// the name of a sample that the tests build alike.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "goodness_of_fit.hpp"
#include "qor/logarithmic_distribution.hpp"
#include "qor/logarithmic_fit.hpp"
#include "qor_randist.h"
#include "qor_rng.h"

namespace {

using distribution = qor::logarithmic_distribution<std::uint64_t>;

std::string hex(double x) {
  if (std::isinf(x)) {
    return x < 0 ? "-Inf" : "Inf";
  }
  if (std::isnan(x)) {
    return "NaN";
  }
  char text[64];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

void row(const char* function, double p, const std::string& argument, double value) {
  std::printf("%s,%s,%s,%s\n", function, hex(p).c_str(), argument.c_str(), hex(value).c_str());
}

[[noreturn]] void fail(const char* what, double p, double x) {
  std::fprintf(stderr, "bits_table: %s differs between the C and C++ functions at p = %a, %a\n", what, p, x);
  std::exit(1);
}

// The functions of k and p: the C function where k fits in unsigned int,
// the 64-bit C++ function beyond.
struct function_of_k {
  const char* name;
  double (*c)(unsigned, double);
  double (*cpp)(const distribution&, std::uint64_t);
};
const function_of_k functions_of_k[] = {
    {"d", qor_ran_logarithmic_pdf_accurate, [](const distribution& d, std::uint64_t k) { return pdf(d, k); }},
    {"dlog", qor_ran_logarithmic_logpdf, [](const distribution& d, std::uint64_t k) { return logpdf(d, k); }},
    {"p", qor_ran_logarithmic_cdf, [](const distribution& d, std::uint64_t k) { return cdf(d, k); }},
    {"plog", qor_ran_logarithmic_logcdf, [](const distribution& d, std::uint64_t k) { return logcdf(d, k); }},
    {"q", qor_ran_logarithmic_sf, [](const distribution& d, std::uint64_t k) { return sf(d, k); }},
    {"qlog", qor_ran_logarithmic_logsf, [](const distribution& d, std::uint64_t k) { return logsf(d, k); }},
};

// The quantiles of both tails at their levels (of log levels far below the
// doubles too), by the 64-bit C++ function, and by the C function, which
// must agree with it where the answer is below its cap.
const std::vector<double> u_levels = {1e-300, 0.1, 0.5, 0.9, 0.99, 1.0 - 1e-10, 1.0 - 0x1p-53};
const std::vector<double> s_levels = {0.9, 0.5, 1e-3, 1e-10, 1e-100, 1e-300, 0x1p-1074};
const std::vector<double> log_levels = {-1e5, -2000.0, -745.0, -10.0, -1.0, -0.5, -1e-10, -0x1p-60};
struct quantile_function {
  const char* name;
  const std::vector<double>* levels;
  std::uint64_t (*cpp)(const distribution&, double);
  unsigned (*c)(double, double);
};
const quantile_function quantiles[] = {
    {"quantile", &u_levels, [](const distribution& d, double u) { return quantile(d, u); },
     qor_ran_logarithmic_quantile},
    {"quantile_sf", &s_levels, [](const distribution& d, double s) { return quantile_sf(d, s); },
     qor_ran_logarithmic_quantile_sf},
    {"quantile_logcdf", &log_levels, [](const distribution& d, double lu) { return quantile_logcdf(d, lu); },
     qor_ran_logarithmic_quantile_logcdf},
    {"quantile_logsf", &log_levels, [](const distribution& d, double ls) { return quantile_logsf(d, ls); },
     qor_ran_logarithmic_quantile_logsf},
};

// R's generator replayed from its words: a 32-bit engine for the C++
// distribution, and a qor_rng whose doubles are built from the same words
// for the C sampler.
struct replay {
  using result_type = std::uint32_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return UINT32_MAX; }
  const std::vector<std::uint32_t>* words;
  std::size_t next = 0;
  result_type operator()() {
    if (next == words->size()) {
      std::fprintf(stderr, "bits_table: more words needed than the file holds\n");
      std::exit(1);
    }
    return (*words)[next++];
  }
};

double replay_double(void* state) {
  auto& g = *static_cast<replay*>(state);
  const std::uint64_t high = g();
  const std::uint64_t low = g();
  return static_cast<double>(((high << 32) | low) >> 11) * 0x1p-53;
}

const qor_rng_type replay_type = {"replay", UINT32_MAX, 0, sizeof(replay), nullptr, nullptr, &replay_double};

// The samples of the fits, as the tests build them.
std::vector<std::pair<std::string, std::vector<std::pair<std::uint64_t, std::uint64_t>>>> samples() {
  using entries = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  std::vector<std::pair<std::string, entries>> s = {
      {"c(1969, 1001)", {{1969, 1}, {1001, 1}}},
      {"c(1, 2969)", {{1, 1}, {2969, 1}}},
      {"c(1e9, 3e9, 1, 2)", {{1000000000, 1}, {3000000000, 1}, {1, 1}, {2, 1}}},
      {"c(40, 42)", {{40, 1}, {42, 1}}},
      {"5", {{5, 1}}},
      {"2^31", {{2147483648U, 1}}},
      {"1e18", {{1000000000000000000U, 1}}},
      {"c(1, 1, 1)", {{1, 3}}},
      {"c(rep(1, 2^31 - 1), 2)", {{1, 2147483647U}, {2, 1}}},
      {"1:200", {}},
      {"1:12, 12:1", {}},
  };
  for (std::uint64_t k = 1; k <= 200; ++k) {
    s[9].second.emplace_back(k, 1);
  }
  for (std::uint64_t k = 1; k <= 12; ++k) {
    s[10].second.emplace_back(k, 13 - k);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bits_table WORDS\n");
    return 2;
  }
  std::vector<std::uint32_t> words;
  if (std::FILE* in = std::fopen(argv[1], "r")) {
    std::uint64_t w = 0;
    while (std::fscanf(in, "%" SCNu64, &w) == 1) {
      words.push_back(static_cast<std::uint32_t>(w));
    }
    std::fclose(in);
  } else {
    std::fprintf(stderr, "bits_table: cannot read %s\n", argv[1]);
    return 2;
  }
  std::printf("function,prob,argument,value\n");

  // p on both sides of the routes' boundaries (1/16, 1/2, near 0 and 1).
  const double ps[] = {0x1p-1074,     1e-300, 1e-10, 0.0078125, 0.0625 - 0x1p-57, 0.0625,      0.3,
                       0.5 - 0x1p-54, 0.5,    0.9,   0.99,      0.999999,         1.0 - 1e-12, 1.0 - 0x1p-53};
  // k on both sides of the tails' boundaries (15/16, y = 1 and 2 near p = 1,
  // 2^32, 2^53).
  const double ks[] = {1,    2,      3,   15,           16,     17,     50,     100,
                       1000, 100000, 1e6, 4294967295.0, 0x1p32, 0x1p40, 0x1p53, 0x1p62};
  // Points where a build that contracts a * b + c gives other bits (GCC
  // with -march=haswell -ffp-contract=fast, compared with this build over
  // 200 000 random points: about one point in 5000 moves by an ulp, in the
  // tails and the entropy), so that such a build fails the tests.
  const std::pair<double, double> contracted[] = {
      {0x1.1cb8536cp-1, 0x1p+4},      {0x1.e91abccep-1, 0x1.adep+11}, {0x1.a9f3c124p-1, 0x1.a8p+5},
      {0x1.bce41da2p-1, 0x1.d2p+7},   {0x1.dd078f88p-1, 0x1.8d8p+9},  {0x1.fffffdc35d612p-1, 0x1p+4},
      {0x1.fffeff596f0cap-1, 0x1p+4}, {0x1.a36fce26p-1, 0x1.9p+4}};
  for (const auto& [p, kd] : contracted) {
    const auto k = static_cast<unsigned>(kd);
    row("p", p, hex(kd), qor_ran_logarithmic_cdf(k, p));
    row("plog", p, hex(kd), qor_ran_logarithmic_logcdf(k, p));
    row("q", p, hex(kd), qor_ran_logarithmic_sf(k, p));
    row("qlog", p, hex(kd), qor_ran_logarithmic_logsf(k, p));
  }
  for (const double p : {0x1.48fb105ap-1, 0x1.49a672dap-1, 0x1.571cd3eap-1}) {
    row("entropy", p, "0", qor_ran_logarithmic_entropy(p));
  }

  for (const double p : ps) {
    const distribution d(p);
    for (const double kd : ks) {
      const auto k = static_cast<std::uint64_t>(kd);
      const std::string arg = hex(kd);
      for (const auto& f : functions_of_k) {
        row(f.name, p, arg, k <= UINT32_MAX ? f.c(static_cast<unsigned>(k), p) : f.cpp(d, k));
      }
    }
    for (const auto& f : quantiles) {
      for (const double level : *f.levels) {
        const std::uint64_t k = f.cpp(d, level);
        if (k < UINT32_MAX && f.c(level, p) != k) {
          fail(f.name, p, level);
        }
        row(f.name, p, hex(level), static_cast<double>(k));
      }
    }
    row("mean", p, "0", qor_ran_logarithmic_mean(p));
    row("variance", p, "0", qor_ran_logarithmic_variance(p));
    row("skewness", p, "0", qor_ran_logarithmic_skewness(p));
    row("kurtosis", p, "0", qor_ran_logarithmic_kurtosis_excess(p));
    row("entropy", p, "0", qor_ran_logarithmic_entropy(p));
  }

  // Draws from the start of the words at each p, as
  // set.seed(20261225); rlogarithmic(100, p) makes them; the C sampler's
  // where it does not saturate.
  const double draw_ps[] = {0.1, 0.5, 0.9, 0.99, 0.999999, 1.0 - 1e-12, 1.0 - 0x1p-52};
  for (const double p : draw_ps) {
    replay g{&words};
    replay c{&words};
    const qor_rng handle{&replay_type, &c};
    distribution d(p);
    for (int i = 0; i < 100; ++i) {
      const std::uint64_t k = d(g);
      const unsigned kc = qor_ran_logarithmic(&handle, p);
      if (k < UINT32_MAX && kc != k) {
        fail("draw", p, i);
      }
      row("r", p, std::to_string(i), static_cast<double>(k));
    }
  }

  // Fits: the estimate, its standard error, the log-likelihood, Fisher's
  // alpha with its standard error, the 95% likelihood-ratio intervals and
  // the chi-square test on the command line's bins.
  for (const auto& [name, entries] : samples()) {
    qor::logarithmic_sums sums;
    qor::tools::value_histogram histogram;
    for (const auto& [value, times] : entries) {
      sums.add(value, times);
      histogram.add(value, times);
    }
    const auto f = sums.fit();
    if (!f) {
      std::fprintf(stderr, "bits_table: no fit of %s\n", name.c_str());
      return 1;
    }
    const auto ci = f->interval(0.95);
    const std::string label = "\"" + name + "\"";
    const std::pair<const char*, double> fields[] = {
        {"fit_prob", f->p},
        {"fit_one_minus_prob", f->one_minus_p},
        {"fit_se", f->standard_error},
        {"fit_loglik", f->log_likelihood},
        {"fit_alpha", f->fisher_alpha},
        {"fit_alpha_se", f->fisher_alpha_standard_error},
        {"fit_prob_lower", ci.p_lower},
        {"fit_prob_upper", ci.p_upper},
        {"fit_alpha_lower", ci.alpha_lower},
        {"fit_alpha_upper", ci.alpha_upper},
    };
    for (const auto& [field, value] : fields) {
      row(field, 0.0, label, value);
    }
    if (f->p > 0.0 && f->p < 1.0) {
      auto bins = qor::tools::logarithmic_bins::by_quantiles(f->p, f->count, 5.0, 30,
                                                             &qor::tools::value_histogram::last_of_bucket);
      bins.set_fitted_parameters(1);
      histogram.for_each([&bins](std::uint64_t k, std::uint64_t count) { bins.add(k, count); });
      if (bins.degrees_of_freedom() > 0) {
        row("fit_chisq", 0.0, label, bins.chi_square());
        row("fit_chisq_df", 0.0, label, bins.degrees_of_freedom());
        row("fit_chisq_p", 0.0, label, bins.p_value());
      }
    }
  }
  return 0;
}
