/*
 * Reads and writes files as raw bytes, lists folders and normalizes JSON through jq, so that tests
 * can compare what the cache left on disk as plain strings.
 */
#include "CacheTestFiles.h"

#include "plat/testing/HostTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <vector>

namespace TarnCef::testing {

std::string readFileText(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  // The marker keeps a missing file apart from an empty one.
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFileText(const std::string& hostPath, const std::string& text) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out << text;
  // A failed ASSERT leaves only this function; the calling test is marked as failed but goes on.
  ASSERT_TRUE(out.good()) << hostPath;
}

std::string jqCompactSorted(const std::string& json) {
  auto run = plat::testing::runHostTool({"jq", "-cS", "."}, json);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string out = run.out;
  // jq ends its output with a line break, which the cache file does not have.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string folderListing(const std::string& hostFolder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(hostFolder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  // readdir promises no order, so sorting makes the listing comparable.
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const auto& name : names) listing += (listing.empty() ? "" : " ") + name;
  return listing;
}

}  // namespace TarnCef::testing
