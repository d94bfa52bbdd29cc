#include "engine/CleanupLog.h"

void CleanupLog::clear() {
  for (auto& l : lists_) l.clear();
}
