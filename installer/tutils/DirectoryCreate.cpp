#include "tutils/DirectoryCreate.h"

#include <cstring>

#include "plat/Errors.h"
#include "plat/FileOps.h"
#include "tutils/BoundedText.h"
#include "tutils/FileSystem.h"
#include "tutils/PathText.h"

int createDirectoriesCounted(const char* path, int* count) {
  if (count) *count = 0;
  if (!path) return -1;
  char work[TUtils::kPathBufferSize];
  TUtils::copyBounded(work, path, sizeof work);
  int len = static_cast<int>(std::strlen(work));
  if (len <= 3) return 0;
  for (int i = 3; i < len; ++i) {
    if (work[i] != '/' && work[i] != '\\') continue;
    work[i] = '\0';
    if (!TUtils::fileExists(work)) {
      if (!TUtils::createDirectory(work)) return -1;
      if (count) ++*count;
    }
    work[i] = '\\';
  }
  return 0;
}

int createDirectories(const char* path) { return createDirectoriesCounted(path, nullptr); }

int missingDirectories(const char* path) {
  if (!path) return 0;
  char work[TUtils::kPathBufferSize];
  TUtils::copyBounded(work, path, sizeof work);
  const int len = static_cast<int>(std::strlen(work));
  int missing = 0;
  for (int i = 3; i < len; ++i) {
    if (work[i] != '/' && work[i] != '\\') continue;
    work[i] = '\0';
    if (missing > 0 || !TUtils::fileExists(work)) ++missing;
    work[i] = '\\';
  }
  return missing;
}

namespace TUtils {

int makeDirectoryPath(const char* path) {
  if (!path || !*path) return 0;
  char work[1024];
  copyBounded(work, path, sizeof work);
  int len = static_cast<int>(std::strlen(work));
  if (len >= 260) return 0;
  for (char* p = work; *p; ++p)
    if (*p == '/') *p = '\\';
  int start = 0;
  if (len >= 3 && work[1] == ':' && work[2] == '\\') {
    start = 2;
  } else if (len >= 2 && work[0] == '\\' && work[1] == '\\') {
    const char* serverEnd = std::strchr(work + 2, '\\');
    start = serverEnd ? static_cast<int>(serverEnd - work) : len;
  }
  while (start < len && work[start] == '\\') ++start;
  for (int i = start; i < len; ++i) {
    if (work[i] != '\\') continue;
    char keep = work[i + 1];
    work[i + 1] = '\0';
    bool ok = plat::createDirectory(work) || plat::lastError() == plat::ERROR_ALREADY_EXISTS;
    work[i + 1] = keep;
    if (!ok) return 0;
  }
  return 1;
}

}  // namespace TUtils
