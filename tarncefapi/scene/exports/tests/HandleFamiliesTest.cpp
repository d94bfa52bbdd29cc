// The string, string-list and string-map handles of the C interface: contents, positions that lie
// outside a list or map, and the failure value of every null handle.
#include "ExportTestHelpers.h"

#include "scene/exports/HandleObjects.h"

#include <cstring>

namespace TarnCef::testing {
namespace {

// Drives the string, list and map handles on their own, without a scene, through the owners and
// readers of the test helpers. Each family is checked for what it stores, for positions or cursors
// that stand on nothing, and for null arguments, where reads must give a fixed result and changes
// must do nothing. Maps are filled through the handle's own object and then read only through the
// exported cursor calls.
TEST(SceneStringHandles, NewCopiesTheTextAndNullGivesAnEmptyText) {
  std::string source = "abc";
  auto copy = newString(source.c_str());
  // Changing the source after the call shows that the handle holds its own text and not the
  // caller's pointer.
  source[0] = 'x';
  EXPECT_EQ(textOf(copy), "abc");
  auto empty = newString(nullptr);
  ASSERT_NE(TarnCef_stringCStr(empty.get()), nullptr);
  // A null text and a null handle differ: the first makes a live handle with an empty text, the
  // second gives a null pointer.
  EXPECT_STREQ(TarnCef_stringCStr(empty.get()), "");
  EXPECT_EQ(TarnCef_stringCStr(nullptr), nullptr);
  TarnCef_stringDelete(nullptr);
}

TEST(SceneStringListHandles, ItemsKeepTheirOrderAndCopiesAreIndependent) {
  auto list = newList({"b", "a", "b"});
  EXPECT_EQ(itemsOf(list), (std::vector<std::string>{"b", "a", "b"}));
  OwnedList copy(TarnCef_stringListCopy(list.get()));
  TarnCef_stringListAddItem(copy.get(), "c");
  // Removal goes by position, not by value: of "b", "a", "b" only the first "b" goes, and the copy
  // made before keeps all three.
  TarnCef_stringListRemoveItem(list.get(), 0);
  EXPECT_EQ(itemsOf(list), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(itemsOf(copy), (std::vector<std::string>{"b", "a", "b", "c"}));
  TarnCef_stringListClear(copy.get());
  EXPECT_EQ(TarnCef_stringListSize(copy.get()), 0u);
}

TEST(SceneStringListHandles, PositionsOutsideTheListGiveNullAndChangeNothing) {
  auto list = newList({"a", "b"});
  auto empty = newList();
  struct Case {
    const char* name;
    TarnCefStringList list;
    int32_t index;
  };
  // With two items the valid positions are 0 and 1, so 2 is the nearest one past the end and -1
  // the nearest one before the start.
  const Case outside[] = {
      {"minus one", list.get(), -1},          {"the size", list.get(), 2},
      {"far past the end", list.get(), 1000}, {"lowest int", list.get(), INT32_MIN},
      {"empty list", empty.get(), 0},         {"null list", nullptr, 0},
  };
  for (const auto& c : outside) {
    EXPECT_EQ(TarnCef_stringListGetItem(c.list, c.index), nullptr) << c.name;
    TarnCef_stringListRemoveItem(c.list, c.index);
    // Checked after each case, so a removal that wrapped or clamped its index would be reported
    // under that case's name.
    EXPECT_EQ(itemsOf(list), (std::vector<std::string>{"a", "b"})) << c.name;
  }
  EXPECT_STREQ(TarnCef_stringListGetItem(list.get(), 1), "b");
}

TEST(SceneStringListHandles, NullListsAndTextsAreRefusedQuietly) {
  EXPECT_EQ(TarnCef_stringListSize(nullptr), 0u);
  EXPECT_EQ(TarnCef_stringListCopy(nullptr), nullptr);
  TarnCef_stringListAddItem(nullptr, "a");
  TarnCef_stringListClear(nullptr);
  TarnCef_stringListDelete(nullptr);
  auto list = newList({"a"});
  TarnCef_stringListAddItem(list.get(), nullptr);
  // A null text is dropped, not stored as an empty item.
  EXPECT_EQ(itemsOf(list), std::vector<std::string>{"a"});
}

TEST(SceneStringListHandles, SplitByDelimitersAppendsOnlyNonEmptyPieces) {
  auto list = newList({"kept"});
  // Between the two commas and after the last one the pieces are empty and are dropped; the item
  // already in the list stays in front.
  splitByDelimiters("a,,b,c,", ",", list.get());
  EXPECT_EQ(itemsOf(list), (std::vector<std::string>{"kept", "a", "b", "c"}));
  splitByDelimiters("x", ",", nullptr);
}

// A map filled as the plugin JSON export fills it.
OwnedMap mapOf(const std::vector<std::pair<std::string, std::string>>& entries) {
  OwnedMap map(TarnCef_stringMapNew());
  // Writes to the handle's object directly, which needs its definition from HandleObjects.h. A key
  // given twice keeps the later value.
  for (const auto& [key, value] : entries) map->entries[key] = value;
  return map;
}

TEST(SceneStringMapHandles, TheReadingLoopWalksKeysInByteOrder) {
  // In bytes "B" (0x42) comes before "a" (0x61) and "b" (0x62), so the result follows neither the
  // order of insertion nor a case-blind one.
  auto map = mapOf({{"b", "2"}, {"B", "1"}, {"a", "3"}});
  EXPECT_EQ(entriesOf(map.get()),
            (std::vector<std::pair<std::string, std::string>>{{"B", "1"}, {"a", "3"}, {"b", "2"}}));
  // A second Start begins again.
  EXPECT_EQ(entriesOf(map.get()).size(), 3u);
}

TEST(SceneStringMapHandles, TheCursorAwayFromAnEntryLeavesTheStringUnchanged) {
  auto map = mapOf({{"k", "v"}});
  auto out = newString("preset");
  // Before the first Start the cursor stands on no entry.
  EXPECT_TRUE(TarnCef_stringMapIsDone(map.get()));
  // The out string comes back even when nothing was written, so the return value doesn't tell
  // whether there was an entry; a caller has to ask IsDone.
  EXPECT_EQ(TarnCef_stringMapGetKey(map.get(), out.get()), out.get());
  EXPECT_EQ(textOf(out), "preset");
  // A Next before any Start must not disturb the Start that follows.
  TarnCef_stringMapNext(map.get());
  TarnCef_stringMapStart(map.get());
  TarnCef_stringMapNext(map.get());
  TarnCef_stringMapNext(map.get());  // past the end it stays there
  EXPECT_TRUE(TarnCef_stringMapIsDone(map.get()));
  TarnCef_stringMapGetKey(map.get(), out.get());
  TarnCef_stringMapGetValue(map.get(), out.get());
  EXPECT_EQ(textOf(out), "preset");
}

TEST(SceneStringMapHandles, NullMapsEndEveryLoop) {
  // Were a null map not done, a reading loop over it would never end.
  EXPECT_TRUE(TarnCef_stringMapIsDone(nullptr));
  auto out = newString("preset");
  EXPECT_EQ(TarnCef_stringMapGetKey(nullptr, out.get()), out.get());
  EXPECT_EQ(TarnCef_stringMapGetValue(nullptr, out.get()), out.get());
  EXPECT_EQ(textOf(out), "preset");
  auto map = mapOf({{"k", "v"}});
  TarnCef_stringMapStart(map.get());
  // Here the cursor does stand on an entry, so the null result comes from the missing out string
  // alone.
  EXPECT_EQ(TarnCef_stringMapGetKey(map.get(), nullptr), nullptr);
  TarnCef_stringMapStart(nullptr);
  TarnCef_stringMapNext(nullptr);
  TarnCef_stringMapDelete(nullptr);
  OwnedMap fresh(TarnCef_stringMapNew());
  TarnCef_stringMapStart(fresh.get());
  EXPECT_TRUE(TarnCef_stringMapIsDone(fresh.get()));
}

}  // namespace
}  // namespace TarnCef::testing
