// Replacing a file by another in one step, as writers of user files need: the new content is
// written to a temporary file in the target's folder and then takes the target's place.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The file that replacing `path` replaces: the final target of a symbolic link (followed through
// every link of a chain, a relative link read from its own folder), else `path` itself. A Windows
// path; `path` unchanged when it is not a link or the chain cannot be followed (a loop).
std::string replacementTarget(std::string_view path);

// Renames the file `from` over the file `to`, replacing it in one step: a reader sees the old file
// or the new one, never a mix. When `to` is a symbolic link, the link stays and its final target
// (replacementTarget) is replaced, so a writer puts its temporary file beside that target. The new
// file takes the permission bits, owner and group of the file it replaces (owner and group as far
// as the process may give them away); when the target does not exist yet it gets the bits of a
// newly created file (0666 less the process's umask).
// Both paths must lie on one file system (ERROR_NOT_SAME_DEVICE otherwise). A target without the
// owner's write permission is refused with ERROR_ACCESS_DENIED, as Windows refuses to replace a
// read-only file; so is a folder. On failure `from` and `to` are left as they were and lastError
// tells why.
bool replaceFile(std::string_view from, std::string_view to);

}  // namespace plat
