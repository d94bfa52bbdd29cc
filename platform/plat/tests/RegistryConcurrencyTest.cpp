/*
 * Checks that registry changes survive several writers at once and are visible across processes
 * without delay. Other processes are played by a probe program, started either through runProbe(),
 * which waits and returns its output, or directly when two must overlap. The race tests write
 * numbered keys below SOFTWARE\Race and leave the verdict to checkRaceKeys(), which looks for lost
 * keys and returns the subkey count so that surplus ones show as well.
 */
#include "plat/Registry.h"

#include "plat/Errors.h"
#include "plat/Process.h"
#include "plat/RegistryData.h"
#include "plat/RegistryText.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::HKEY;

std::u16string W(const std::string& s) { return plat::utf16FromUtf8(s); }

class PlatRegistryConcurrencyTest : public ::testing::Test {
 protected:
  plat::testing::ScopedMachineRoot root;

  // Runs the probe to its end, so a change it makes is complete when this returns. The arguments
  // are passed as a list and need no quoting; the probe's output is added to the message if it
  // exits with an error.
  static std::string runProbe(const std::vector<std::string>& args) {
    std::vector<std::string> argv{REGISTRY_PROBE};
    argv.insert(argv.end(), args.begin(), args.end());
    plat::SpawnOptions options;
    options.captureOutput = true;
    plat::ChildProcess child;
    EXPECT_TRUE(plat::spawnProcess(argv, options, child));
    int code = -1;
    EXPECT_TRUE(plat::waitProcess(child, 60000, &code));
    EXPECT_EQ(code, 0) << child.output();
    return child.output();
  }

  // Checks that SOFTWARE\Race has the keys PREFIX-<i> (with the REG_DWORD "n" = i when withValues);
  // returns the number of its subkeys.
  static size_t checkRaceKeys(const std::vector<std::string>& prefixes, int perPrefix,
                              bool withValues) {
    HKEY race = nullptr;
    EXPECT_EQ(plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Race", plat::KEY_READ, &race),
              0u);
    uint32_t count = 0;
    EXPECT_EQ(plat::regQueryInfoKey(race, &count, nullptr, nullptr, nullptr, nullptr), 0u);
    for (const auto& p : prefixes) {
      for (int i = 0; i < perPrefix; ++i) {
        HKEY k = nullptr;
        std::string name = p + "-" + std::to_string(i);
        // The size goes in as the room available and comes back as the length of the data, so it
        // starts at 4 again for each key.
        uint32_t value = 0, size = 4;
        // The order of the tests matters: the value is queried only after the key has opened, and
        // compared only after the query has succeeded.
        if (plat::regOpenKey(race, W(name).c_str(), plat::KEY_READ, &k) != 0 ||
            (withValues && (plat::regQueryValue(k, u"n", nullptr,
                                                reinterpret_cast<uint8_t*>(&value), &size) != 0 ||
                            value != uint32_t(i)))) {
          // Not fatal, so one run names all the lost keys.
          ADD_FAILURE() << "lost " << name;
        }
        // The handle is still null if the key could not be opened.
        if (k) plat::regCloseKey(k);
      }
    }
    plat::regCloseKey(race);
    return count;
  }
};

TEST_F(PlatRegistryConcurrencyTest, TwoProcessesWritingDifferentKeysLoseNothing) {
  // Both writers wait for the start file, so that their writes interleave from the first; each
  // write of one reads the other's last change back from the file and writes the whole root.
  const int kWrites = 400;
  // The start file does not exist yet; the writers get its path and wait for it.
  const std::string go = root.path() + "/go";
  std::vector<plat::ChildProcess> children(2);
  const char* prefixes[] = {"first", "second"};
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(
        plat::spawnProcess({REGISTRY_PROBE, "write", prefixes[i], std::to_string(kWrites), go},
                           plat::SpawnOptions{}, children[i]));
  // Comes after both starts, so neither writer gets ahead while the other is still being launched.
  // The temporary stream closes the file at the end of the statement.
  std::ofstream(go).put('\n');
  for (auto& c : children) {
    int code = -1;
    ASSERT_TRUE(plat::waitProcess(c, 240000, &code));
    EXPECT_EQ(code, 0);
  }
  // Two writers with 400 keys each must leave exactly 800 subkeys.
  EXPECT_EQ(checkRaceKeys({"first", "second"}, kWrites, false), 2u * kWrites);
}

TEST_F(PlatRegistryConcurrencyTest, ChangesOfAnotherProcessAreSeenAtOnce) {
  // This one handle stays open through the whole test, so later reads through it show whether
  // changes made elsewhere reach a handle opened before them.
  HKEY k = nullptr;
  ASSERT_EQ(plat::regCreateKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared", plat::KEY_ALL_ACCESS,
                               &k, nullptr),
            0u);
  // The second round replaces an existing value, so a stale copy of "one" in the other process
  // would show.
  for (const char* text : {"one", "two"}) {
    auto data = plat::regSzData(text);
    ASSERT_EQ(plat::regSetValue(k, u"Mine", plat::REG_SZ, data.data(), uint32_t(data.size())), 0u);
    EXPECT_EQ(runProbe({"get", "SOFTWARE\\Shared", "Mine"}), std::string(text) + "\n");
  }
  for (const char* text : {"three", "four"}) {
    // The lower-case path has to lead to the same key as the handle.
    runProbe({"set", "software\\shared", "Theirs", text});
    uint8_t buf[64];
    uint32_t size = sizeof buf;
    ASSERT_EQ(plat::regQueryValue(k, u"Theirs", nullptr, buf, &size), 0u);
    EXPECT_EQ(plat::regSzText(buf, size), text);
  }
  runProbe({"set", "SOFTWARE\\Shared\\Sub", "x", "y"});
  // The empty name means the key of the handle itself. The refusal proves that this process
  // noticed a subkey that another one made.
  EXPECT_EQ(plat::regDeleteKey(k, u"", 0), plat::ERROR_ACCESS_DENIED);  // it has a subkey now
  plat::regCloseKey(k);
}

TEST_F(PlatRegistryConcurrencyTest, ThreadsWritingAndReadingAtOnceLoseNothing) {
  const int kThreads = 4, kKeys = 100;
  std::atomic<bool> done{false};
  std::atomic<int> readerErrors{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Takes t by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([t] {
      for (int i = 0; i < kKeys; ++i) {
        HKEY k = nullptr;
        std::string path = "SOFTWARE\\Race\\t" + std::to_string(t) + "-" + std::to_string(i);
        // A failed creation is just skipped here; the key is then reported as lost by
        // checkRaceKeys() at the end.
        if (plat::regCreateKey(plat::HKEY_LOCAL_MACHINE, W(path).c_str(), plat::KEY_WRITE, &k,
                               nullptr) != 0)
          continue;
        auto data = plat::regDwordData(uint32_t(i));
        plat::regSetValue(k, u"n", plat::REG_DWORD, data.data(), uint32_t(data.size()));
        plat::regCloseKey(k);
      }
    });
  }
  std::thread reader([&] {
    while (!done) {
      HKEY k = nullptr;
      unsigned r =
          plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Race", plat::KEY_READ, &k);
      // Until the first writer has created the key there is nothing to list, and that is no error.
      if (r == plat::ERROR_FILE_NOT_FOUND) continue;
      char16_t name[64];
      // Keys are added while this loop counts through them, so the number of items is not known
      // ahead; running out of items is the one accepted end.
      for (uint32_t i = 0;; ++i) {
        // Reset for each name, since the call writes the name's length back into it.
        uint32_t len = 64;
        r = plat::regEnumKey(k, i, name, &len);
        if (r == plat::ERROR_NO_MORE_ITEMS) break;
        if (r != 0) {
          ++readerErrors;
          break;
        }
      }
      plat::regCloseKey(k);
    }
  });
  for (auto& t : threads) t.join();
  // Set after the writers have ended, so reading overlaps all their work, and before the reader is
  // joined, which would otherwise never return.
  done = true;
  reader.join();
  EXPECT_EQ(readerErrors.load(), 0);
  EXPECT_EQ(checkRaceKeys({"t0", "t1", "t2", "t3"}, kKeys, true), size_t(kThreads * kKeys));
}

}  // namespace
