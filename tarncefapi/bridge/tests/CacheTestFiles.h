// Small file helpers for the tests of the UI cache and the distributed-rendering manager.
#pragma once

#include <string>

namespace TarnCef::testing {

// The whole file, or "<missing>" when it cannot be read.
std::string readFileText(const std::string& hostPath);
void writeFileText(const std::string& hostPath, const std::string& text);

// The text as `jq -cS .` prints it (compact, keys sorted), without the final line break; fails the
// test when jq refuses it.
std::string jqCompactSorted(const std::string& json);

// Names in the folder (not "." and ".."), sorted.
std::string folderListing(const std::string& hostFolder);

}  // namespace TarnCef::testing
