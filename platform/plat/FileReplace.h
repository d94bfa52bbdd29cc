// Replacing a file by another in one step, as writers of user files need: the new content is
// written to a temporary file in the target's folder and then takes the target's place.
#pragma once

#include <string_view>

namespace plat {

// Renames the file `from` over the file `to`, replacing it in one step: a reader sees the old file
// or the new one, never a mix. The new file takes the permission bits of the file it replaces; when
// `to` does not exist yet it gets those of a newly created file (0666 less the process's umask).
// Both paths must lie on one file system (ERROR_NOT_SAME_DEVICE otherwise). A target without the
// owner's write permission is refused with ERROR_ACCESS_DENIED, as Windows refuses to replace a
// read-only file; so is a folder. On failure `from` and `to` are left as they were and lastError
// tells why.
bool replaceFile(std::string_view from, std::string_view to);

}  // namespace plat
