// A host that forks while another of its threads makes the process's first scene and first plugin,
// with a large metadata file: at some delay the fork meets each piece of the library's one-time
// start (its metadata read, the plugins' prototypes built, its locks' list made). No fork may hang
// the child or the parent. "First" means the first in a process, so each case is a process of its
// own (tests/programs/ForkAtStart.c), run at a sweep of delays across the start's whole length.
#include "plat/Process.h"
#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The start's pieces are each met at several delays; each delay is tried this often.
constexpr int kDelays = 8;
constexpr int kRepeats = 50;
// Processes run side by side.
constexpr int kRunners = 3;
// A program run that takes longer than this is ended (the program's own alarms come first).
constexpr uint32_t kRunBoundMs = 120000;
// The program's exit code for a child that waited inside the address sanitizer's allocator (see
// the program): a fault of that runtime, which takes no lock around a fork, counted apart.
constexpr int kWaitedInSanitizer = 6;
// The classes added to the shipped metadata, each with this many keys.
constexpr int kAddedClasses = 60;
constexpr int kKeysPerClass = 24;

struct HostRun {
  int exitCode = -1;
  std::string output;
};

HostRun runHost(const std::string& library, long long delay) {
  plat::SpawnOptions options;
  options.captureOutput = true;
  plat::ChildProcess child;
  HostRun run;
  if (!plat::spawnProcess({TARNCEF_FORK_AT_START, library, std::to_string(delay)}, options, child))
    return run;
  if (!plat::waitProcess(child, kRunBoundMs, &run.exitCode)) {
    plat::terminateProcess(child.pid());
    run.exitCode = -2;
  }
  run.output = child.output();
  return run;
}

// The shipped metadata with many more classes, each with many keys: reading it and building the
// classes' prototypes take long enough for forks to land inside.
std::string largeMetadata() {
  std::ifstream in(TARNCEF_METADATA, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string metadata = text.str();
  const std::string opening = "\"plugins\": {";
  const size_t at = metadata.find(opening);
  if (at == std::string::npos) return std::string();
  std::string filler;
  for (int c = 0; c < kAddedClasses; ++c) {
    filler += "\n    \"Filler" + std::to_string(c) + "\": {\"type\": \"texture\", \"params\": {";
    for (int k = 0; k < kKeysPerClass; ++k) {
      filler += std::string(k ? ", " : "") + "\"key" + std::to_string(k) +
                "\": {\"type\": \"float\", \"defaultValue\": \"" + std::to_string(k) + ".5\"}";
    }
    filler += "}},";
  }
  metadata.insert(at + opening.size(), filler);
  return metadata;
}

TEST(ForkAtStart, NoForkHangsTheChildOrTheParentWhileTheLibraryStarts) {
  namespace fs = std::filesystem;
  plat::testing::ScopedTempFolder folder{"fork-at-start"};
  const std::string library = folder.file("tarncefapi.so");
  fs::copy_file(TARNCEF_LIBRARY, library);
  {
    const std::string metadata = largeMetadata();
    ASSERT_FALSE(metadata.empty());
    std::ofstream(folder.file("TarnPlugins.json"), std::ios::binary) << metadata;
  }

  // How long the first scene and plugin take without a fork: the delays cover that and a little
  // more.
  std::vector<long long> lengths;
  for (int i = 0; i < 3; ++i) {
    const HostRun run = runHost(library, -1);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    lengths.push_back(std::atoll(run.output.c_str()));
  }
  std::sort(lengths.begin(), lengths.end());
  const long long length = std::max(lengths[1], 1000LL);
  std::vector<long long> delays;
  for (int d = 0; d < kDelays; ++d) delays.push_back(length * 6 * d / (5 * (kDelays - 1)));

  std::vector<std::pair<long long, HostRun>> failed;
  int waitedInSanitizer = 0;
  std::mutex mutex;
  std::atomic<int> next{0};
  std::vector<std::thread> runners;
  for (int r = 0; r < kRunners; ++r) {
    runners.emplace_back([&] {
      for (int at = next++; at < kDelays * kRepeats; at = next++) {
        const long long delay = delays[at % kDelays];
        HostRun run = runHost(library, delay);
        if (run.exitCode == 0) continue;
        std::lock_guard<std::mutex> lock(mutex);
        if (run.exitCode == kWaitedInSanitizer) {
          ++waitedInSanitizer;
        } else {
          failed.emplace_back(delay, std::move(run));
        }
      }
    });
  }
  for (auto& runner : runners) runner.join();

  std::ostringstream report;
  std::map<int, int> byCode;
  for (const auto& [delay, run] : failed) {
    ++byCode[run.exitCode];
    if (byCode[run.exitCode] <= 3)
      report << "delay " << delay << " us: exit " << run.exitCode << ": " << run.output << "\n";
  }
  EXPECT_TRUE(failed.empty()) << failed.size() << " of " << kDelays * kRepeats
                              << " runs failed (the start takes " << length
                              << " us; exit 3: the child hung, 142: the parent hung)\n"
                              << report.str();
  // Most children run to their end even under the address sanitizer, so that its allocator's
  // waits leave the child's side of the test its strength.
  EXPECT_LT(waitedInSanitizer, kDelays * kRepeats / 4)
      << "children that waited in the sanitizer's allocator";
  std::printf("%d of %d children waited in the sanitizer's allocator\n", waitedInSanitizer,
              kDelays * kRepeats);
}

}  // namespace
