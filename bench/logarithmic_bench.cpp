// Nanoseconds per draw of the logarithmic sampler through each front door,
// against the raw engines and the floor: the sampler's operations written
// inline with c = log(1 - p) precomputed and the engine called directly.
// Prints a table of ratios measured in this one run; run it with
// repetitions and random interleaving (bench/run does) so that every ratio
// compares repetitions spread over the same stretch of time.
#include <benchmark/benchmark.h>

#include <pcg_random.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "qor/logarithmic_distribution.hpp"
#include "qor/rng_view.hpp"
#include "qor_randist.h"
#include "ratio_reporter.hpp"

namespace {

// Registration in main and the tables in print_ratios both walk this list, so a value added here
// is timed and printed. The values 0.3 and 0.9 are also matched by equality in print_ratios to
// choose their targets; change them in both places.
const double ps[] = {1e-6, 0.3, 0.9, 0.999999};
constexpr std::uint64_t seed = 20261222;

// %g keeps six significant digits: 0.999999 survives and 1e-6 becomes "1e-06", but 0.9999999 would
// become "1". Two p that agree in six digits would share a benchmark name, and so one entry in the
// map of times.
std::string p_name(double p) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", p);
  return text;
}

template <class Engine>
void c_function(benchmark::State& state, double p) {
  Engine engine(seed);
  const qor::rng_view view(engine);
  for (auto _ : state) {
    benchmark::DoNotOptimize(qor_ran_logarithmic(view.handle(), p));
  }
}

template <class Engine>
void distribution(benchmark::State& state, double p) {
  Engine engine(seed);
  // Built outside the loop, so the setup that depends on p is not in the time per draw.
  qor::logarithmic_distribution<> d(p);
  for (auto _ : state) {
    benchmark::DoNotOptimize(d(engine));
  }
}

// qor_ran_logarithmic_fill, a block of draws an iteration: log(1 - p) once a
// block, as the distribution object computes it once.
constexpr std::size_t fill_block = 256;

template <class Engine>
void c_fill(benchmark::State& state, double p) {
  Engine engine(seed);
  const qor::rng_view view(engine);
  unsigned out[fill_block];
  for (auto _ : state) {
    // The time reported is for 256 draws; print_ratios divides by fill_block before comparing it
    // with single draws.
    qor_ran_logarithmic_fill(view.handle(), p, fill_block, out);
    benchmark::DoNotOptimize(out);
  }
}

// The floor: nothing but the algorithm's operations and the engine.
template <class Engine>
void floor_inline(benchmark::State& state, double p) {
  Engine g(seed);
  const double c = std::log(1.0 - p);
  const auto uniform = [&g] {
    double x;
    do {
      // The top 53 bits of a 64-bit output times 2^-53 give a multiple of 2^-53 below 1, exactly.
      // Zero is drawn again, so v and u lie strictly inside (0, 1) and log(v) stays finite.
      x = static_cast<double>(static_cast<std::uint64_t>(g()) >> 11) * 0x1p-53;
    } while (x == 0.0);
    return x;
  };
  for (auto _ : state) {
    unsigned k = 1;
    const double v = uniform();
    // About 1 - p of the draws end here with k = 1 after one uniform: nearly all at p = 1e-6,
    // hardly any at 0.999999. The cost therefore depends strongly on p.
    if (!(v >= p)) {
      const double u = uniform();
      // q = 1 - (1 - p)^u. With p = 0.9 and u = 0.5, q = 0.684 and q * q = 0.468: v = 0.1 gives
      // 2.303 / 0.380 + 1 = 7.06, so k = 7; v = 0.5 gives 2; v = 0.7 leaves 1.
      const double q = 1.0 - std::exp(c * u);
      if (v <= q * q) {
        const double sum = std::log(v) / std::log(q) + 1.0;
        // Converting a double of 2^32 or more to a 32-bit unsigned is undefined, so such a sum
        // saturates at the largest value.
        k = sum < 4294967296.0 ? static_cast<unsigned>(sum) : 4294967295U;
      } else if (v <= q) {
        k = 2;
      }
    }
    benchmark::DoNotOptimize(k);
  }
}

template <class Engine>
void engine_alone(benchmark::State& state) {
  Engine g(seed);
  for (auto _ : state) {
    benchmark::DoNotOptimize(g());
  }
}

void pdf(benchmark::State& state, unsigned k, double p) {
  for (auto _ : state) {
    // Hiding k and p from the optimizer on each pass keeps the call from being folded to a
    // constant or moved out of the loop.
    benchmark::DoNotOptimize(k);
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(qor_ran_logarithmic_pdf(k, p));
  }
}

// A benchmark left out by a filter reads as NaN, and NaN <= target is false, so its row shows nan
// with MISS.
void print_ratios(const std::map<std::string, double>& ns) {
  const auto get = [&ns](const std::string& name) { return qor::bench::fastest(ns, name); };
  const auto verdict = [](double ratio, double target) { return ratio <= target ? "ok " : "MISS"; };
  std::printf("\nRatios of the fastest repetitions in this run (target in brackets)\n\n");
  std::printf("%-10s %-24s %-24s %-24s %-18s %-18s\n", "p", "dist/C, mt19937_64", "dist/floor, mt19937_64",
              "dist/floor, pcg64", "C/engine, mt64", "dist/engine, pcg64");
  for (const double p : ps) {
    const std::string s = "/p:" + p_name(p);
    const double dist_c = get("distribution/mt19937_64" + s) / get("c_function/mt19937_64" + s);
    const double floor_mt = get("distribution/mt19937_64" + s) / get("floor/mt19937_64" + s);
    const double floor_pcg = get("distribution/pcg64" + s) / get("floor/pcg64" + s);
    const double c_engine = get("c_function/mt19937_64" + s) / get("engine/mt19937_64");
    const double dist_engine = get("distribution/pcg64" + s) / get("engine/pcg64");
    char first[32] = "";
    if (p == 0.3 || p == 0.9) {
      const double target = p == 0.3 ? 0.75 : 0.85;
      std::snprintf(first, sizeof first, "%.3f [<=%.2f] %s", dist_c, target, verdict(dist_c, target));
    } else {
      std::snprintf(first, sizeof first, "%.3f", dist_c);
    }
    char second[32];
    std::snprintf(second, sizeof second, "%.3f [<=1.05] %s", floor_mt, verdict(floor_mt, 1.05));
    char third[32];
    std::snprintf(third, sizeof third, "%.3f [<=1.05] %s", floor_pcg, verdict(floor_pcg, 1.05));
    std::printf("%-10s %-24s %-24s %-24s %-18.2f %-18.2f\n", p_name(p).c_str(), first, second, third,
                c_engine, dist_engine);
  }
  std::printf("\n%-10s %-24s\n", "p", "C fill/dist, mt19937_64");
  for (const double p : ps) {
    const std::string s = "/p:" + p_name(p);
    // A block of 2560 ns against 10 ns a draw gives 2560 / 256 / 10 = 1.000.
    const double fill =
        get("c_fill/mt19937_64" + s) / static_cast<double>(fill_block) / get("distribution/mt19937_64" + s);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f [<=1.05] %s", fill, verdict(fill, 1.05));
    std::printf("%-10s %-24s\n", p_name(p).c_str(), text);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  for (const double p : ps) {
    // These names must match, character for character, the ones print_ratios looks up.
    const std::string s = "/p:" + p_name(p);
    benchmark::RegisterBenchmark(("c_function/mt19937_64" + s).c_str(), c_function<std::mt19937_64>, p);
    benchmark::RegisterBenchmark(("distribution/mt19937_64" + s).c_str(), distribution<std::mt19937_64>, p);
    benchmark::RegisterBenchmark(("floor/mt19937_64" + s).c_str(), floor_inline<std::mt19937_64>, p);
    benchmark::RegisterBenchmark(("c_fill/mt19937_64" + s).c_str(), c_fill<std::mt19937_64>, p);
    benchmark::RegisterBenchmark(("distribution/pcg64" + s).c_str(), distribution<pcg64>, p);
    benchmark::RegisterBenchmark(("floor/pcg64" + s).c_str(), floor_inline<pcg64>, p);
  }
  benchmark::RegisterBenchmark("engine/mt19937_64", engine_alone<std::mt19937_64>);
  benchmark::RegisterBenchmark("engine/pcg64", engine_alone<pcg64>);
  // These cases enter no ratio; their times appear only in the console's aggregates, which need
  // repetitions.
  const struct {
    unsigned k;
    double p;
  } pdf_cases[] = {{1, 0.3}, {10, 0.9}, {1000, 0.999999}, {3, 1e-9}};
  for (const auto& c : pdf_cases) {
    benchmark::RegisterBenchmark(("pdf/k:" + std::to_string(c.k) + "/p:" + p_name(c.p)).c_str(), pdf, c.k,
                                 c.p);
  }
  return qor::bench::run_benchmarks(argc, argv, print_ratios);
}
