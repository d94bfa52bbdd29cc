#include "SceneFile.h"

#include <fstream>
#include <sstream>

namespace tarnsdk {

namespace {

constexpr size_t kMaxSceneFileBytes = 16 * 1024 * 1024;

std::string trimmed(const std::string& s) {
  const char* ws = " \t\r\n";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

}  // namespace

bool readSceneFile(const std::string& path, SceneFile& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  SceneFile scene;
  std::string line;
  size_t total = 0;
  while (std::getline(in, line)) {
    total += line.size() + 1;
    if (total > kMaxSceneFileBytes) return false;
    std::string t = trimmed(line);
    if (t.empty() || t[0] == '#') continue;
    if (t.compare(0, 7, "plugin ") == 0) {
      std::istringstream words(t.substr(7));
      SceneFile::Plugin plugin;
      std::string extra;
      if (!(words >> plugin.className >> plugin.name) || (words >> extra)) return false;
      scene.plugins.push_back(std::move(plugin));
      continue;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos || scene.plugins.empty()) return false;
    std::string property = trimmed(t.substr(0, eq));
    if (property.empty()) return false;
    scene.plugins.back().values.emplace_back(property, trimmed(t.substr(eq + 1)));
  }
  out = std::move(scene);
  return true;
}

}  // namespace tarnsdk
