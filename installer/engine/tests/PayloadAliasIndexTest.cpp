// The payload index by alias: exact matches, the last entry of an alias, aliases that fill the
// header's field (read in place from the cabinet's headers), and many lookups at once against a
// table of each alias's last entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/PayloadAliasIndex.h"
#include "engine/testing/TestCabinet.h"

namespace {

// What the index must answer for each alias: its last entry.
std::map<std::string, int> lastEntries(const PayloadEntries& entries) {
  std::map<std::string, int> last;
  for (int i = 0; i < entries.count(); ++i) last[std::string(entries.at(i).alias())] = i;
  return last;
}

std::vector<int> findAll(const PayloadAliasIndex& index, const std::vector<std::string>& keys) {
  std::vector<int> out(keys.size(), -2);
  index.findAll(
      keys.size(), [&](size_t i) -> std::string_view { return keys[i]; }, out.data());
  return out;
}

TEST(EnginePayloadAliasIndex, ExactMatchesAndTheLastEntryOfAnAlias) {
  const std::string full(sizeof CabinetFileHeader().alias, 'a');  // no NUL in the field
  const std::string held = full.substr(0, full.size() - 1);       // its last byte counts as NUL
  TestCabinet cabinet;
  for (const char* alias : {"two", "xone", "two", "", "Two"}) cabinet.add(alias, 0);
  cabinet.add(full, 0);
  PayloadEntries entries;
  cabinet.list(entries);
  const PayloadAliasIndex index(entries);

  struct Case {
    const char* name;
    std::string key;
    int entry;
  } cases[] = {
      {"the later of two entries", "two", 2},
      {"single entry", "xone", 1},
      {"case counts", "Two", 4},
      {"the empty alias", "", 3},
      {"a prefix of an alias", "tw", -1},
      {"an alias and more", "twoo", -1},
      {"a full field without NUL, up to its last byte", held, 5},
      {"a full field's every byte", full, -1},
      {"shorter than a full field holds", held.substr(0, held.size() - 1), -1},
      {"longer than the field", full + "a", -1},
  };
  std::vector<std::string> keys;
  for (const Case& c : cases) {
    EXPECT_EQ(index.find(c.key), c.entry) << c.name;
    keys.push_back(c.key);
  }
  const std::vector<int> all = findAll(index, keys);
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(all[i], cases[i].entry) << cases[i].name;
}

TEST(EnginePayloadAliasIndex, ManyLookupsAtOnceFindTheLastEntryOfEachAlias) {
  std::mt19937 random(7);
  TestCabinet cabinet;
  for (int i = 0; i < 3000; ++i) {
    // One alias in ten repeats an earlier one.
    const int n = i % 10 == 9 ? static_cast<int>(random() % static_cast<unsigned>(i)) : i;
    cabinet.add("payload/set/file" + std::to_string(n) + ".dat", 0);
  }
  PayloadEntries entries;
  cabinet.list(entries);
  const PayloadAliasIndex index(entries);
  const std::map<std::string, int> last = lastEntries(entries);

  std::vector<std::string> keys;
  for (int i = 0; i < 3300; ++i) keys.push_back("payload/set/file" + std::to_string(i) + ".dat");
  std::shuffle(keys.begin(), keys.end(), random);
  // Batches shorter than, as long as and longer than the window of lookups ahead.
  for (size_t count : {size_t{0}, size_t{1}, size_t{7}, size_t{16}, size_t{17}, keys.size()}) {
    const std::vector<std::string> batch(keys.begin(), keys.begin() + static_cast<long>(count));
    const std::vector<int> all = findAll(index, batch);
    for (size_t i = 0; i < count; ++i) {
      const auto found = last.find(batch[i]);
      const int expected = found == last.end() ? -1 : found->second;
      ASSERT_EQ(all[i], expected) << batch[i] << " in a batch of " << count;
      ASSERT_EQ(index.find(batch[i]), expected) << batch[i];
    }
  }
}

TEST(EnginePayloadAliasIndex, NoEntries) {
  const PayloadEntries entries;
  const PayloadAliasIndex index(entries);
  EXPECT_EQ(index.find(""), -1);
  EXPECT_EQ(findAll(index, {"a", ""}), (std::vector<int>{-1, -1}));
}

}  // namespace
