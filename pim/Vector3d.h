// ArchVisionPluginSample::Vector3d: three doubles (exported).
#pragma once

#include "pim/ModuleExport.h"

namespace ArchVisionPluginSample {

// The members are public and have no default initialisers, so every constructor has to set all
// three of them.
class PIM_EXPORTED Vector3d {
 public:
  Vector3d();  // 0, 0, 0
  Vector3d(double x, double y, double z);
  Vector3d(const Vector3d& other);
  Vector3d& operator=(const Vector3d& other);

  double x;
  double y;
  double z;
};

}  // namespace ArchVisionPluginSample
