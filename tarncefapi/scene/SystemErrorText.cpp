/*
 * Turns the last error code into text through a fixed table of English sentences, so the wording
 * does not depend on the platform's own message service. The lookup reports an unlisted code as
 * null, and the public function turns that into an empty string.
 */
#include "scene/SystemErrorText.h"

#include "plat/Errors.h"

namespace TarnCef {

namespace {

// The results are string literals, valid for the whole run, so the caller need not free or copy
// them.
const char* messageOf(unsigned code) {
  switch (code) {
    case plat::ERROR_SUCCESS:
      return "The operation completed successfully.";
    case plat::ERROR_INVALID_FUNCTION:
      return "Incorrect function.";
    case plat::ERROR_FILE_NOT_FOUND:
      return "The system cannot find the file specified.";
    case plat::ERROR_PATH_NOT_FOUND:
      return "The system cannot find the path specified.";
    case plat::ERROR_TOO_MANY_OPEN_FILES:
      return "The system cannot open the file.";
    case plat::ERROR_ACCESS_DENIED:
      return "Access is denied.";
    case plat::ERROR_INVALID_HANDLE:
      return "The handle is invalid.";
    case plat::ERROR_NOT_ENOUGH_MEMORY:
      return "Not enough memory resources are available to process this command.";
    case plat::ERROR_SHARING_VIOLATION:
      return "The process cannot access the file because it is being used by another process.";
    case plat::ERROR_FILE_EXISTS:
      return "The file exists.";
    case plat::ERROR_INVALID_PARAMETER:
      return "The parameter is incorrect.";
    case plat::ERROR_DISK_FULL:
      return "There is not enough space on the disk.";
    case plat::ERROR_INVALID_NAME:
      return "The filename, directory name, or volume label syntax is incorrect.";
    case plat::ERROR_MOD_NOT_FOUND:
      return "The specified module could not be found.";
    case plat::ERROR_PROC_NOT_FOUND:
      return "The specified procedure could not be found.";
    case plat::ERROR_DIR_NOT_EMPTY:
      return "The directory is not empty.";
    case plat::ERROR_ALREADY_EXISTS:
      return "Cannot create a file when that file already exists.";
    default:
      return nullptr;
  }
}

}  // namespace

std::string systemErrorText() {
  const char* message = messageOf(plat::lastError());
  // Tested before the string is built, because constructing a std::string from a null pointer is
  // undefined.
  if (!message) return std::string();
  // The table leaves the line ending out, so it is added here once: ERROR_ACCESS_DENIED gives
  // "Access is denied.\r\n".
  return std::string(message) + "\r\n";
}

}  // namespace TarnCef
