// What a benchmark's timed parts share: the clock, the processor and memory they run with, the
// caches emptied before each part (TimedPart, with the page faults taken in it), and the process's
// peak memory. Rounds.h pairs the parts with their references and prints the figures.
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

// The process's peak resident memory in MiB.
inline double peakMemoryMiB() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

inline void printPeakMemory(const char* program) {
  std::printf("\n%s: peak memory %.1f MiB\n", program, peakMemoryMiB());
}
