/*
 * Holds one process-wide path buffer; programPath hands out that storage itself, so later
 * setProgramPath calls show through.
 */
#include "tutils/ProgramPath.h"

#include "tutils/BoundedText.h"
#include "tutils/PathText.h"

namespace {
char g_programPath[TUtils::kPathBufferSize] = "bla";
}

void setProgramPath(const char* path) {
  TUtils::copyBounded(g_programPath, path ? path : "", TUtils::kPathBufferSize);
}

char* programPath() { return g_programPath; }
