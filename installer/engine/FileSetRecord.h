// One FileSet element of the install script that has a Name.
#pragma once

#include "engine/FixedText.h"

struct FileSetRecord {
  FixedText<199> name;          // the Name attribute (198 bytes)
  FixedText<1023> description;  // the Desc attribute (1022 bytes)
  FixedText<511> condition;     // the Condition attribute (510 bytes): whether the set is installed
};
