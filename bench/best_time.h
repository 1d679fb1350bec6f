// The timing the benchmarks share: the best wall time of a few runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

namespace bench {

// Best wall time of `runs` runs, in milliseconds; negative when a run failed.
inline double BestMs(int runs, const std::function<bool()>& run) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!run()) return -1;
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace bench
