// Creating the folders of a path.
#pragma once

// Creates every missing folder of the path up to its last separator, looking at separators from the
// fourth character on (so a drive root such as "C:\" is skipped), or, for a network path, after its
// server and share ("\\server\share\", which no one can create: the share is there or not); the
// text after the last separator is a file name and is not created. 0, or -1 for a null path or at
// the first failure (folders made before it stay).
int createDirectories(const char* path);
// The same, counting the folders it created into *count.
int createDirectoriesCounted(const char* path, int* count);
// The number of folders createDirectoriesCounted would create for the path now: those missing.
int missingDirectories(const char* path);

namespace TUtils {

// Creates every folder of the path that ends at a separator, after its root (a drive root or a
// server name); for paths under 260 characters. 1, or 0 for a null, empty or long path or a
// failure.
int makeDirectoryPath(const char* path);

}  // namespace TUtils
