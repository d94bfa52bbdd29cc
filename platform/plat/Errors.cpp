/*
 * Keeps one Windows error number per thread and translates errno values into such numbers. An
 * error set in one thread does not show in another, and it stays until that thread sets the next.
 */
#include "plat/Errors.h"

#include <cerrno>

namespace plat {

namespace {
thread_local unsigned t_lastError = ERROR_SUCCESS;
}

unsigned winErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return ERROR_SUCCESS;
    // ENOENT does not tell a missing file from a missing folder on the way; openFile checks the
    // parent itself and then reports ERROR_PATH_NOT_FOUND instead.
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    // Windows answers access denied when a folder is opened as a file.
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY:
      return ERROR_SHARING_VIOLATION;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case EINVAL:
    case ESRCH:
      return ERROR_INVALID_PARAMETER;
    case EPIPE:
      return ERROR_BROKEN_PIPE;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
    case ETIMEDOUT:
      return WAIT_TIMEOUT;
    case ENOSYS:
    case EOPNOTSUPP:
      return ERROR_NOT_SUPPORTED;
    case ELOOP:
      return ERROR_CANT_RESOLVE_FILENAME;
    case ECANCELED:
      return ERROR_CANCELLED;
    default:
      return ERROR_GEN_FAILURE;
  }
}

unsigned lastError() { return t_lastError; }

void setLastError(unsigned code) { t_lastError = code; }

// The errno value comes as an argument so that a caller can save it before cleanup such as close
// overwrites errno; 0 stores ERROR_SUCCESS.
unsigned setLastErrorFromErrno(int err) {
  t_lastError = winErrorFromErrno(err);
  return t_lastError;
}

}  // namespace plat
