// The emulated machine root and the mapping between Windows paths and host paths.
//
// Windows path                         host path
//   C:\a\b (any drive but Z, either      $PLAT_ROOT/drive_c/a/b
//   separator, any letter case)
//   Z:\a\b                               /a/b
//   \\server\share\a                     $PLAT_ROOT/unc/server/share/a
//   \a\b (rooted, no drive)              $PLAT_ROOT/drive_c/a/b (the current drive)
//   /a/b (a host path, as the in-process  /a/b
//   services give them)
//   relative                             relative to the current folder
//
// ".." and "." are resolved before mapping, so no Windows path leaves its drive folder (or, for a
// network path, its server and share).
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Host path of the machine root: $PLAT_ROOT made absolute, or "plat-root" under the user's XDG
// data folder when it is not set. Read on every call, so a test may change it at any time.
std::string machineRoot();

// Host path for a Windows path by the table above; "" for an empty path. Text after a NUL byte is
// ignored. Mapping a drive path prepares the machine root (known folders) on first use.
std::string toHostPath(std::string_view windowsPath);

// Windows path for a host path: under $PLAT_ROOT/drive_x it is "X:\...", under $PLAT_ROOT/unc it is
// "\\server\share\...", anything else "Z:\...". Relative paths are taken from the current folder.
// "" for an empty path.
std::string toWindowsPath(std::string_view hostPath);

// A host path made absolute against the current folder, with ".", ".." and repeated slashes
// removed by text (symbolic links are not followed). "" for an empty path.
std::string absoluteHostPath(std::string_view hostPath);

}  // namespace plat
