// The registry's tree in memory: subkeys added in any order enumerate in the order of their folded
// names, and a key with many values keeps them in the order they were first set, as one with few.
#include "plat/RegistryTree.h"
#include "plat/RegistryText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace plat {
namespace {

std::vector<std::string> subkeyNames(const RegistryKey& key) {
  std::vector<std::string> names;
  for (const auto& k : key.subkeys()) names.push_back(k->name());
  return names;
}

std::vector<std::string> valueNames(const RegistryKey& key) {
  std::vector<std::string> names;
  for (const auto& v : key.values()) names.push_back(v.name);
  return names;
}

TEST(PlatRegistryTree, SubkeysAddedInAnyOrderEnumerateSorted) {
  RegistryKey root("root");
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("Key" + std::to_string(1000 + i));
  std::vector<std::string> shuffled = names;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  for (const auto& name : shuffled) {
    bool created = false;
    root.subkey(name, &created);
    EXPECT_TRUE(created) << name;
  }
  EXPECT_EQ(subkeyNames(root), names);

  bool created = true;
  RegistryKey& again = root.subkey("KEY1007", &created);
  EXPECT_FALSE(created);
  EXPECT_EQ(again.name(), "Key1007") << "the case it was created with";
  EXPECT_EQ(root.findSubkey("key1299"), root.subkeys().back().get());
  EXPECT_EQ(root.findSubkey("Key999"), nullptr);

  // Removals and additions after the order was read.
  EXPECT_TRUE(root.removeSubkey("KEY1000"));
  EXPECT_FALSE(root.removeSubkey("Key1000"));
  root.subkey("a");
  root.subkey("Key1150b");
  const std::vector<std::string> now = subkeyNames(root);
  ASSERT_EQ(now.size(), 301u);
  EXPECT_EQ(now.front(), "a");
  EXPECT_EQ(now[1], "Key1001");
  const auto at = std::find(now.begin(), now.end(), "Key1150");
  ASSERT_TRUE(at != now.end() && at + 1 != now.end());
  EXPECT_EQ(*(at + 1), "Key1150b");
  EXPECT_EQ(root.findSubkey("KEY1150B")->name(), "Key1150b");
}

// Many subkeys added out of order are sorted through their first code units: names that share
// those units, names that are the start of others and names beyond ASCII and beyond U+7FFF
// enumerate in the order of their folds all the same, after the ones added in order.
TEST(PlatRegistryTree, ManySubkeysSortByTheirWholeFolds) {
  std::vector<std::string> names = {
      "Microsoft.VisualStudio.Component.B",  // the first twelve units shared
      "microsoft.visualstudio.component.a",
      "Microsoft.VisualStudio",
      "Microsoft.VisualStudio.",
      "Microsoft.VisualStudio.Component.A.Long",
      "ab",
      "Ab c",
      "abc",
      "\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5",  // Cyrillic
      "\xEF\xBC\xA1\xEF\xBC\xA2",                          // fullwidth letters
      "\xF0\x9F\x94\x91 key",                              // a surrogate pair
      "{0F4C1B0E-1111-2222-3333-444455556666}",
      "{0F4C1B0E-1111-2222-3333-444455556667}",
  };
  for (int i = 0; i < 40; ++i) names.push_back("Product.Component." + std::to_string(i * 7));
  RegistryKey root("root");
  root.subkey("0 in order first");
  root.subkey("1 in order first");
  std::vector<std::string> shuffled = names;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
  for (const auto& name : shuffled) root.subkey(name);

  names.push_back("0 in order first");
  names.push_back("1 in order first");
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return registryNameFold(a) < registryNameFold(b);
  });
  EXPECT_EQ(subkeyNames(root), names);
  for (const auto& name : names) EXPECT_EQ(root.findSubkey(name)->name(), name);
}

// Subkeys read from a file come in order: they are found by name in any case, missing names
// between, before and after them are not, and a later addition out of order keeps every one
// reachable.
TEST(PlatRegistryTree, SubkeysAddedInOrderThenOutOfOrderAreAllFound) {
  RegistryKey root("root");
  std::vector<std::string> names;
  for (int i = 0; i < 200; ++i) names.push_back("Key" + std::to_string(1000 + 2 * i));
  for (const auto& name : names) root.subkey(name);
  for (const auto& name : names) {
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    ASSERT_NE(root.findSubkey(upper), nullptr) << upper;
    EXPECT_EQ(root.findSubkey(upper)->name(), name);
  }
  for (const char* missing : {"Key0999", "Key1001", "Key1201", "Key1399", "Key9999", "", "a"})
    EXPECT_EQ(root.findSubkey(missing), nullptr) << missing;
  bool created = true;
  EXPECT_EQ(&root.subkey("key1398", &created), root.findSubkey("Key1398"));
  EXPECT_FALSE(created);

  root.subkey("Key1001", &created);  // between two others
  EXPECT_TRUE(created);
  names.insert(names.begin() + 1, "Key1001");
  for (const auto& name : names) EXPECT_NE(root.findSubkey(name), nullptr) << name;
  EXPECT_TRUE(root.removeSubkey("KEY1002"));
  EXPECT_EQ(root.findSubkey("Key1002"), nullptr);
  root.subkey("Key1002", &created);
  EXPECT_TRUE(created) << "added again after its removal";
  EXPECT_EQ(subkeyNames(root), names);
}

TEST(PlatRegistryTree, ManyValuesKeepTheOrderTheyWereFirstSetIn) {
  RegistryKey key("key");
  std::vector<std::string> expected;
  for (int i = 40; i > 0; --i) {
    key.setValue("Value" + std::to_string(i), 1, {uint8_t(i)});
    expected.push_back("Value" + std::to_string(i));
  }
  key.setValue("VALUE7", 4, {70});  // keeps its place and the case it was first set with
  EXPECT_EQ(valueNames(key), expected);
  ASSERT_NE(key.findValue("value7"), nullptr);
  EXPECT_EQ(key.findValue("value7")->type, 4u);
  EXPECT_EQ(key.findValue("value7")->data, std::vector<uint8_t>{70});

  EXPECT_TRUE(key.removeValue("Value40"));
  EXPECT_FALSE(key.removeValue("Value40"));
  expected.erase(expected.begin());
  EXPECT_EQ(key.findValue("Value40"), nullptr);
  ASSERT_NE(key.findValue("Value1"), nullptr) << "found after the positions moved";
  EXPECT_EQ(key.findValue("Value1")->data, std::vector<uint8_t>{1});
  key.setValue("Value40", 1, {40});
  expected.push_back("Value40");
  key.setValue("value1", 1, {100});
  EXPECT_EQ(valueNames(key), expected);
  EXPECT_EQ(key.findValue("VALUE1")->data, std::vector<uint8_t>{100});
  EXPECT_EQ(key.findValue(""), nullptr);
}

}  // namespace
}  // namespace plat
