#pragma once
// The console table of Google Benchmark, keeping each run's real time per
// iteration so a benchmark can print ours / tool ratios after it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_support {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (!run.error_occurred) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void print_ratio(const std::string& ours, const std::string& tool, const char* target) const {
    const auto a = find(ours), b = find(tool);
    if (a <= 0 || b <= 0) {
      std::printf("%s / %s: not measured\n", ours.c_str(), tool.c_str());
      return;
    }
    std::printf("%s / %s = %.2fx (target %s)\n", ours.c_str(), tool.c_str(), a / b, target);
  }
  // The real time per iteration of the first run named `prefix`…, in the
  // benchmark's unit; negative when it did not run.
  double find(const std::string& prefix) const {
    for (const auto& [name, t] : seconds_)
      if (name.rfind(prefix, 0) == 0) return t;
    return -1;
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace bench_support
