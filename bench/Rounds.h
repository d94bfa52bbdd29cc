// Paired figures measured in rounds: ours and the references it is compared with run back to back
// in every round, the first of a round moving one place on each time, after one untimed round. A
// figure is the median of its rounds; a ratio is the median of the ratios taken within each round
// (both sides of it measured seconds apart), printed with the lowest and highest of those ratios
// and their spread (highest over lowest). A machine whose speed drifts during a run then weighs on
// both sides of every ratio alike, and the spread shows how far one round can be trusted.
//
//   Rounds rounds(kRounds);
//   rounds.add("ours", [&] { TimedPart timed; work(); return timed.stop(); });
//   rounds.add("reference", [&] { TimedPart timed; referenceWork(); return timed.stop(); });
//   if (!rounds.run()) report(rounds.error());
//   bySize[n] = rounds.results();
//   ...
//   printPaired("the work", "item", bySize, "ours", "reference", "the reference work");
//
// A side's body returns the seconds of one run, kept under the side's name (a body that repeats its
// work returns the seconds of one repetition), or a negative number when the run failed or its
// result was wrong. A body taking RoundValues& may keep more figures of its run there (a part of
// it, processor time, peak memory). A body that timed its work with a TimedPart has that part's
// page faults kept too, under its name and " faults" (unless it kept that figure itself).
#pragma once

#include "Scaling.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// The median of the values (the upper middle one of an even count); 0 for none.
inline double medianOf(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A figure over the timed rounds: its median, lowest and highest.
struct Spread {
  double median = 0, lowest = 0, highest = 0;
  // The highest over the lowest; 0 when there is none.
  double spread() const { return lowest > 0 ? highest / lowest : 0.0; }
};

inline Spread spreadOf(const std::vector<double>& values) {
  if (values.empty()) return {};
  const auto [least, most] = std::minmax_element(values.begin(), values.end());
  return {medianOf(values), *least, *most};
}

// The figures of one round, by name.
using RoundValues = std::map<std::string, double>;

// The timed rounds of one measurement.
class RoundResults {
 public:
  void addRound(RoundValues values) { rounds_.push_back(std::move(values)); }
  int rounds() const { return static_cast<int>(rounds_.size()); }
  bool has(const std::string& name) const {
    return !rounds_.empty() && rounds_.front().count(name) != 0;
  }
  // The figure's value in each round that has it.
  std::vector<double> values(const std::string& name) const {
    std::vector<double> out;
    for (const RoundValues& round : rounds_) {
      const auto found = round.find(name);
      if (found != round.end()) out.push_back(found->second);
    }
    return out;
  }
  Spread figure(const std::string& name) const { return spreadOf(values(name)); }
  // numerator / denominator within each round that has both, over the rounds.
  Spread ratio(const std::string& numerator, const std::string& denominator) const {
    std::vector<double> ratios;
    for (const RoundValues& round : rounds_) {
      const auto top = round.find(numerator);
      const auto bottom = round.find(denominator);
      if (top != round.end() && bottom != round.end() && bottom->second > 0)
        ratios.push_back(top->second / bottom->second);
    }
    return spreadOf(ratios);
  }

 private:
  std::vector<RoundValues> rounds_;
};

class Rounds {
 public:
  // Without warmUp the rounds start timed at once: for whole programs at a size after the first of
  // their table, whose code and files the earlier sizes' rounds have already brought in.
  explicit Rounds(int rounds, bool warmUp = true) : rounds_(rounds), warmUp_(warmUp) {}

  // A side of every round (see the file's comment for its body).
  template <typename Body>
  Rounds& add(std::string name, Body body) {
    if constexpr (std::is_invocable_v<Body, RoundValues&>) {
      sides_.push_back({std::move(name), std::function<double(RoundValues&)>(std::move(body))});
    } else {
      sides_.push_back({std::move(name), [body = std::move(body)](RoundValues&) mutable {
                          return static_cast<double>(body());
                        }});
    }
    return *this;
  }

  // One untimed round (unless left out), then the timed ones. False, with error(), when a run
  // failed; the rounds before it are kept.
  bool run() {
    const size_t count = sides_.size();
    for (int round = warmUp_ ? -1 : 0; round < rounds_; ++round) {
      RoundValues values;
      for (size_t step = 0; step < count; ++step) {
        const Side& side = sides_[(step + static_cast<size_t>(round + 1)) % count];
        TimedPart::lastFaults() = -1;
        const double seconds = side.body(values);
        if (seconds < 0) {
          error_ = side.name + " failed or gave a wrong result";
          return false;
        }
        values[side.name] = seconds;
        if (TimedPart::lastFaults() >= 0 && values.count(side.name + " faults") == 0)
          values[side.name + " faults"] = static_cast<double>(TimedPart::lastFaults());
      }
      if (round >= 0) results_.addRound(std::move(values));
    }
    return true;
  }

  const std::string& error() const { return error_; }
  const RoundResults& results() const { return results_; }

 private:
  struct Side {
    std::string name;
    std::function<double(RoundValues&)> body;
  };
  int rounds_;
  bool warmUp_;
  std::vector<Side> sides_;
  RoundResults results_;
  std::string error_;
};

// The results of one measurement at each size (the number of items).
using SizedResults = std::map<long, RoundResults>;

// Runs the rounds and keeps their results at the size; false, with the error printed after the
// program's name and what was measured, when a run failed.
inline bool runAtSize(const char* program, const char* what, long size, Rounds& rounds,
                      SizedResults& results) {
  if (!rounds.run()) {
    std::fprintf(stderr, "%s: %s: %s at %ld\n", program, what, rounds.error().c_str(), size);
    return false;
  }
  results[size] = rounds.results();
  return true;
}

// Runs the work `repeats` times from emptied caches (a TimedPart): the seconds of one, negative
// when a run returned false.
template <typename Work>
double timedRepeats(long repeats, Work work) {
  bool done = true;
  TimedPart timed;
  for (long i = 0; i < repeats; ++i) done = work() && done;
  const double seconds = timed.stop() / static_cast<double>(repeats);
  return done ? seconds : -1.0;
}

// Prints how the figures below were measured.
inline void printRoundsNote(const char* what, int rounds) {
  std::printf(
      "%s: ours and its references in %d rounds after an untimed one, the first of a round "
      "moving one place on each time; times are medians of the rounds; ratio = reference time / "
      "our time within each round (above 1 we are faster), median of the rounds with the lowest "
      "and highest, spread = highest / lowest\n",
      what, rounds);
}

// Prints one ratio: its median, lowest and highest, and their spread.
inline void printRatio(const Spread& ratio) {
  std::printf("ratio %6.3g (%.3g-%.3g, spread x%.2f)", ratio.median, ratio.lowest, ratio.highest,
              ratio.spread());
}

// One paired table: per size our time per item beside the reference's (medians of the rounds),
// the median of the per-round ratios reference / ours with its lowest, highest and spread, the page
// faults per item where both sides counted them, and the line "per-item growth xN from smallest to
// largest" with the reference's own growth beside it.
inline void printPaired(const char* title, const char* item, const SizedResults& bySize,
                        const std::string& ours, const std::string& reference,
                        const char* referenceTitle) {
  std::printf("\n%s (reference: %s)\n", title, referenceTitle);
  // Times per item in nanoseconds where ours stay under a microsecond, else in microseconds.
  double most = 0;
  for (const auto& [n, results] : bySize)
    most = std::max(most, results.figure(ours).median / static_cast<double>(n));
  const bool nano = most < 1e-6;
  const double scale = nano ? 1e9 : 1e6;
  const char* unit = nano ? "ns" : "us";
  double first = 0, last = 0, refFirst = 0, refLast = 0;
  for (const auto& [n, results] : bySize) {
    if (!results.has(ours) || !results.has(reference)) continue;
    const double items = static_cast<double>(n);
    const double our = results.figure(ours).median / items * scale;
    const double ref = results.figure(reference).median / items * scale;
    if (first == 0) first = our, refFirst = ref;
    last = our, refLast = ref;
    std::printf("  %9ld %-8s ours %10.3f %s/%s   reference %10.3f %s/%s   ", n, item, our, unit,
                item, ref, unit, item);
    printRatio(results.ratio(reference, ours));
    if (results.has(ours + " faults") && results.has(reference + " faults")) {
      std::printf("   page faults/%s ours %.3f, reference %.3f", item,
                  results.figure(ours + " faults").median / items,
                  results.figure(reference + " faults").median / items);
    }
    std::printf("\n");
  }
  if (first > 0 && refFirst > 0) {
    std::printf("  per-item growth x%.2f from smallest to largest (reference x%.2f)\n",
                last / first, refLast / refFirst);
  }
}

// How many of each list of sizes a run measures: all three, or the first `--sizes=N` of them (a
// quick look at a change); other arguments are left to the benchmark.
inline size_t sizesToRun(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
      const long n = std::atol(argv[i] + 8);
      if (n > 0) return static_cast<size_t>(n);
    }
  }
  return 3;
}

template <typename T>
std::vector<T> firstSizes(const std::vector<T>& sizes, size_t count) {
  return std::vector<T>(sizes.begin(), sizes.begin() + std::min(count, sizes.size()));
}
