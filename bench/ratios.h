// The figures a benchmark run ends with: each of our times as a ratio against the tool a
// sysop would otherwise use, timed side by side in the same run, and the growth of a time
// over list sizes next to n log n. Each time is the best of the repetitions, which is
// what a loaded machine disturbs least.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_ratios {

// Best wall-clock seconds per iteration of every benchmark, by its name as reported.
class Reporter : public benchmark::ConsoleReporter {
 public:
  Reporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const double seconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      const std::string name = BaseName(run.benchmark_name());
      auto it = best_.find(name);
      if (it == best_.end() || seconds < it->second) best_[name] = seconds;
    }
  }
  // 0 when the benchmark did not run (filtered out, or failed).
  double Seconds(const std::string& name) const {
    auto it = best_.find(name);
    return it == best_.end() ? 0 : it->second;
  }

 private:
  // "BM_X/4000/repeats:5/manual_time" -> "BM_X/4000": the options are not part of what
  // was measured.
  static std::string BaseName(std::string name) {
    for (const char* option : {"/repeats:", "/iterations:", "/manual_time", "/real_time"}) {
      const size_t at = name.find(option);
      if (at != std::string::npos) name.erase(at);
    }
    return name;
  }
  std::map<std::string, double> best_;
};

// The list sizes a growth is measured at, and their arguments for a benchmark.
inline const std::vector<int> kGrowthSizes = {1000, 4000, 16000, 32000};
inline void GrowthSizes(benchmark::internal::Benchmark* b) {
  for (int n : kGrowthSizes) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->Repetitions(3);
}

struct Ratio {
  const char* work;
  const char* ours;  // benchmark names
  const char* anchor;
  const char* anchor_text;
  double goal;  // the ratio not to exceed
};

// "19.6 ms", "3.1 us".
inline std::string Duration(double seconds) {
  char text[32];
  if (seconds >= 1e-3) {
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
  }
  return text;
}

inline void PrintRatios(const Reporter& reporter, const std::vector<Ratio>& ratios) {
  std::printf("\n%-46s %10s %10s  %-22s %7s %6s\n", "work", "ours", "anchor", "anchor is", "ratio",
              "goal");
  for (const Ratio& r : ratios) {
    const double ours = reporter.Seconds(r.ours), anchor = reporter.Seconds(r.anchor);
    if (ours == 0 || anchor == 0) continue;
    const double ratio = ours / anchor;
    std::printf("%-46s %10s %10s  %-22s %6.2fx %5.1fx  %s\n", r.work, Duration(ours).c_str(),
                Duration(anchor).c_str(), r.anchor_text, ratio, r.goal,
                ratio <= r.goal ? "met" : "MISSED");
  }
}

// The time at each size, and that time over n log n relative to the smallest size: a
// column that stays at or below about 1 grows no faster than n log n.
inline void PrintGrowth(const Reporter& reporter, const char* work, const std::string& name) {
  std::printf("\n%s\n%10s %12s %16s\n", work, "entries", "ms", "vs n log n");
  double base = 0;
  double worst = 0;
  for (int n : kGrowthSizes) {
    const double seconds = reporter.Seconds(name + "/" + std::to_string(n));
    if (seconds == 0) continue;
    const double per = seconds / (n * std::log2(static_cast<double>(n)));
    if (base == 0) base = per;
    worst = std::max(worst, per / base);
    std::printf("%10d %12.3f %16.2f\n", n, seconds * 1e3, per / base);
  }
  if (base != 0) {
    std::printf("growth %s n log n\n", worst <= 1.5 ? "within" : "ABOVE");
  }
}

// Runs the benchmarks of the command line with the reporter, then prints the figures.
template <typename Figures>
int Main(int argc, char** argv, Figures figures) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  figures(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench_ratios
