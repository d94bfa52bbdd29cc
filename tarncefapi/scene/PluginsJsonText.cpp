#include "scene/PluginsJsonText.h"

#include "scene/CriticalSectionLock.h"
#include "scene/ModuleFolder.h"

#include "plat/File.h"

#include <cstdio>

namespace TarnCef {

namespace {

struct PluginsJsonCache {
  CriticalSection lock;
  std::string text;
};

PluginsJsonCache& cache() {
  static PluginsJsonCache instance;
  return instance;
}

}  // namespace

bool loadPluginsJsonText(std::string& out) {
  auto& c = cache();
  CriticalSectionLock guard(c.lock);
  if (c.text.empty()) {
    const std::string path = moduleFolder() + "/TarnPlugins.json";
    FILE* file = plat::openFile(path, "r");
    if (!file) return false;
    if (std::fseek(file, 0, SEEK_END) == 0) {
      const long size = std::ftell(file);
      if (size > 0) c.text.reserve(static_cast<size_t>(size));
      std::fseek(file, 0, SEEK_SET);
    }
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) c.text.append(buffer, count);
    std::fclose(file);
  }
  out = c.text;
  return true;
}

}  // namespace TarnCef
