// Removing files and folders of a tree. Symbolic links are never followed: a link is removed as a
// link, and what it points to stays.
#pragma once

#include <functional>
#include <string>

// Deletes every file matching the pattern in the folder and all its subfolders (subfolders first),
// removing a folder that became empty when asked. Returns the number of deletion attempts (a
// matching folder counts without being deleted; a matching link is removed itself), -1 for a null
// argument or a missing folder.
int deleteFilesRecursive(const char* folder, const char* pattern, bool removeEmptied);
// The same, leaving every matching file, and every emptied folder, for which `keep` (given its
// path, separators unified to backslashes) answers true.
int deleteFilesRecursive(const char* folder, const char* pattern, bool removeEmptied,
                         const std::function<bool(const std::string&)>& keep);
// The same, calling `removed` (may be empty) with the path (separators unified to backslashes) of
// each file it deleted (false) and each emptied folder it removed (true), files before the folder
// that held them.
int deleteFilesRecursive(const char* folder, const char* pattern, bool removeEmptied,
                         const std::function<bool(const std::string&)>& keep,
                         const std::function<void(const std::string&, bool)>& removed);
// Removes the folder when it is empty, together with each ancestor that holds nothing but the
// removed chain, deepest first. A drive or share root, a known folder of the machine
// (plat::isKnownFolder: profile, documents, desktop, program files, ...), a read-only folder and a
// link never qualify: the chain stops below them. Returns the number of folders removed (0 when
// nothing was removed).
int removeEmptyDirectoryChain(const char* folder);
// Deletes a folder with everything in it (separators unified, trailing ones cut). 1 when the folder
// is gone afterwards (also when it did not exist), 0 otherwise; a drive or share root is refused.
int removeDirectoryTree(const char* path);
