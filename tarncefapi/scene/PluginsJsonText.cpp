#include "scene/PluginsJsonText.h"

#include "scene/CriticalSectionLock.h"
#include "scene/FileHelpers.h"
#include "scene/ModuleFolder.h"

namespace TarnCef {

namespace {

struct PluginsJsonCache {
  CriticalSection lock;
  std::string text;
};

// Never destroyed: threads of the host may still read it while the process exits.
PluginsJsonCache& cache() {
  static PluginsJsonCache* const instance = new PluginsJsonCache;
  return *instance;
}

// Made as the library loads (the file is read on first use): the making is then never under way
// when a thread forks.
[[maybe_unused]] const bool kCacheMadeAtLoad = (cache(), true);

}  // namespace

bool loadPluginsJsonText(std::string& out) {
  auto& c = cache();
  CriticalSectionLock guard(c.lock);
  if (c.text.empty()) {
    const std::string path = moduleFolder() + "/TarnPlugins.json";
    std::string text;
    if (!readWholeFile(path, true, text)) return false;
    c.text = std::move(text);
  }
  out = c.text;
  return true;
}

}  // namespace TarnCef
