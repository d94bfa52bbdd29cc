// The payload index by alias: exact matches, the last entry of an alias, aliases that fill the
// header's field, and many lookups at once against a table of each alias's last entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/PayloadAliasIndex.h"

namespace {

void addEntry(PArray<CabinetEntry>& entries, const std::string& alias) {
  CabinetEntry& entry = entries.appendSlot();
  entry = CabinetEntry();
  std::memcpy(entry.header.alias, alias.data(), std::min(alias.size(), sizeof entry.header.alias));
}

// What the index must answer for each alias: its last entry.
std::map<std::string, int> lastEntries(const PArray<CabinetEntry>& entries) {
  std::map<std::string, int> last;
  for (int i = 0; i < entries.count(); ++i) {
    const char* alias = entries.at(i).header.alias;
    last[std::string(alias, strnlen(alias, sizeof entries.at(i).header.alias))] = i;
  }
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
  PArray<CabinetEntry> entries(-1);
  for (const char* alias : {"two", "xone", "two", "", "Two"}) addEntry(entries, alias);
  addEntry(entries, full);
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
      {"the whole field, without NUL", full, 5},
      {"shorter than the whole field", full.substr(0, full.size() - 1), -1},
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
  PArray<CabinetEntry> entries(-1);
  for (int i = 0; i < 3000; ++i) {
    // One alias in ten repeats an earlier one.
    const int n = i % 10 == 9 ? static_cast<int>(random() % static_cast<unsigned>(i)) : i;
    addEntry(entries, "payload/set/file" + std::to_string(n) + ".dat");
  }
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
  PArray<CabinetEntry> entries(-1);
  const PayloadAliasIndex index(entries);
  EXPECT_EQ(index.find(""), -1);
  EXPECT_EQ(findAll(index, {"a", ""}), (std::vector<int>{-1, -1}));
}

}  // namespace
