/*
 * Drives a DRManager over a real cache file in a temporary folder and compares the returned
 * results, the events reaching a recording sink and the text in the file. A new UiCache and
 * DRManager on the same path show what was stored rather than what was held in memory. Several
 * tests write the file by hand first, to set up states such as wrongly typed members.
 */
#include "CacheTestFiles.h"
#include "bridge/DRManager.h"
#include "plat/testing/ScopedTempFolder.h"
#include "scene/tests/RecordingHostEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace TarnCef {
namespace {

using testing::jqCompactSorted;
using testing::readFileText;
using testing::RecordedEvent;
using testing::RecordingEventSink;
using testing::writeFileText;

class BridgeDRManagerTest : public ::testing::Test {
 protected:
  // The body runs after all members are built, so manager_ already refers to cache_ when the path
  // is set.
  BridgeDRManagerTest() { cache_.setPath(path_); }

  // Declaration order matters: path_ needs the folder, and manager_ needs the cache and the event
  // sink, so manager_ stays last.
  plat::testing::ScopedTempFolder folder_{"drmanager"};
  std::string path_ = folder_.file("kesto-cache.json");
  UiCache cache_;
  RecordingEventSink events_;
  DRManager manager_{cache_, &events_};
};

TEST_F(BridgeDRManagerTest, HostsTakeTheFirstFreeIdAndEveryChangeIsStoredAndAnnounced) {
  std::string id;
  ASSERT_TRUE(manager_.addHost("one", "10.0.0.1", true, id));
  EXPECT_EQ(id, "Host0");
  ASSERT_TRUE(manager_.addHost("two", "10.0.0.2", false, id));
  EXPECT_EQ(id, "Host1");
  ASSERT_TRUE(manager_.addHost("three", "10.0.0.3", true, id));
  EXPECT_EQ(id, "Host2");
  ASSERT_TRUE(manager_.removeHost("Host1"));
  ASSERT_TRUE(manager_.addHost("four", "10.0.0.4", true, id));
  // With Host1 gone, Host0 and Host2 remain and the first free number is 1. Numbering by the count
  // of hosts would give Host2, which is taken.
  EXPECT_EQ(id, "Host1");
  ASSERT_TRUE(manager_.updateHost("Host2", "three", "10.0.0.33", false));

  // The events carry name, address and flag but not the id. A removal reports the values the host
  // had.
  EXPECT_EQ(events_.events(), (std::vector<RecordedEvent>{
                                  {"drHostAdded", {"one", "10.0.0.1", "1"}, false},
                                  {"drHostAdded", {"two", "10.0.0.2", "0"}, false},
                                  {"drHostAdded", {"three", "10.0.0.3", "1"}, false},
                                  {"drHostRemoved", {"two", "10.0.0.2", "0"}, false},
                                  {"drHostAdded", {"four", "10.0.0.4", "1"}, false},
                                  {"drHostUpdated", {"three", "10.0.0.33", "0"}, false},
                              }));
  std::string file = readFileText(path_);
  // The flag is stored as text and the mode as a number; mode 0 is written although no test step
  // set it.
  EXPECT_EQ(file, R"({"drManagerState":{"hosts":{)"
                  R"("Host0":{"enabled":"1","ip":"10.0.0.1","name":"one"},)"
                  R"("Host1":{"enabled":"1","ip":"10.0.0.4","name":"four"},)"
                  R"("Host2":{"enabled":"0","ip":"10.0.0.33","name":"three"}},"mode":0}})");
  // jq prints compact text with sorted keys, so equality shows that the file has both properties.
  EXPECT_EQ(file, jqCompactSorted(file));

  // A second manager reads the same state back.
  UiCache again;
  again.setPath(path_);
  DRManager reread(again, &events_);
  std::string enabled;
  ASSERT_TRUE(reread.getEnabledHosts(enabled));
  // Host2 was disabled by the update, which leaves Host0 and Host1.
  EXPECT_EQ(enabled, "10.0.0.1;10.0.0.4");
}

TEST_F(BridgeDRManagerTest, IdsAndAddressesComeInTextOrder) {
  std::string id;
  // Twelve hosts give Host10 and Host11, the ids for which text order and number order differ.
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(manager_.addHost("h" + std::to_string(i), "ip" + std::to_string(i), true, id));
  }
  std::string json;
  ASSERT_TRUE(manager_.getHostsJson(json));
  std::vector<size_t> at;
  for (const char* key : {"\"Host0\"", "\"Host1\"", "\"Host10\"", "\"Host11\"", "\"Host2\""}) {
    at.push_back(json.find(key));
    ASSERT_NE(at.back(), std::string::npos) << key;
  }
  // Rising positions in the text prove the order Host0, Host1, Host10, Host11, Host2.
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << json;
  std::string enabled;
  ASSERT_TRUE(manager_.getEnabledHosts(enabled));
  EXPECT_EQ(enabled, "ip0;ip1;ip10;ip11;ip2;ip3;ip4;ip5;ip6;ip7;ip8;ip9");
}

TEST_F(BridgeDRManagerTest, EnabledHostsAreThoseMarkedOneWithAnAddress) {
  // Only Host0 and Host3 qualify. The others fail on a flag of "0", an empty address, a flag that
  // is neither "0" nor "1", a value that is no object, and a missing address.
  writeFileText(path_, R"({"drManagerState":{"mode":1,"hosts":{
      "Host0":{"name":"a","ip":"a","enabled":"1"},
      "Host1":{"name":"b","ip":"b","enabled":"0"},
      "Host2":{"name":"c","ip":"","enabled":"1"},
      "Host3":{"name":"d","ip":"d","enabled":"1"},
      "Host4":{"name":"e","ip":"e","enabled":"yes"},
      "Host5":"not an object",
      "Host6":{"name":"g","enabled":"1"}}}})");
  // The old text must be gone afterwards: the result is replaced, not appended to.
  std::string enabled = "old";
  ASSERT_TRUE(manager_.getEnabledHosts(enabled));
  EXPECT_EQ(enabled, "a;d");
}

TEST_F(BridgeDRManagerTest, ModeIsReadLazilyAndChangedOnlyWithinRange) {
  const std::string stored =
      R"({"drManagerState":{"hosts":{"Host0":{"enabled":"1","ip":"x","name":"n"}},"mode":1}})";
  writeFileText(path_, stored);
  // The file says 1, but nothing has read it yet, so the value in memory is still the initial 0.
  EXPECT_EQ(manager_.getModeInMemory(), 0);
  // 3 is just above the highest mode; the refusal must leave the events, the memory and the file
  // as they were.
  EXPECT_FALSE(manager_.setMode(3));
  EXPECT_TRUE(events_.events().empty());
  EXPECT_EQ(manager_.getModeInMemory(), 0);
  EXPECT_EQ(readFileText(path_), stored);

  ASSERT_TRUE(manager_.setMode(2));
  EXPECT_EQ(events_.events(), (std::vector<RecordedEvent>{{"drModeUpdated", {"2"}, false}}));
  // The host existed only in the file, so its survival shows that setMode changes the stored state
  // instead of writing a new one.
  EXPECT_EQ(
      readFileText(path_),
      R"({"drManagerState":{"hosts":{"Host0":{"enabled":"1","ip":"x","name":"n"}},"mode":2}})");
  EXPECT_EQ(manager_.getMode(), 2);

  UiCache again;
  again.setPath(path_);
  DRManager fresh(again, &events_);
  // The in-memory mode stays 0 until getMode reads the file, and is 2 from then on.
  EXPECT_EQ(fresh.getModeInMemory(), 0);
  EXPECT_EQ(fresh.getMode(), 2);
  EXPECT_EQ(fresh.getModeInMemory(), 2);
}

TEST_F(BridgeDRManagerTest, OddStoredStatesReadAsNoHostsAndModeZero) {
  // Each text is valid JSON with a wrong shape: a state that is an array, hosts that are no
  // object, a mode given as text, a number too large for an int, and no state at all.
  const std::vector<std::string> stored = {
      R"({"drManagerState":[1,2]})",
      R"({"drManagerState":{"hosts":[],"mode":"1"}})",
      R"({"drManagerState":{"hosts":"x","mode":1e300}})",
      R"({"other":1})",
  };
  for (const auto& text : stored) {
    writeFileText(path_, text);
    // A new cache and manager for each text keep a mode from one round out of the next.
    UiCache cache;
    cache.setPath(path_);
    DRManager manager(cache, &events_);
    std::string json;
    ASSERT_TRUE(manager.getHostsJson(json)) << text;
    EXPECT_EQ(json, "{}") << text;
    EXPECT_EQ(manager.getMode(), 0) << text;
  }
}

TEST_F(BridgeDRManagerTest, UnknownIdsAndAnUnreadableCache) {
  std::string id;
  // Updating an unknown id fails, while removing one succeeds because the host is absent as asked.
  // Neither changes a host, so neither fires an event.
  EXPECT_FALSE(manager_.updateHost("Host7", "n", "ip", true));
  EXPECT_TRUE(manager_.removeHost("Host7"));
  EXPECT_TRUE(events_.events().empty());

  // An unreadable cache is kept beside and the hosts start afresh: the commands work at once.
  writeFileText(path_, "[]");
  UiCache cache;
  cache.setPath(path_);
  DRManager manager(cache, &events_);
  std::string text = "untouched";
  EXPECT_TRUE(manager.getHostsJson(text));
  EXPECT_EQ(text, "{}");
  // "[]" parses, but its root is not an object, so the cache treats it as unreadable and moves it
  // aside with its text intact.
  EXPECT_EQ(readFileText(path_ + kUnreadableSuffix), "[]");
  EXPECT_TRUE(manager.addHost("n", "ip", true, id));
  EXPECT_EQ(id, "Host0");
  EXPECT_TRUE(manager.setMode(1));
  UiCache reread;
  reread.setPath(path_);
  DRManager again(reread, &events_);
  EXPECT_EQ(again.getMode(), 1) << "the fresh cache holds the new state";
}

TEST_F(BridgeDRManagerTest, AFailedWriteFiresNothingAndKeepsTheChangeInMemory) {
  writeFileText(folder_.file("blocker"), "a file");
  UiCache cache;
  // The parent of this path is a regular file, so the folder cannot be made and each save fails at
  // its temporary file. Loading still works, because a file that cannot be read counts as an empty
  // object.
  cache.setPath(folder_.file("blocker/kesto-cache.json"));
  DRManager manager(cache, &events_);
  std::string id;
  EXPECT_FALSE(manager.addHost("n", "ip", true, id));
  // The id is filled in although addHost reports failure, so callers must go by the result and not
  // by the id.
  EXPECT_EQ(id, "Host0");
  EXPECT_FALSE(manager.updateHost("Host0", "m", "ip2", false));
  EXPECT_FALSE(manager.setMode(1));
  EXPECT_FALSE(manager.removeHost("Host0"));
  EXPECT_TRUE(events_.events().empty());
  std::string json;
  ASSERT_TRUE(manager.getHostsJson(json));
  EXPECT_EQ(json, "{}");
  // setMode returned false, yet the new mode stays in memory for this manager.
  EXPECT_EQ(manager.getModeInMemory(), 1);
}

}  // namespace
}  // namespace TarnCef
