// A console reporter for runs with repetitions that keeps the fastest
// repetition of each benchmark, so that ratios can be formed in one run.
#ifndef QOR_BENCH_RATIO_REPORTER_HPP
#define QOR_BENCH_RATIO_REPORTER_HPP

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace qor::bench {

// Keeps the fastest repetition of each benchmark, the estimate least
// disturbed by other work on a shared machine, and prints only the
// aggregates of the repetitions.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> aggregates;
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate) {
        aggregates.push_back(run);
        continue;
      }
      const std::string name = run.run_name.str();
      const double ns = run.GetAdjustedRealTime();
      const auto it = fastest_ns.find(name);
      if (it == fastest_ns.end() || ns < it->second) {
        fastest_ns[name] = ns;
      }
    }
    if (!aggregates.empty()) {
      ConsoleReporter::ReportRuns(aggregates);
    }
  }
  std::map<std::string, double> fastest_ns;
};

// The fastest time of a benchmark by name, NaN when it did not run.
inline double fastest(const std::map<std::string, double>& ns, const std::string& name) {
  const auto it = ns.find(name);
  return it == ns.end() ? std::nan("") : it->second;
}

// Runs the registered benchmarks with the command line's options, keeping
// the fastest repetitions, and hands them to print_ratios.  Returns main's
// status.
template <class PrintRatios>
int run_benchmarks(int argc, char** argv, PrintRatios print_ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratios(reporter.fastest_ns);
  benchmark::Shutdown();
  return 0;
}

}  // namespace qor::bench

#endif  // QOR_BENCH_RATIO_REPORTER_HPP
