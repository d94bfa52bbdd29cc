/*
 * Formats messages into fixed stack buffers and sends them to the debugger output or to a numbered
 * log file. The log functions build the file name and open the file anew on each call, keeping no
 * state in between.
 */
#include "tutils/Diagnostics.h"

#include <cstdarg>
#include <cstdio>

#include "plat/DebugOutput.h"
#include "plat/FileHandle.h"
#include "tutils/BoundedText.h"
#include "tutils/FileOpen.h"
#include "tutils/TempFolders.h"

namespace TUtils {

void debugPrint(const char* format, ...) {
  char buffer[4096] = {};
  va_list args;
  va_start(args, format);
  formatTextV(buffer, sizeof buffer, format ? format : "", args);
  va_end(args);
  plat::outputDebugString(buffer);
}

int checkHeap() {
  debugPrint("[TUtils::checkHeap] The heap walk is not available on this platform.\n");
  return kHeapWalkNotAvailable;
}

namespace {

void debugLogName(int number, char* name, int size) {
  char temp[1024];
  getTempPathAnsi(temp, sizeof temp);
  // The callers' 1200 bytes suffice: at most 1023 for the folder, 1 for the separator, 13 for the
  // fixed name and 11 for the number.
  formatText(name, size, "%s%starn_dbg_log_%d", temp, "\\", number);
}

}  // namespace

int clearDebugLog(int number) {
  char name[1200];
  debugLogName(number, name, sizeof name);
  // Opening in "w" mode does the work by creating or truncating the file; nothing is written.
  plat::FileHandle emptied(fopenUtf8(name, "wt"));
  return 0;
}

int appendDebugLog(int number, const char* format, ...) {
  char name[1200];
  debugLogName(number, name, sizeof name);
  plat::FileHandle f(fopenUtf8(name, "at"));
  if (!f) return 0;
  char text[1023];
  va_list args;
  va_start(args, format);
  formatTextV(text, sizeof text, format ? format : "", args);
  va_end(args);
  std::fputs(text, f.get());
  return 0;
}

}  // namespace TUtils
