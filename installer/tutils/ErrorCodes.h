// The library's error codes and their names.
#pragma once

namespace TUtils {

enum ErrorCode {
  kErrNone = 0,
  kErrCannotOpenFile = 1,
  kErrReadingFile = 2,
  kErrFileFormat = 3,
  kErrCannotAllocate = 4,
  kErrFormatNotSupported = 5,
  kErrInternal = 6,
  kErrWritingFile = 7,
};

// "no error", "cannot open file", "error reading file", "error in file format",
// "cannot allocate memory", "format is not supported", "internal error", "error writing file";
// "unknown error" for any other code.
const char* errorCodeName(int code);

// Byte size of one element of a format code (100: 1; 101, 103: 2; 102, 104, 300: 4; 200: 3; 201,
// 202: 6; 203: 12; 301, 302: 8; 303: 16); 0 for any other code.
int formatElementSize(int code);

}  // namespace TUtils
