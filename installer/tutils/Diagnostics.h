// Diagnostics: printing to the debugger output, the heap check, numbered debug log files.
#pragma once

#include "tutils/FormatAttr.h"

namespace TUtils {

// Formats at most 4095 characters and passes them to the debugger output.
void debugPrint(const char* format, ...) TUTILS_PRINTF_FORMAT(1, 2);

// Results of checkHeap: the walk reached the end of the heap, or the walk is not available.
const int kHeapEnd = -5;
const int kHeapWalkNotAvailable = -100;
// Walks the heap looking for freed blocks that were written to. This platform's allocator offers no
// such walk: the check reports "not available" on the debugger output and returns
// kHeapWalkNotAvailable.
int checkHeap();

// Creates or empties the numbered debug log file "tarn_dbg_log_<number>" in the temporary folder.
// Returns 0 (a file that cannot be opened is skipped).
int clearDebugLog(int number);
// Appends formatted text (at most 1022 characters, no line end added) to that file. Returns 0.
int appendDebugLog(int number, const char* format, ...) TUTILS_PRINTF_FORMAT(2, 3);

}  // namespace TUtils
