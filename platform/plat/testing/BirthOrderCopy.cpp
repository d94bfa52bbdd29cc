/*
 * Lists the source tree with birth times, sorts the list, and makes the entries one after another
 * in that order. A second pass then sets the folders' modes and times. File system exceptions end
 * the copy and become the error text.
 */
#include "plat/testing/BirthOrderCopy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace plat::testing {

bool copyTreeInBirthOrder(const std::string& from, const std::string& to, std::string* error) {
  struct Made {
    fs::path relative;
    fs::file_status status;
    long long born;
  };
  std::error_code ignored;
  fs::remove_all(to, ignored);
  try {
    std::vector<Made> entries;
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator();
         ++it) {
      struct statx made = {};
      if (::statx(AT_FDCWD, it->path().c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &made) != 0) {
        if (error) *error = "cannot read the birth time of " + it->path().string();
        return false;
      }
      // Seconds and nanoseconds are joined into one number to sort by: 2 s and 5 ns give
      // 2000000005.
      entries.push_back(
          {fs::relative(it->path(), from), it->symlink_status(),
           static_cast<long long>(made.stx_btime.tv_sec) * 1000000000 + made.stx_btime.tv_nsec});
    }
    // Stable, so entries with equal times keep the order of the walk, in which a folder precedes
    // its contents.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Made& a, const Made& b) { return a.born < b.born; });
    fs::create_directories(to);
    for (const Made& entry : entries) {
      const fs::path source = fs::path(from) / entry.relative;
      const fs::path target = fs::path(to) / entry.relative;
      // A folder can be younger than a file moved into it, so the parent may not have had its turn
      // yet.
      fs::create_directories(target.parent_path());
      if (fs::is_symlink(entry.status)) {
        fs::copy_symlink(source, target);
      } else if (fs::is_directory(entry.status)) {
        fs::create_directory(target);
      } else {
        fs::copy_file(source, target, fs::copy_options::overwrite_existing);
        fs::last_write_time(target, fs::last_write_time(source));
      }
    }
    // The folders' modes and times once nothing more is made in them.
    for (const Made& entry : entries) {
      if (fs::is_symlink(entry.status) || !fs::is_directory(entry.status)) continue;
      const fs::path target = fs::path(to) / entry.relative;
      // Left until now because a folder without write permission could refuse new entries, and
      // each new entry would change its modification time.
      fs::permissions(target, entry.status.permissions());
      fs::last_write_time(target, fs::last_write_time(fs::path(from) / entry.relative));
    }
    fs::permissions(to, fs::status(from).permissions());
  } catch (const fs::filesystem_error& failure) {
    if (error) *error = failure.what();
    return false;
  }
  return true;
}

}  // namespace plat::testing
