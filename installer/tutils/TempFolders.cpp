/*
 * Serves the platform's temporary and current folders to callers that pass fixed buffers or take a
 * CharString. In the two temporary folder functions, the path is tested for emptiness and size
 * first, then copied and stripped of trailing separators. changeToFileFolder moves the current
 * folder of the whole process, so relative paths resolved afterwards, here or elsewhere, start
 * from the new place.
 */
#include "tutils/TempFolders.h"

#include <cstring>
#include <string>

#include "plat/KnownFolders.h"
#include "plat/Paths.h"
#include "tutils/BoundedText.h"
#include "plat/FileOps.h"
#include "tutils/PathClean.h"
#include "tutils/PathText.h"

int tempDirectory(char* buffer, int size) {
  if (!buffer || size < 1) return 1;
  std::string t = plat::tempFolder();
  // The NUL needs a byte too: with size 260, 259 characters fit and 260 are refused.
  if (t.empty() || static_cast<int>(t.size()) >= size) {
    buffer[0] = '\0';
    return 1;
  }
  TUtils::copyBounded(buffer, t.c_str(), size);
  TUtils::stripTrailingSeparators(buffer, size);
  return 0;
}

namespace TUtils {

int getTempPathAnsi(char* buffer, int size) {
  if (!buffer || size < 1) return 0;
  std::string t = plat::tempFolder();
  // A folder that is too long is replaced as well, not cut.
  if (t.empty() || static_cast<int>(t.size()) >= size) t = "C:";
  copyBounded(buffer, t.c_str(), size);
  return stripTrailingSeparators(buffer, size);
}

CharString currentDirectory() {
  std::string cwd = plat::toWindowsPath(".");
  if (cwd.empty()) return CharString();
  return CharString(cwd.c_str());
}

int changeToFileFolder(const char* fileName, char* out, int size) {
  if (out && size > 0) out[0] = '\0';
  if (!fileName || !*fileName) return 0;
  CharString full = isAbsolutePath(fileName) ? normalisePath(fileName)
                                             : joinPath(currentDirectory().text(), fileName);
  if (full.length() > 1000) return 0;
  CharString folder = parentPath(full.text());
  if (folder.isNull()) return 0;
  std::string f(folder.text());
  if (f.size() > 260) return 0;
  f += '\\';
  if (!plat::setCurrentDirectory(f)) return 0;
  // Filled only after the change succeeded, so a failure leaves out empty.
  if (out && size > 0) copyBounded(out, f.c_str(), size);
  return 1;
}

CharString makeTempName(const char* prefix, const char* suffix) {
  std::string p = prefix ? prefix : "";
  size_t sep = p.find_last_of("/\\");
  std::string folder = sep == std::string::npos ? std::string() : p.substr(0, sep + 1);
  std::string name = sep == std::string::npos ? p : p.substr(sep + 1);
  std::string made =
      plat::createTempFile(folder.empty() ? "." : folder, name, suffix ? suffix : "");
  if (made.empty()) return CharString();
  // Only the name is taken from the created path; the caller's own folder part goes back in front,
  // so a prefix "out/ab" gives a result that still begins with "out/".
  size_t last = made.find_last_of('\\');
  std::string result = folder + (last == std::string::npos ? made : made.substr(last + 1));
  return CharString(result.c_str());
}

}  // namespace TUtils
