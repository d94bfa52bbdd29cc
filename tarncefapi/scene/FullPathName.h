// Full paths of files named in scene files, made by the Windows rules of a full path name, against
// a folder given by the caller instead of the process's current folder (which belongs to every
// thread of the host).
#pragma once

#include <string>
#include <string_view>

namespace TarnCef {

// The full form of the path: "/" and "\" both separate and "\" is written; "." parts are dropped
// and ".." removes the part before it (never the root); repeated separators collapse; a trailing
// separator stays. The root is kept from the path when it has one: "X:\" (drive), "\\server\share"
// (network); a rooted path without a drive ("\a") takes the root of the base folder; a relative
// path, and one of the base folder's drive without a separator after the colon ("X:a"), is resolved
// against the base folder, which should itself be full. The empty path gives the empty text.
//
//   fullPathName("maps/wood.png", "C:\\mats")   -> "C:\\mats\\maps\\wood.png"
//   fullPathName("C:/a/../b/./c.png", "D:\\x")  -> "C:\\b\\c.png"
//   fullPathName("\\tex\\a.png", "C:\\mats")     -> "C:\\tex\\a.png"
std::string fullPathName(std::string_view path, std::string_view baseFolder);

// True when the path carries its own root (a drive with a separator after the colon, or a network
// path): its full form does not depend on the base folder.
bool hasOwnRoot(std::string_view path);

}  // namespace TarnCef
