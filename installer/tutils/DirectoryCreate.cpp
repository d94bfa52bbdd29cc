#include "tutils/DirectoryCreate.h"

#include <cstring>

#include "plat/Errors.h"
#include "plat/FileOps.h"
#include "tutils/BoundedText.h"
#include "tutils/FileSystem.h"
#include "tutils/PathText.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// True when a step of the first `length` characters is "." or "..": the folder they name then
// says nothing about the folders written before such a step.
bool hasDotStep(const char* path, int length) {
  for (int start = 0; start < length;) {
    int end = start;
    while (end < length && !isSeparator(path[end])) ++end;
    const int step = end - start;
    if ((step == 1 || step == 2) && path[start] == '.' && (step == 1 || path[start + 1] == '.')) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

int createDirectoriesCounted(const char* path, int* count) {
  if (count) *count = 0;
  if (!path) return -1;
  char work[TUtils::kPathBufferSize];
  TUtils::copyBounded(work, path, sizeof work);
  int len = static_cast<int>(std::strlen(work));
  if (len <= 3) return 0;
  // A drive root ("C:\") is passed over, and so are the server and share of a network path: they
  // are no folders to make.
  int start = 3;
  if (isSeparator(work[0]) && isSeparator(work[1])) {
    // "\\server\share\...": the scan starts after the separator that ends the share's name.
    start = 2;
    for (int names = 0; names < 2 && start < len; ++names) {
      while (start < len && !isSeparator(work[start])) ++start;
      ++start;
    }
  }
  // When the last folder of the path is there, so is every folder above it, and nothing is to be
  // made: one look instead of one for each level (a copy step asks for every file it writes).
  int last = len - 1;
  while (last >= start && !isSeparator(work[last])) --last;
  if (last >= start && isSeparator(work[last]) && !hasDotStep(work, last)) {
    work[last] = '\0';
    const bool there = TUtils::fileExists(work);
    work[last] = '\\';
    if (there) return 0;
  }
  for (int i = start; i < len; ++i) {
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
  // When the last folder of the path is there, so is every folder above it: one look (a copy step
  // asks for every file it writes).
  int last = len - 1;
  while (last > 3 && !isSeparator(work[last])) --last;
  if (last > 3 && !hasDotStep(work, last)) {
    work[last] = '\0';
    const bool there = TUtils::fileExists(work);
    work[last] = '\\';
    if (there) return 0;
  }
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
