/*
 * Maps numeric codes to fixed values through two switches that keep no state. Both take any int,
 * so a number outside the tables gives a fallback instead of a failure.
 */
#include "tutils/ErrorCodes.h"

namespace TUtils {

const char* errorCodeName(int code) {
  switch (code) {
    case 0:
      return "no error";
    case 1:
      return "cannot open file";
    case 2:
      return "error reading file";
    case 3:
      return "error in file format";
    case 4:
      return "cannot allocate memory";
    case 5:
      return "format is not supported";
    case 6:
      return "internal error";
    case 7:
      return "error writing file";
    default:
      return "unknown error";
  }
}

// A result of 0 marks an unlisted code; test for it before dividing by the size.
int formatElementSize(int code) {
  switch (code) {
    case 100:
      return 1;
    case 101:
    case 103:
      return 2;
    case 102:
    case 104:
    case 300:
      return 4;
    case 200:
      return 3;
    case 201:
    case 202:
      return 6;
    case 203:
      return 12;
    case 301:
    case 302:
      return 8;
    case 303:
      return 16;
    default:
      return 0;
  }
}

}  // namespace TUtils
