/*
 * Opens and syncs C streams through the platform layer; a null or empty path or a null mode fails
 * early with EINVAL.
 */
#include "tutils/FileOpen.h"

#include <cerrno>

#include "plat/File.h"
#include "plat/StreamFile.h"

namespace TUtils {

FILE* fopenUtf8(const char* path, const char* mode) {
  if (!path || !*path || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  return plat::openFile(path, mode);
}

int commitFile(FILE* stream) { return plat::syncFile(stream) ? 0 : -1; }

}  // namespace TUtils

FILE* openFile(const char* path, const char* mode) { return TUtils::fopenUtf8(path, mode); }
