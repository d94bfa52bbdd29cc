// Figures of a benchmark run at three sizes a decade apart: our time per item beside a reference
// measured in the same run, the growth of our time per item from the smallest size to the largest,
// and the process's peak memory.
//
// A benchmark function registers one run per size (->Arg(n)) with manual time; the reporter keeps
// each run's mean time under its full name ("BM_Name/n"), and printScaling prints the table.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

class ScalingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const double seconds =
          r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      seconds_[r.run_name.function_name] = seconds;
      if (!r.run_name.args.empty())
        seconds_[r.run_name.function_name + "/" + r.run_name.args] = seconds;
      const auto faults = r.counters.find("faults");
      if (faults != r.counters.end() && !r.run_name.args.empty())
        faults_[r.run_name.function_name + "/" + r.run_name.args] = faults->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Mean seconds per iteration of the last run of the function; 0 when it did not run.
  double seconds(const std::string& function) const {
    auto it = seconds_.find(function);
    return it == seconds_.end() ? 0.0 : it->second;
  }

  // Page faults of the run "function/size" (see runWarmMedian); -1 when it counted none.
  double faults(const std::string& function, long size) const {
    auto it = faults_.find(function + "/" + std::to_string(size));
    return it == faults_.end() ? -1.0 : it->second;
  }

  // Mean seconds of the run "function/size"; 0 when it did not run.
  double seconds(const std::string& function, long size) const {
    auto it = seconds_.find(function + "/" + std::to_string(size));
    return it == seconds_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;
  std::map<std::string, double> faults_;
};

// Seconds since a start.
inline double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Keeps freed memory in the process, so that a run measured after a warm-up run pays for the work
// and not for the system handing out fresh pages (which on a loaded machine costs more than the
// work at the largest sizes). Call once before the benchmarks run.
inline void keepFreedMemory() {
  ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// Keeps the process on the processor it runs on now, for benchmarks of one thread. The processors
// of a virtual machine share their cores with other work and run at different speeds: a figure and
// its reference measured on two of them would compare the processors, not the code.
inline void stayOnThisProcessor() {
  const int cpu = ::sched_getcpu();
  if (cpu < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  ::sched_setaffinity(0, sizeof set, &set);
}

// Runs the body (which returns the seconds it measured) once to warm up, then again for the
// figure; ours and the reference alike.
template <typename Body>
void runWarm(benchmark::State& state, Body body) {
  for (auto _ : state) {
    body();
    state.SetIterationTime(body());
  }
}

// Writes and reads a buffer larger than the processor's caches, so that the timed part that
// follows finds none of its data in them whatever its size: the smallest size, whose data would
// otherwise stay in the caches from its setup, pays the same trips to memory as the largest.
inline void evictCaches() {
  static std::vector<char> buffer(64u << 20);
  unsigned sum = 0;
  for (size_t i = 0; i < buffer.size(); i += 64) {
    buffer[i] = static_cast<char>(buffer[i] + 1);
    sum += static_cast<unsigned char>(buffer[i]);
  }
  benchmark::DoNotOptimize(sum);
}

// The page faults the process has taken so far.
inline long pageFaults() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// The measured part of one run: started after the caches are emptied; stop() returns its seconds
// and keeps the page faults taken in it.
class TimedPart {
 public:
  TimedPart() {
    evictCaches();
    faults_ = pageFaults();
    start_ = std::chrono::steady_clock::now();
  }
  double stop() {
    const double seconds = secondsSince(start_);
    lastFaults() = pageFaults() - faults_;
    return seconds;
  }
  static long& lastFaults() {
    static long faults = 0;
    return faults;
  }

 private:
  long faults_ = 0;
  std::chrono::steady_clock::time_point start_;
};

// Runs the body (which times its measured part with a TimedPart and returns its seconds) once
// untimed, then `runs` times, and reports the median run's seconds and its page faults (counter
// "faults"); ours and the reference alike.
template <typename Body>
void runWarmMedian(benchmark::State& state, int runs, Body body) {
  for (auto _ : state) {
    body();
    std::vector<std::pair<double, long>> timed;
    for (int i = 0; i < runs; ++i) {
      const double seconds = body();
      timed.emplace_back(seconds, TimedPart::lastFaults());
    }
    std::sort(timed.begin(), timed.end());
    const auto& median = timed[timed.size() / 2];
    state.SetIterationTime(median.first);
    state.counters["faults"] = static_cast<double>(median.second);
  }
}

// The process's peak resident memory in MiB.
inline double peakMemoryMiB() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The process's resident memory now, in bytes.
inline long long residentBytes() {
  long long pages = 0, resident = 0;
  std::ifstream statm("/proc/self/statm");
  if (!(statm >> pages >> resident)) resident = 0;
  return resident * 4096;
}

// Prints one path: per size our time per item, the reference's, their ratio (reference / ours:
// above 1 we are faster), and the line "per-item growth xN from smallest to largest" with the
// reference's own growth beside it.
inline void printScaling(const ScalingReporter& reporter, const char* title, const char* item,
                         const std::string& ours, const std::string& reference,
                         const char* referenceTitle, const std::vector<long>& sizes) {
  std::printf("\n%s (reference: %s)\n", title, referenceTitle);
  double first = 0, last = 0, refFirst = 0, refLast = 0;
  for (long n : sizes) {
    const double our = reporter.seconds(ours, n) / static_cast<double>(n) * 1e6;
    const double ref = reporter.seconds(reference, n) / static_cast<double>(n) * 1e6;
    if (our <= 0) continue;
    if (first == 0) first = our;
    last = our;
    if (ref > 0) {
      if (refFirst == 0) refFirst = ref;
      refLast = ref;
    }
    std::printf("  %8ld %-10s ours %10.3f us/%s   reference %10.3f us/%s   ratio %.2f", n, item,
                our, item, ref, item, our > 0 && ref > 0 ? ref / our : 0.0);
    const double ourFaults = reporter.faults(ours, n);
    const double refFaults = reporter.faults(reference, n);
    if (ourFaults >= 0 && refFaults >= 0) {
      std::printf("   page faults/%s ours %.3f, reference %.3f", item,
                  ourFaults / static_cast<double>(n), refFaults / static_cast<double>(n));
    }
    std::printf("\n");
  }
  if (first > 0) {
    std::printf("  per-item growth x%.2f from smallest to largest", last / first);
    // The reference's own growth over the same sizes, in the same run: what the machine's caches
    // and memory add to any code touching that much data.
    if (refFirst > 0) std::printf(" (reference x%.2f)", refLast / refFirst);
    std::printf("\n");
  }
}

inline void printPeakMemory(const char* program) {
  std::printf("\n%s: peak memory %.1f MiB\n", program, peakMemoryMiB());
}
