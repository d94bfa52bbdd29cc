#include "CacheTestFiles.h"
#include "bridge/UiCache.h"
#include "plat/DebugOutput.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace TarnCef {
namespace {

using testing::folderListing;
using testing::jqCompactSorted;
using testing::readFileText;
using testing::writeFileText;

picojson::value parsed(const std::string& json) {
  picojson::value value;
  EXPECT_EQ(picojson::parse(value, json), "") << json;
  return value;
}

class BridgeUiCacheTest : public ::testing::Test {
 protected:
  plat::testing::ScopedTempFolder folder_{"uicache"};
  std::string path_ = folder_.file("cache/host/kesto-cache.json");
  UiCache cache_;
  std::string output_;  // the debugger output, where a test collects it
};

TEST_F(BridgeUiCacheTest, TheFirstPathStaysAndItsFoldersAreMade) {
  EXPECT_FALSE(cache_.setPath(""));
  EXPECT_TRUE(cache_.setPath(path_));
  EXPECT_EQ(folderListing(folder_.file("cache")), "host");
  EXPECT_TRUE(cache_.setPath(folder_.file("other.json")));
  EXPECT_EQ(cache_.path(), path_);
}

// The host cache folder is a Windows path under APPDATA, joined with "/" as it comes.
TEST(BridgeUiCacheWindowsPathTest, TheFileLandsInTheMachineRoot) {
  plat::testing::ScopedMachineRoot root;
  const std::string path =
      R"(C:\Users\u\AppData\Roaming/Quill Group/Tarn for Host/cache/kesto-cache.json)";
  UiCache cache;
  ASSERT_TRUE(cache.setPath(path));
  ASSERT_TRUE(cache.set("k", picojson::value("v")));
  EXPECT_EQ(readFileText(root.hostPath(path)), R"({"k":"v"})");
}

TEST_F(BridgeUiCacheTest, SetKeepsOtherMembersAndWritesTheCompactSortedForm) {
  ASSERT_TRUE(cache_.setPath(path_));
  writeFileText(path_, "{\"zeta\": [1, 2.5, \"x\"],\n \"alpha\": {\"b\": true, \"a\": null}}");
  ASSERT_TRUE(cache_.set("middle", parsed(R"({"k":"v\u00e9","n":-3})")));
  std::string written = readFileText(path_);
  EXPECT_EQ(written, R"({"alpha":{"a":null,"b":true},"middle":{"k":"v)"
                     "\xC3\xA9"
                     R"(","n":-3},"zeta":[1,2.5,"x"]})");
  EXPECT_EQ(written, jqCompactSorted(written));
  // Nothing but the cache file is left in its folder.
  EXPECT_EQ(folderListing(folder_.file("cache/host")), "kesto-cache.json");

  picojson::value got;
  ASSERT_TRUE(cache_.get("middle", got));
  EXPECT_EQ(got.serialize(), R"({"k":"v)"
                             "\xC3\xA9"
                             R"(","n":-3})");
}

TEST_F(BridgeUiCacheTest, GetOfAMissingKeyLeavesTheValueAsItWas) {
  ASSERT_TRUE(cache_.setPath(path_));
  struct Case {
    const char* name;
    const char* file;  // null: no file
  };
  const std::vector<Case> cases = {
      {"no file", nullptr}, {"empty file", ""}, {"other members", R"({"a":1})"}};
  for (const auto& c : cases) {
    if (c.file) writeFileText(path_, c.file);
    picojson::value untouched;  // null
    EXPECT_TRUE(cache_.get("missing", untouched)) << c.name;
    EXPECT_TRUE(untouched.is<picojson::null>()) << c.name;
    picojson::value kept(std::string("kept"));
    EXPECT_TRUE(cache_.get("missing", kept)) << c.name;
    EXPECT_EQ(kept.to_str(), "kept") << c.name;
  }
  writeFileText(path_, "");
  EXPECT_TRUE(cache_.set("k", picojson::value(1.0)));
  EXPECT_EQ(readFileText(path_), R"({"k":1})");
}

// An unreadable cache file would fail every use of the cache until someone deleted it by hand: it
// is kept beside under a name of its own, the debugger output says where, and the cache starts
// afresh. Each case leaves its own kept file, so later ones take the next free name.
TEST_F(BridgeUiCacheTest, AnUnreadableFileIsKeptBesideAndAFreshCacheBegins) {
  ASSERT_TRUE(cache_.setPath(path_));
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "{\"a\":";
  deep += "1" + std::string(100000, '}');
  const std::vector<std::string> unreadable = {"[1,2]", "\"text\"",      "{\"a\":", "not json",
                                               "null",  "{\"a\":1e999}", deep};
  std::vector<std::string> kept;
  for (size_t i = 0; i < unreadable.size(); ++i) {
    const std::string& text = unreadable[i];
    const std::string name = i == 0 ? "kesto-cache.json.unreadable"
                                    : "kesto-cache.json.unreadable-" + std::to_string(i + 1);
    writeFileText(path_, text);
    plat::setDebugOutputCapture([&](std::string_view said) { output_.append(said); });
    picojson::value value(std::string("kept"));
    const bool got = cache_.get("a", value);
    plat::setDebugOutputCapture({});
    EXPECT_TRUE(got) << text.substr(0, 20);
    EXPECT_EQ(value.to_str(), "kept") << text.substr(0, 20);
    EXPECT_EQ(readFileText(folder_.file("cache/host/" + name)), text) << text.substr(0, 20);
    EXPECT_NE(output_.find(folder_.file("cache/host/" + name)), std::string::npos)
        << text.substr(0, 20) << ": " << output_;
    EXPECT_TRUE(cache_.set("a", picojson::value(1.0))) << text.substr(0, 20);
    EXPECT_EQ(readFileText(path_), R"({"a":1})") << text.substr(0, 20);
    kept.push_back(name);
  }
  std::sort(kept.begin(), kept.end());
  std::string listing = "kesto-cache.json";
  for (const auto& name : kept) listing += " " + name;
  EXPECT_EQ(folderListing(folder_.file("cache/host")), listing);
}

// When every kept name is taken, the file cannot be moved aside: the cache then fails and leaves
// the file as it is.
TEST_F(BridgeUiCacheTest, AnUnreadableFileThatCannotBeMovedFailsAndStaysAsItIs) {
  ASSERT_TRUE(cache_.setPath(path_));
  for (int n = 1; n <= kMaxKeptUnreadableFiles; ++n)
    writeFileText(path_ + kUnreadableSuffix + (n == 1 ? "" : "-" + std::to_string(n)), "old");
  writeFileText(path_, "not json");
  picojson::value value;
  EXPECT_FALSE(cache_.get("a", value));
  EXPECT_FALSE(cache_.set("a", picojson::value(1.0)));
  EXPECT_EQ(readFileText(path_), "not json");
  EXPECT_EQ(readFileText(path_ + kUnreadableSuffix), "old");
}

TEST_F(BridgeUiCacheTest, AFailedWriteIsReportedAndLeavesNothingBehind) {
  // The cache folder's place is taken by a regular file: nothing can be written, also as root.
  writeFileText(folder_.file("blocker"), "a file");
  UiCache blocked;
  EXPECT_TRUE(blocked.setPath(folder_.file("blocker/kesto-cache.json")));
  EXPECT_FALSE(blocked.set("k", picojson::value(1.0)));
  EXPECT_EQ(readFileText(folder_.file("blocker")), "a file");

  // The cache file's name is a folder: the new file cannot take its place.
  ASSERT_TRUE(cache_.setPath(path_));
  ASSERT_TRUE(cache_.set("k", picojson::value(1.0)));
  std::string kept = readFileText(path_);
  UiCache shadowed;
  std::string folderPath = folder_.file("cache/host/folder.json");
  ASSERT_EQ(::mkdir(folderPath.c_str(), 0700), 0);
  ASSERT_TRUE(shadowed.setPath(folderPath));
  EXPECT_FALSE(shadowed.set("k", picojson::value(2.0)));
  EXPECT_EQ(folderListing(folder_.file("cache/host")), "folder.json kesto-cache.json");

  // Without a path nothing reaches a disk.
  UiCache pathless;
  EXPECT_FALSE(pathless.set("k", picojson::value(1.0)));
  EXPECT_EQ(readFileText(path_), kept);
}

}  // namespace
}  // namespace TarnCef
