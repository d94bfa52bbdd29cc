/*
 * Counts the visits to each named point and, at the requested one, leaves a marker file and polls
 * until it disappears or the time limit passes.
 */
#include "engine/TestHoldPoint.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "plat/Env.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/Time.h"
#include "tutils/FileOpen.h"

void testHoldPoint(const char* point) {
  const std::optional<std::string> hold = plat::getEnv("QUILL_INSTALLER_TEST_HOLD");
  if (!hold || !point) return;
  // Kept across calls; visits count only while the variable is set.
  static std::map<std::string, int> reached;
  const int count = ++reached[point];
  if (*hold != std::string(point) + ":" + std::to_string(count)) return;
  const std::string marker = plat::tempFolder() + "\\installer-test-hold.txt";
  {
    // The inner block closes the file before the wait starts, so its text is on disk for the test.
    plat::FileHandle file(TUtils::fopenUtf8(marker.c_str(), "wb"));
    if (!file) return;
    std::fputs(hold->c_str(), file.get());
  }
  constexpr uint32_t kStepMs = 100;
  constexpr uint32_t kLimitMs = 10 * 60 * 1000;
  for (uint32_t waited = 0; waited < kLimitMs && plat::exists(marker); waited += kStepMs) {
    plat::sleepMs(kStepMs);
  }
}
