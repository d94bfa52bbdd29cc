#include "scene/FullPathName.h"

#include <vector>

namespace TarnCef {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool hasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool isNetworkPath(std::string_view path) {
  return path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
}

// Appends the parts of the text, applying "." and "..".
void appendParts(std::string_view text, std::vector<std::string>& parts) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !isSeparator(text[end])) ++end;
    const std::string_view part = text.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
}

// The root of a full path, with the rest of the text after it.
std::string_view takeRoot(std::string_view path, std::string& root) {
  if (isNetworkPath(path)) {
    // "\\server\share": the two names belong to the root.
    size_t end = 2;
    for (int names = 0; names < 2 && end < path.size(); ++names) {
      while (end < path.size() && isSeparator(path[end])) ++end;
      while (end < path.size() && !isSeparator(path[end])) ++end;
    }
    root = "\\\\";
    std::vector<std::string> names;
    appendParts(path.substr(2, end - 2), names);
    for (size_t i = 0; i < names.size(); ++i) root += (i ? "\\" : "") + names[i];
    return path.substr(end);
  }
  if (hasDrive(path)) {
    root = std::string(path.substr(0, 2));
    return path.substr(2);
  }
  root.clear();
  return path;
}

}  // namespace

bool hasOwnRoot(std::string_view path) {
  return isNetworkPath(path) || (hasDrive(path) && path.size() > 2 && isSeparator(path[2]));
}

std::string fullPathName(std::string_view path, std::string_view baseFolder) {
  if (path.empty()) return std::string();
  std::string root;
  std::vector<std::string> parts;
  if (hasOwnRoot(path)) {
    // A drive or network path carries its own root.
    appendParts(takeRoot(path, root), parts);
  } else {
    std::string pathDrive;
    const std::string_view rest = takeRoot(path, pathDrive);
    const std::string_view baseRest = takeRoot(baseFolder, root);
    const bool otherDrive =
        !pathDrive.empty() && !(root.size() == 2 && (root[0] | 0x20) == (pathDrive[0] | 0x20));
    if (otherDrive) {
      // "X:a" of a drive the base is not on starts at that drive's root.
      root = pathDrive;
    } else if (!(pathDrive.empty() && isSeparator(path[0]))) {
      // Relative: in the base folder. Rooted without a drive: at the base's root.
      appendParts(baseRest, parts);
    }
    appendParts(rest, parts);
  }
  std::string result = root;
  for (const auto& part : parts) result += "\\" + part;
  const bool networkRootOnly = parts.empty() && isNetworkPath(root);
  if (!networkRootOnly && (parts.empty() || isSeparator(path.back()))) result += "\\";
  return result;
}

}  // namespace TarnCef
