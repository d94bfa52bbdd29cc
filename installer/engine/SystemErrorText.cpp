/*
 * Turns an error number into a message by searching a fixed table from the top, the number being
 * appended in either case so that a failure can be identified even without a known wording. The
 * variant without an argument only supplies the thread's current error and leaves the wording to
 * the other.
 */
#include "engine/SystemErrorText.h"

#include "plat/Errors.h"

namespace {

struct Known {
  unsigned code;
  const char* text;
};

// The wordings carry no final full stop, since the number follows them in parentheses. A code
// added here needs no other change.
const Known kKnown[] = {
    {plat::ERROR_FILE_NOT_FOUND, "The system cannot find the file specified"},
    {plat::ERROR_PATH_NOT_FOUND, "The system cannot find the path specified"},
    {plat::ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file"},
    {plat::ERROR_ACCESS_DENIED, "Access is denied"},
    {plat::ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available"},
    {plat::ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive"},
    {plat::ERROR_INVALID_PARAMETER, "The parameter is incorrect"},
    {plat::ERROR_WRITE_PROTECT, "The media is write protected"},
    {plat::ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process"},
    {plat::ERROR_FILE_EXISTS, "The file exists"},
    {plat::ERROR_DISK_FULL, "There is not enough space on the disk"},
    {plat::ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect"},
    {plat::ERROR_DIR_NOT_EMPTY, "The directory is not empty"},
    {plat::ERROR_BAD_PATHNAME, "The specified path is invalid"},
    {plat::ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists"},
    {plat::ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long"},
    {plat::ERROR_DIRECTORY, "The directory name is invalid"},
    {plat::ERROR_CANT_RESOLVE_FILENAME, "The name of the file cannot be resolved by the system"},
};

}  // namespace

std::string systemErrorText(unsigned code) {
  const std::string number = "error " + std::to_string(code);
  for (const Known& known : kKnown) {
    if (known.code == code) return std::string(known.text) + " (" + number + ")";
  }
  return number;
}

// The error is read at the moment of this call, so call it right after the failure, before another
// system call can replace the number.
std::string lastSystemErrorText() { return systemErrorText(plat::lastError()); }
