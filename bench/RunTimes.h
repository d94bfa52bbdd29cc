// A console reporter that also keeps each benchmark's mean real time, so that a benchmark program
// can print its figure beside the reference it was measured against in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RunTimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      const std::string name = r.benchmark_name();
      nanoseconds_[name.substr(0, name.find('/'))] =
          r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Mean real time of the benchmark function of that name in nanoseconds; 0 when it did not run.
  double nanoseconds(const std::string& function) const {
    auto it = nanoseconds_.find(function);
    return it == nanoseconds_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> nanoseconds_;
};
