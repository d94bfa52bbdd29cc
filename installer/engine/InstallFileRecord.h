// One FN entry (a file) of a file set of the install script.
#pragma once

#include <cstdint>

#include "engine/FixedText.h"

// Dest holds one byte less than a path buffer.
using DestText = FixedText<TUtils::kPathBufferSize - 1>;

struct InstallFileRecord {
  int fileSetIndex = 0;     // position of the owning FileSetRecord in the engine's list
  DestText dest;            // Dest: destination folder with variable references
  FixedText<259> alias;     // Alias, or the FN text without its separators (258 bytes)
  FixedText<259> fileName;  // the FN text behind its last separator (258 bytes)
  int size = 0;             // size of the payload entry of that alias; 0 without one
  uint8_t expandVarsInFile = 0;
  uint8_t executable = 0;
  uint8_t okIfMissing = 0;
  uint8_t stripExeExt = 0;
  uint8_t backupExisting = 0;
  uint8_t logTargets = 0;    // bit 1 action log, bit 2 installs clean-up log
  FixedText<511> condition;  // the Condition attribute (510 bytes)
};
