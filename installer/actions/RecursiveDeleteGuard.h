// The guard in front of deletes that reach into whole folder trees.
//
// Such deletes (the script's UninstallWildcards, removing folders with their contents) run on paths
// built from variables the user typed; an empty variable or a mistyped folder must not turn them
// loose on a drive, on the system or on a user's profile. A folder is refused when it is empty or
// relative (no drive or server share), a drive or share root, has fewer than two components after
// its drive or share ("C:\App" has one; "C:\Program Files\Tarn" has two), or is one of the
// machine's well-known folders (Program Files, ProgramData, Windows and its system folders, the
// users' folders, the user's profile and the folders in it) or holds one of them. "." and ".."
// components are resolved first; letter case is ignored.
#pragma once

#include <string>

// True when a recursive delete may work in the folder; otherwise false with the reason in *why
// (may be null).
bool recursiveDeleteAllowed(const char* folder, std::string* why);
