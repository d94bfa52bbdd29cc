// The open-addressing table under the referrer index, against an ordered map under a long mix of
// adds and removes: hashes that collide on purpose (and wrap around the table's end) form long
// runs, and a remove in the middle of a run must leave every later entry of the run reachable.
#include "scene/ProbedTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace TarnCef {
namespace {

struct TestSlot {
  int key = -1;
  size_t hash = 0;
  int value = 0;
  bool empty() const { return key < 0; }
  size_t hashValue() const { return hash; }
};

TEST(SceneProbedTable, FollowsTheMapThroughAddsAndRemoves) {
  // Hashes a few apart, and some just below a power of two, so that runs cross the table's end.
  const auto hashOf = [](int key) {
    return key % 3 == 0 ? size_t(15 + 32 * key) : size_t(key / 7);
  };
  ProbedTable<TestSlot> table;
  std::map<int, int> model;
  std::mt19937 random(57);
  auto find = [&](int key) {
    return table.find(hashOf(key), [&](const TestSlot& slot) { return slot.key == key; });
  };
  for (int step = 0; step < 30000; ++step) {
    const int key = static_cast<int>(random() % 500);
    TestSlot* slot = find(key);
    ASSERT_EQ(slot != nullptr, model.count(key) != 0) << "step " << step << " key " << key;
    if (!slot) {
      TestSlot& added = table.add(hashOf(key));
      ASSERT_TRUE(added.empty());
      added = TestSlot{key, hashOf(key), step};
      model[key] = step;
    } else if (random() % 3 != 0) {
      ASSERT_EQ(slot->value, model[key]);
      table.remove(slot);
      model.erase(key);
    }
    ASSERT_EQ(table.size(), model.size());
    if (step % 997 == 0) {
      // Every entry is reachable with its value, and the walk sees each once.
      for (const auto& [k, v] : model) {
        const TestSlot* found = find(k);
        ASSERT_NE(found, nullptr) << "step " << step << " key " << k;
        EXPECT_EQ(found->value, v);
      }
      size_t walked = 0;
      table.forEach([&](const TestSlot& s) {
        ++walked;
        EXPECT_EQ(model.count(s.key), 1u);
      });
      EXPECT_EQ(walked, model.size());
    }
  }
  table.clear();
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(find(0), nullptr);
}

}  // namespace
}  // namespace TarnCef
