// The summary of a plugin class for a walk over many plugins: the plugins of a scene come in runs
// of one class, so the last class's summary is kept and the registry asked only when the class
// changes.
#pragma once

#include "scene/PluginMeta.h"

#include <string>

namespace TarnCef {

class ClassSummaryCache {
 public:
  // The summary of the class, or null for a class without described keys.
  const ClassSummary* of(const std::string& className) {
    if (!known_ || className != className_) {
      className_ = className;
      summary_ = getClassSummary(className);
      known_ = true;
    }
    return summary_;
  }

 private:
  std::string className_;
  const ClassSummary* summary_ = nullptr;
  bool known_ = false;
};

}  // namespace TarnCef
