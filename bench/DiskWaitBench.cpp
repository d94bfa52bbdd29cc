// The installer's waits for the disk while another program writes: the packed installer of this
// build installing a product of 500 files ("-gui=0 -auto") beside `tar -xf` of the same files
// followed by one sync of their file system (`sync -f`), the least a program that puts the files
// on disk for good must wait for. Two cases:
//   - a first installation into a fresh machine root, beside tar into a fresh folder;
//   - a new version installed over an earlier one whose every file it replaces (BackupExisting,
//     each saved into the backup file first), beside tar of the new files over the earlier ones.
// Each case runs on a quiet disk and with a writer: a process of this benchmark that rewrites a
// large file in the same temporary folder (the same file system) without a pause and never syncs
// it, so that the page cache holds as much data waiting for the disk as the kernel lets it (its
// dirty limit: vm.dirty_bytes, or vm.dirty_ratio of the memory that may hold file data, read from
// /proc/meminfo) and the disk writes it out without end, as a program saving a large file makes it.
// A sync of the file system waits for all of it; a program that waits only for its own files does
// not. The writer's file is a quarter larger than that limit (DISK_WAIT_WRITER_MB megabytes when
// set); the timed rounds begin once the cache holds most of the limit.
//
// Ours and the reference run in rounds, the first of a round alternating, after one untimed round;
// the figure is the median of the per-round ratios (our time / the reference's: below 1 we are
// faster) with the lowest and highest, beside each side's median time; each round is printed too,
// with the data waiting for the disk (Dirty and Writeback of /proc/meminfo) at the start and the
// end of each side, lowest and highest. The earlier version and the earlier files of the second
// case are put there untimed. Everything is removed at the end.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchProduct.h"
#include "ChildRun.h"
#include "plat/KnownFolders.h"
#include "plat/Registry.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "plat/testing/ScopedTempFolder.h"

namespace {

using benchproduct::freshMachine;
using benchproduct::Product;
using benchproduct::Variant;

constexpr long kFiles = 500;
constexpr int kRounds = 7;

std::unique_ptr<plat::testing::ScopedTempFolder> g_temp;

// A product of kFiles text files of 2 000 to 3 999 bytes, one product for all three (its earlier
// and later versions install over each other); `salt` draws other bytes, `backupExisting` marks
// every file so.
bool makeProduct(const std::string& name, uint64_t salt, bool backupExisting, Product* product) {
  Variant variant;
  variant.backupExisting = backupExisting;
  variant.salt = salt;
  variant.fullName = "Disk Wait";
  return benchproduct::makeProduct(*g_temp, name, kFiles, "", product, 0, 2000, 2000, variant);
}

// A figure of /proc/meminfo in bytes (0 when it cannot be read).
long long meminfoBytes(const char* key) {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  long long kb = 0;
  std::string unit;
  while (meminfo >> name >> kb) {
    std::getline(meminfo, unit);
    if (name == std::string(key) + ":") return kb * 1024;
  }
  return 0;
}

long long procNumber(const char* path) {
  std::ifstream file(path);
  long long value = 0;
  return file >> value ? value : 0;
}

// The most the page cache may hold of data waiting for the disk before writers are made to wait:
// vm.dirty_bytes, or vm.dirty_ratio percent of the memory that may hold file data (free, and the
// page cache's file pages).
long long dirtyLimitBytes() {
  const long long bytes = procNumber("/proc/sys/vm/dirty_bytes");
  if (bytes > 0) return bytes;
  const long long dirtyable =
      meminfoBytes("MemFree") + meminfoBytes("Active(file)") + meminfoBytes("Inactive(file)");
  return dirtyable / 100 * procNumber("/proc/sys/vm/dirty_ratio");
}

// The data waiting for the disk now: dirty pages and pages being written.
long long waitingBytes() { return meminfoBytes("Dirty") + meminfoBytes("Writeback"); }

constexpr long long kMb = 1 << 20;

// A process that rewrites a large file without a pause until it is stopped.
class Writer {
 public:
  explicit Writer(long megabytes) : megabytes_(megabytes) {}
  ~Writer() { stop(); }
  // Starts the writer and waits until the cache holds three quarters of the dirty limit (or the
  // whole file, or a minute passed).
  bool start(long long limit) {
    path_ = g_temp->file("writer.bin");
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      std::vector<char> block(size_t(1) << 20, 'w');
      for (unsigned pass = 0; fd >= 0; ++pass) {
        block[0] = static_cast<char>(pass);
        for (long i = 0; i < megabytes_; ++i) {
          if (::pwrite(fd, block.data(), block.size(), off_t(i) << 20) < 0) ::_exit(1);
        }
      }
      ::_exit(1);
    }
    const long long enough = std::min(limit / 4 * 3, megabytes_ * kMb);
    for (int tenth = 0; tenth < 600 && waitingBytes() < enough; ++tenth) ::usleep(100000);
    return true;
  }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    ::unlink(path_.c_str());
  }

 private:
  long megabytes_;
  pid_t pid_ = -1;
  std::string path_;
};

// The seconds of a run, -1 when it failed.
double timed(const std::vector<std::string>& args) {
  const ChildRun run = runChild(args, ChildOutput::kNone);
  return run.status == 0 ? run.seconds : -1;
}

// Ours: the installation (over the earlier version when there is one) in a fresh machine root.
double ours(const Product& product, const Product* earlier) {
  auto root = freshMachine();
  if (earlier && timed({earlier->setup, "-gui=0", "-auto"}) < 0) return -1;
  return timed({product.setup, "-gui=0", "-auto"});
}

// The reference: tar of the files (over the earlier ones when there are some) and one sync of
// their file system.
double reference(const Product& product, const Product* earlier, int run) {
  const std::string target = g_temp->file("tar-" + std::to_string(run));
  if (::mkdir(target.c_str(), 0700) != 0) return -1;
  double seconds = -1;
  if (!earlier || timed({"tar", "-xf", earlier->tar, "-C", target}) >= 0) {
    const double extract = timed({"tar", "-xf", product.tar, "-C", target});
    const double sync = extract < 0 ? -1 : timed({"sync", "-f", target});
    if (sync >= 0) seconds = extract + sync;
  }
  runChild({"rm", "-r", target}, ChildOutput::kNone);
  return seconds;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// Rounds of ours beside the reference; prints the median of the per-round ratios and each round,
// with the data waiting for the disk at the start and the end of each side. False when a run
// failed.
bool measure(const char* title, const std::function<double()>& runOurs,
             const std::function<double(int)>& runReference) {
  std::vector<double> oursTimes, referenceTimes, ratios;
  std::vector<std::string> lines;
  for (int round = -1; round < kRounds; ++round) {
    double mine = 0, theirs = 0;
    long long least = -1, most = 0;
    for (int side = 0; side < 2; ++side) {
      const bool isOurs = (side == 0) == (round % 2 == 0);
      const long long before = waitingBytes();
      const double seconds = isOurs ? runOurs() : runReference(round + 1);
      const long long after = waitingBytes();
      if (seconds < 0) {
        std::fprintf(stderr, "bench_disk_wait: %s: %s failed\n", title,
                     isOurs ? "the installer" : "tar or sync");
        return false;
      }
      (isOurs ? mine : theirs) = seconds;
      for (long long bytes : {before, after}) {
        least = least < 0 ? bytes : std::min(least, bytes);
        most = std::max(most, bytes);
      }
    }
    if (round < 0) continue;
    oursTimes.push_back(mine);
    referenceTimes.push_back(theirs);
    ratios.push_back(mine / theirs);
    char line[160];
    std::snprintf(line, sizeof line,
                  "    round %d: ours %7.3f s   reference %7.3f s   ratio %.2f   waiting for the "
                  "disk %lld-%lld MB\n",
                  round + 1, mine, theirs, mine / theirs, least / kMb, most / kMb);
    lines.push_back(line);
  }
  std::printf("  %-58s ours %7.3f s   reference %7.3f s   ratio %.2f (%.2f-%.2f)\n", title,
              median(oursTimes), median(referenceTimes), median(ratios),
              *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()));
  for (const std::string& line : lines) std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (isChildRun(argc, argv)) return childRun(argv + 2);
  const long long limit = dirtyLimitBytes();
  const char* size = std::getenv("DISK_WAIT_WRITER_MB");
  const long writerMb = size && std::atol(size) > 0
                            ? std::atol(size)
                            : static_cast<long>(std::max(limit / 4 * 5, 1024 * kMb) / kMb);
  g_temp = std::make_unique<plat::testing::ScopedTempFolder>("bench-disk-wait");
  Product fresh, earlier, later;
  if (!makeProduct("fresh", 0, false, &fresh) || !makeProduct("earlier", 0, true, &earlier) ||
      !makeProduct("later", 0x5DEECE66Dull, true, &later)) {
    std::fprintf(stderr, "bench_disk_wait: cannot make the products\n");
    return 1;
  }
  std::printf(
      "The installer's waits for the disk, %ld files of 2 000 to 3 999 bytes (ratio = our time / "
      "the reference's, median of %d rounds, lowest and highest in brackets; reference: tar -xf "
      "of the same files and one sync -f of their file system)\n",
      kFiles, kRounds);
  bool ok = true;
  for (int withWriter = 0; withWriter < 2 && ok; ++withWriter) {
    Writer writer(writerMb);
    if (withWriter && !writer.start(limit)) {
      std::fprintf(stderr, "bench_disk_wait: cannot start the writer\n");
      return 1;
    }
    if (withWriter) {
      std::printf(
          "with a program rewriting a file of %ld MB on the same file system (the kernel's dirty "
          "limit: %lld MB; %lld MB waiting for the disk when the rounds began):\n",
          writerMb, limit / kMb, waitingBytes() / kMb);
    } else {
      std::printf("on a quiet disk:\n");
    }
    ok = measure(
             "first installation (reference: tar into a fresh folder)",
             [&] { return ours(fresh, nullptr); },
             [&](int run) { return reference(fresh, nullptr, run); }) &&
         measure(
             "over the earlier version, every file replaced and saved",
             [&] { return ours(later, &earlier); },
             [&](int run) { return reference(later, &earlier, run); });
  }
  g_temp.reset();
  return ok ? 0 : 1;
}
