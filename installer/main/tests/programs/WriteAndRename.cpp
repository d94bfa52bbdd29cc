// The control of the block-level power-cut test: a program that saves a file the careless way, or
// the careful one, and then makes its folder lasting.
//
//   write_and_rename <folder> <name> <bytes> [--sync-file]
//
// Writes <bytes> bytes into <folder>/<name>.tmp, syncs that file only with --sync-file, renames it
// to <folder>/<name> and syncs the folder, so that the new name is on disk when it ends. Without
// --sync-file the file's bytes may not be: a power cut after the folder's sync can leave the name
// holding nothing. Exit code 0 when every step succeeded.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5 || (argc == 5 && std::strcmp(argv[4], "--sync-file") != 0)) {
    std::fprintf(stderr, "usage: write_and_rename <folder> <name> <bytes> [--sync-file]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string target = folder + "/" + argv[2];
  const std::string temporary = target + ".tmp";
  const long count = std::atol(argv[3]);
  const std::string bytes(static_cast<size_t>(count > 0 ? count : 0), 'x');
  const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0 || write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      (argc == 5 && fsync(file) != 0) || close(file) != 0) {
    std::perror("write_and_rename: writing");
    return 1;
  }
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rename(temporary.c_str(), target.c_str()) != 0 || dir < 0 || fsync(dir) != 0) {
    std::perror("write_and_rename: renaming");
    return 1;
  }
  close(dir);
  return 0;
}
