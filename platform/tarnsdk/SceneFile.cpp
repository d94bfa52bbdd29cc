/*
 * Reads a scene text file line by line into a list of plugins, each with its property texts in
 * file order. A plugin line opens a new entry, and the property lines after it go to the newest
 * one. Everything is gathered in a local scene and moved out at the end, so a refused file leaves
 * the caller's scene alone.
 */
#include "SceneFile.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace tarnsdk {

namespace {

std::string trimmed(const std::string& s) {
  const char* ws = " \t\r\n";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// The refusal of a file over the limit; a size of 0 when the size is not known beforehand.
std::string tooLarge(const std::string& path, uint64_t size) {
  const std::string limit = std::to_string(kMaxSceneFileBytes) + " bytes";
  if (size == 0) return path + ": the scene file is larger than the limit of " + limit;
  return path + ": the scene file is " + std::to_string(size) + " bytes, more than the limit of " +
         limit;
}

}  // namespace

bool readSceneFile(const std::string& path, SceneFile& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the scene file";
    return false;
  }
  struct stat info {};
  // Asked first so that a huge regular file is refused before it is read. If stat fails, the
  // running total below still keeps the limit.
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      uint64_t(info.st_size) > kMaxSceneFileBytes) {
    error = tooLarge(path, uint64_t(info.st_size));
    return false;
  }
  SceneFile scene;
  std::string line;
  uint64_t total = 0;
  uint64_t number = 0;
  auto refuse = [&](const char* why) {
    error = path + ":" + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    // The one added stands for the line break that getline removes, so blank lines count too.
    total += line.size() + 1;
    // Checked as it is read too: a file that grows, or one that is no regular file.
    if (total > kMaxSceneFileBytes) {
      error = tooLarge(path, 0);
      return false;
    }
    std::string t = trimmed(line);
    if (t.empty() || t[0] == '#') continue;
    if (t.compare(0, 7, "plugin ") == 0) {
      std::istringstream words(t.substr(7));
      SceneFile::Plugin plugin;
      std::string extra;
      if (!(words >> plugin.className >> plugin.name) || (words >> extra)) {
        return refuse("a plugin line is \"plugin <class> <name>\"");
      }
      scene.plugins.push_back(std::move(plugin));
      continue;
    }
    // Cut at the first "=": the line "a = b=c" gives the property "a" and the value "b=c".
    size_t eq = t.find('=');
    if (eq == std::string::npos)
      return refuse("neither a plugin line nor \"<property> = <value>\"");
    if (scene.plugins.empty()) return refuse("a property line before the first plugin line");
    std::string property = trimmed(t.substr(0, eq));
    if (property.empty()) return refuse("a property line without a property name");
    scene.plugins.back().values.emplace_back(property, trimmed(t.substr(eq + 1)));
  }
  out = std::move(scene);
  return true;
}

}  // namespace tarnsdk
