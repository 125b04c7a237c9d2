#pragma once
// What every benchmark prints last: the ratio A/B as the median of the
// per-round ratios (A and B alternate in one run) with their min and max, and
// one machine-readable line that scripts/bench.sh gathers into its table:
//   RESULT|path|A ms|B ms|ratio|min|max|goal
#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

struct Ratio {
  double median = 0, min = 0, max = 0;
};

inline double MedianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// a[i] and b[i] were measured in the same round.
inline Ratio PerRound(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> r;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) r.push_back(b[i] > 0 ? a[i] / b[i] : 0);
  Ratio out;
  if (r.empty()) return out;
  out.median = MedianOf(r);
  out.min = *std::min_element(r.begin(), r.end());
  out.max = *std::max_element(r.begin(), r.end());
  return out;
}

inline void PrintResult(const char* path, double aMs, double bMs, const Ratio& ratio, double goal) {
  std::printf("ratio %.2f (min %.2f, max %.2f; goal <= %.2f): %s\n", ratio.median, ratio.min, ratio.max, goal,
              ratio.median <= goal ? "met" : "MISSED");
  std::printf("RESULT|%s|%.1f|%.1f|%.2f|%.2f|%.2f|%.2f\n", path, aMs, bMs, ratio.median, ratio.min, ratio.max, goal);
  std::fflush(stdout);
}

}  // namespace bench
