// ArchVisionPluginSample::Vector2d: two doubles (exported).
#pragma once

#include "pim/ModuleExport.h"

namespace ArchVisionPluginSample {

// The members are public and have no default initialisers, so every constructor has to set both of
// them.
class PIM_EXPORTED Vector2d {
 public:
  Vector2d();  // 0, 0
  Vector2d(double x, double y);
  Vector2d(const Vector2d& other);
  Vector2d& operator=(const Vector2d& other);

  double x;
  double y;
};

}  // namespace ArchVisionPluginSample
