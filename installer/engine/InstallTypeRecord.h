// One InstallType element of the install script.
#pragma once

#include "engine/FixedText.h"

struct InstallTypeRecord {
  FixedText<199> name;         // the Name attribute (198 bytes)
  FixedText<199> description;  // text of the first child element Desc; empty when absent
  int defaultFlag = 0;         // Default, kept only when EditFileSets is present as well
  int editFileSets = 0;        // EditFileSets; 0 when absent
};
