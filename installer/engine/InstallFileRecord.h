// One FN entry (a file) of a file set of the install script.
#pragma once

#include <cstdint>

#include "engine/TextPool.h"
#include "tutils/PathText.h"

struct InstallFileRecord {
  // The capacities of the texts in bytes (one byte less than their buffers).
  static constexpr int kDestMax = TUtils::kPathBufferSize - 2;
  static constexpr int kAliasMax = 258;
  static constexpr int kFileNameMax = 258;
  static constexpr int kConditionMax = 510;

  int fileSetIndex = 0;  // position of the owning FileSetRecord in the engine's list
  int size = 0;          // size of the payload entry of that alias; 0 without one
  // The texts live in the engine's pool of file texts (Installer::fileTexts).
  PooledText dest;       // Dest: destination folder with variable references
  PooledText alias;      // Alias, or the FN text without its separators
  PooledText fileName;   // the FN text behind its last separator
  PooledText condition;  // the Condition attribute
  uint8_t expandVarsInFile = 0;
  uint8_t executable = 0;
  uint8_t okIfMissing = 0;
  uint8_t stripExeExt = 0;
  uint8_t backupExisting = 0;
  uint8_t logTargets = 0;  // bit 1 action log, bit 2 installs clean-up log
};
