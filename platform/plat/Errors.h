// Windows error numbers as the system reports and compares them, and the calling thread's last
// error.
#pragma once

namespace plat {

constexpr unsigned ERROR_SUCCESS = 0;
constexpr unsigned ERROR_INVALID_FUNCTION = 1;
constexpr unsigned ERROR_FILE_NOT_FOUND = 2;
constexpr unsigned ERROR_PATH_NOT_FOUND = 3;
constexpr unsigned ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr unsigned ERROR_ACCESS_DENIED = 5;
constexpr unsigned ERROR_INVALID_HANDLE = 6;
constexpr unsigned ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr unsigned ERROR_BAD_FORMAT = 11;
constexpr unsigned ERROR_NOT_SAME_DEVICE = 17;
constexpr unsigned ERROR_NO_MORE_FILES = 18;
constexpr unsigned ERROR_WRITE_PROTECT = 19;
constexpr unsigned ERROR_GEN_FAILURE = 31;
constexpr unsigned ERROR_SHARING_VIOLATION = 32;
constexpr unsigned ERROR_LOCK_VIOLATION = 33;
constexpr unsigned ERROR_HANDLE_EOF = 38;
constexpr unsigned ERROR_NOT_SUPPORTED = 50;
constexpr unsigned ERROR_FILE_EXISTS = 80;
constexpr unsigned ERROR_INVALID_PARAMETER = 87;
constexpr unsigned ERROR_BROKEN_PIPE = 109;
constexpr unsigned ERROR_DISK_FULL = 112;
constexpr unsigned ERROR_INSUFFICIENT_BUFFER = 122;
constexpr unsigned ERROR_INVALID_NAME = 123;
constexpr unsigned ERROR_MOD_NOT_FOUND = 126;
constexpr unsigned ERROR_PROC_NOT_FOUND = 127;
constexpr unsigned ERROR_DIR_NOT_EMPTY = 145;
constexpr unsigned ERROR_BAD_PATHNAME = 161;
constexpr unsigned ERROR_ALREADY_EXISTS = 183;
constexpr unsigned ERROR_BAD_EXE_FORMAT = 193;
constexpr unsigned ERROR_FILENAME_EXCED_RANGE = 206;
constexpr unsigned ERROR_MORE_DATA = 234;
constexpr unsigned WAIT_TIMEOUT = 258;
constexpr unsigned ERROR_NO_MORE_ITEMS = 259;
constexpr unsigned ERROR_DIRECTORY = 267;
constexpr unsigned ERROR_CANCELLED = 1223;
constexpr unsigned ERROR_INVALID_THREAD_ID = 1444;
constexpr unsigned ERROR_CANT_RESOLVE_FILENAME = 1921;

// The Windows error number that stands for a C library errno value (ERROR_GEN_FAILURE for values
// without a closer match).
unsigned winErrorFromErrno(int err);

// The calling thread's last error, as every failing plat function leaves it.
unsigned lastError();
void setLastError(unsigned code);

// Sets the last error from errno (winErrorFromErrno) and returns it.
unsigned setLastErrorFromErrno(int err);

}  // namespace plat
