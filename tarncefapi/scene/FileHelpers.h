// File tests, the current directory and path pieces shared by the scene library.
#pragma once

#include <string>
#include <string_view>

namespace TarnCef {

// True when the file opens for reading (it is closed again at once).
bool canOpenForReading(const std::string& path);

// The whole content of a file, read as text mode gives it (CR LF read as LF) or in binary mode,
// appended to the out text; false when it cannot be opened or a read fails (in text mode nothing is
// appended then, in binary mode what was read stays appended).
bool readWholeFile(const std::string& path, bool textMode, std::string& out);

// Creates the folder and its missing parents ("/" turned into "\", but in a host path that begins
// with "/"). True also when it exists already; false for a path that is not full (a drive, network,
// rooted or host path) or when a level cannot be made (a file of that name among others).
bool createDirectoryPath(const std::string& path);

// Copies a file, replacing an existing target; true on success.
bool copyFileOver(const std::string& source, const std::string& target);

// The temporary folder: the first of the environment variables TMP, TEMP and USERPROFILE that is
// set, or else the machine's own temporary folder. Always true.
bool tempFolder(std::string& out);

// The process's current directory; empty when it cannot be read.
std::string currentDirectory();

// Changes the current directory to the folder and returns the previous one. A folder that cannot
// be entered leaves the current directory unchanged (not reported).
std::string pushCurrentDirectory(const std::string& folder);

// Changes the current directory back to a text that pushCurrentDirectory returned.
void popCurrentDirectory(std::string saved);

// The file name with its extension: what follows the last "/" or "\" (or a drive "X:"). Safe on
// any number of threads at once.
std::string fileNameOfPath(std::string_view path);

}  // namespace TarnCef
