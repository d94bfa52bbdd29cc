// A reference for the installer's benchmarks: what a program that puts a product's files on disk
// for good must do at least. `tar_and_sync ARCHIVE FOLDER` extracts the archive into the folder
// with `tar -xf` (tar's own work: reading the archive, making the folders and files), then forces
// every file it made, every folder of the tree and the folder that holds FOLDER (their new names)
// to disk, 64 at once from as many threads: the syncs the installer issues together at the end of
// its copy step. Exit status 0 when everything was extracted and synced.
//
// Its processor time (user and system, tar's included) is what a benchmark reads from the run:
// a process's waited-for children count in its own.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

constexpr size_t kSyncsAtOnce = 64;

// Runs tar -xf ARCHIVE -C FOLDER: true when it exited with 0.
bool extract(const std::string& archive, const std::string& folder) {
  std::vector<std::string> args = {"tar", "-xf", archive, "-C", folder};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "tar", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every file and folder below `folder` (the folder itself among the folders).
bool walk(const std::string& folder, std::vector<std::string>* files,
          std::vector<std::string>* folders) {
  folders->push_back(folder);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  bool all = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      all = false;
    } else if (S_ISDIR(st.st_mode)) {
      all = walk(path, files, folders) && all;
    } else {
      files->push_back(path);
    }
  }
  ::closedir(dir);
  return all;
}

// fsync of every file and folder, kSyncsAtOnce at a time: true when each one succeeded.
bool syncAll(const std::vector<std::string>& files, const std::vector<std::string>& folders) {
  std::vector<std::pair<const std::string*, bool>> paths;
  for (const std::string& file : files) paths.emplace_back(&file, false);
  for (const std::string& folder : folders) paths.emplace_back(&folder, true);
  std::atomic<size_t> next{0};
  std::atomic<bool> all{true};
  auto work = [&] {
    for (size_t i = next++; i < paths.size(); i = next++) {
      const int fd = ::open(paths[i].first->c_str(),
                            O_RDONLY | O_CLOEXEC | (paths[i].second ? O_DIRECTORY : 0));
      if (fd < 0 || ::fsync(fd) != 0) all = false;
      if (fd >= 0) ::close(fd);
    }
  };
  std::vector<std::thread> threads;
  const size_t helpers = std::min(kSyncsAtOnce, paths.size());
  for (size_t i = 1; i < helpers; ++i) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tar_and_sync ARCHIVE FOLDER\n");
    return 2;
  }
  const std::string folder = argv[2];
  if (!extract(argv[1], folder)) return 1;
  std::vector<std::string> files, folders;
  if (!walk(folder, &files, &folders)) return 1;
  const size_t slash = folder.find_last_of('/');
  folders.push_back(slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash));
  return syncAll(files, folders) ? 0 : 1;
}
