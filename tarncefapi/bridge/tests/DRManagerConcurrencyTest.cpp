/*
 * Lets two threads add hosts to one DRManager while they read the host list and the mode and now
 * and then set the mode. Afterwards the ids, the recorded events and the file, read through a
 * second cache and manager, must account for every host. An update lost between the threads would
 * show as a repeated id or a missing host.
 */
#include "CacheTestFiles.h"
#include "bridge/DRManager.h"
#include "plat/testing/ScopedTempFolder.h"
#include "scene/tests/RecordingHostEvents.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace TarnCef {
namespace {

// The poll thread (the UI's commands) and the host thread (the exports) use the manager at once.
TEST(BridgeDRManagerConcurrencyTest, TwoThreadsAddingAndReadingKeepEveryHost) {
  plat::testing::ScopedTempFolder folder("drmanager");
  UiCache cache;
  cache.setPath(folder.file("kesto-cache.json"));
  testing::RecordingEventSink events;
  DRManager manager(cache, &events);

  constexpr int kEach = 40;
  // Each thread appends to its own vector, so the ids need no lock.
  std::vector<std::string> ids[2];
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        std::string id;
        EXPECT_TRUE(manager.addHost("t" + std::to_string(t), "ip", true, id));
        ids[t].push_back(id);
        std::string text;
        EXPECT_TRUE(manager.getEnabledHosts(text));
        manager.getModeInMemory();
        if (i % 10 == 0) {
          // Here i is 0, 10, 20 and 30, which gives the modes 0, 1, 2 and 0, so setMode accepts
          // each.
          EXPECT_TRUE(manager.setMode(static_cast<unsigned>(i % 3)));
        }
      }
    });
  }
  for (auto& t : threads) t.join();

  std::set<std::string> all(ids[0].begin(), ids[0].end());
  all.insert(ids[1].begin(), ids[1].end());
  EXPECT_EQ(all.size(), 2u * kEach);
  EXPECT_EQ(events.eventsNamed("drHostAdded").size(), 2u * kEach);

  UiCache reread;
  reread.setPath(folder.file("kesto-cache.json"));
  DRManager stored(reread, nullptr);
  std::string json;
  ASSERT_TRUE(stored.getHostsJson(json));
  // The quotes keep Host1 from being found inside Host10.
  for (const auto& id : all) EXPECT_NE(json.find("\"" + id + "\""), std::string::npos) << id;
}

}  // namespace
}  // namespace TarnCef
