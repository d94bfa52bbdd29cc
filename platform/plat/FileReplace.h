// Replacing a file by another in one step, as writers of user files need: the new content is
// written to a temporary file in the target's folder and then takes the target's place.
//
// Every such temporary file is named after its target ("~" + the target's name + "." + six random
// characters + ".tmp"), so that one left behind by a writer that was killed half way can be found
// from the target and removed (removeReplacementLeftovers).
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// What replacing a symbolic link at the target does: follow it (replaceFile, the default of
// writers of a user's file that the user may keep elsewhere), or replace the link itself, never
// writing where it leads (what gives back a saved copy does: a link that stands where the file was
// is not the user's file).
enum class LinkAtTarget { kFollow, kReplace };
// replaceFile, or with kReplace the new file takes the place of `to` itself, link or file; a new
// file in place of a link gets the bits of a newly created file.
bool replaceFile(std::string_view from, std::string_view to, LinkAtTarget links);

// Creates, exclusively and empty (mode 0600), the temporary file that is to take the place of
// `target`: "~" + the first 64 bytes of the target's name + "." + six random characters + ".tmp",
// in the folder of the file that replacing `target` replaces (replacementTarget). Its Windows path,
// or "" with lastError set (ERROR_PATH_NOT_FOUND for a missing folder).
std::string createReplacementFile(std::string_view target);
// The same with kReplace: in the folder of `target` itself, whatever a link there leads to.
std::string createReplacementFile(std::string_view target, LinkAtTarget links);

// Removes the temporary files createReplacementFile made for `target` that never took its place (a
// writer killed between creating one and the rename). Only names of exactly that form are touched.
// The number of files removed.
int removeReplacementLeftovers(std::string_view target);
// The same for many targets, looking into each of their folders once.
int removeReplacementLeftovers(const std::vector<std::string>& targets);

}  // namespace plat
