#pragma once

// Console output of Google Benchmark, followed by ratios of benchmarks measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace mzws::bench {

// One ratio to print: time of `slower` over time of `faster`, with the goal it is held to.
struct Ratio {
  std::string label;
  std::string numerator;    // benchmark name whose time is divided
  std::string denominator;  // benchmark name it is divided by
  double goal = 0;
  bool atMost = true;   // the ratio must stay at or below the goal (else at or above)
  bool cpuTime = true;  // compare CPU time (one thread, steadier on a busy machine) or real time
};

// Prints the usual console report and remembers each benchmark's least times per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      // With --benchmark_repetitions the fastest repetition stands: noise only adds time.
      const auto n = static_cast<double>(r.iterations);
      // Keyed by function and arguments, without the run options ("iterations:3", "real_time").
      std::string name = r.run_name.function_name;
      if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
      keepLeast(real_, name, r.real_accumulated_time / n);
      keepLeast(cpu_, name, r.cpu_accumulated_time / n);
    }
  }

  // Prints each ratio whose two benchmarks ran, and whether it meets its goal.
  void printRatios(const std::vector<Ratio>& ratios) const {
    std::printf("\n%-44s %10s %12s\n", "ratio", "measured", "goal");
    for (const Ratio& q : ratios) {
      const auto& seconds = q.cpuTime ? cpu_ : real_;
      auto a = seconds.find(q.numerator), b = seconds.find(q.denominator);
      if (a == seconds.end() || b == seconds.end() || b->second <= 0) continue;
      const double v = a->second / b->second;
      const bool met = q.atMost ? v <= q.goal : v >= q.goal;
      std::printf("%-44s %10.2f %4s %7.2f  %s\n", q.label.c_str(), v,
                  q.atMost ? "<=" : ">=", q.goal, met ? "met" : "MISSED");
    }
    std::fflush(stdout);
  }

 private:
  static void keepLeast(std::map<std::string, double>& m, const std::string& name, double v) {
    auto [it, fresh] = m.emplace(name, v);
    if (!fresh && v < it->second) it->second = v;
  }

  std::map<std::string, double> real_, cpu_;
};

// Runs the registered benchmarks with the reporter, then prints the ratios.
inline int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios(ratios);
  benchmark::Shutdown();
  return 0;
}

}  // namespace mzws::bench
