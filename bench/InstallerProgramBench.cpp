// The installer as a user runs it, each beside a reference measured in the same run:
//   - installing a product of 500, 5 000, 50 000 and 200 000 files (the packed installer of this
//     build, "-gui=0 -auto") beside `tar -xf` of the same files into a fresh folder on the same
//     disk, and beside tar_and_sync (tar's work, then the same files and their folders synced 64 at
//     once: what a program that puts them on disk for good does at least), in two mixes of file
//     sizes (64 to 2 047 bytes, up to 50 000 files; and 2 000 to 3 999 bytes), in elapsed and in
//     processor time;
//   - with the larger files: installing it again over itself (its log carrying the earlier one's
//     records forward) beside the first installation;
//   - with the larger files: uninstalling it ("-gui=0 -uninstallFile=" its action log) beside `rm
//     -r` of the folder tar_and_sync made (its files on disk, as the installation's are: a file
//     still in the page cache has no disk blocks for `rm` to free, which on a disk that discards
//     freed blocks is most of a delete's cost);
//   - installing a product of 500, 5 000 and 50 000 files marked BackupExisting again over itself,
//     its script removing the installed product first (as the samples' scripts do): the files it
//     would write again unchanged are kept, those marked BackupExisting too, beside the first
//     installation in the same round;
//   - installing a new version of a product of 500, 5 000 and 50 000 files (BackupExisting, each
//     file of other bytes) over the earlier version, every installed file saved into the backup
//     file before it is replaced, beside the first installation of the earlier version in the same
//     round;
//   - installing a product of 100 files whose clean-up section adds n/10 entries and removes n/10
//     entries on a machine whose installs clean-up log holds n = 1 000, 10 000 and 100 000 entries,
//     beside the same installation on a machine without a log.
//   - installing a product of one file of 3, 30 and 300 MB (text, as compressible as a program's
//     data files) beside `tar -xf` of the same file.
// Every run of ours gets a machine root of its own, made (known folders, registry) and removed
// untimed; tar writes into a fresh folder of the same temporary folder. Ours and the reference run
// in rounds (Rounds.h), back to back, the first of a round alternating, after one untimed round at
// the first size of each table (the later sizes find the programs read already); each side's
// figure is the median of its 7 rounds (3 at 200 000 files), printed with the lowest and highest.
// Prints the time per file (per log entry), the median of the per-round ratios (reference time /
// our time: above 1 we are faster) with their spread, the per-item growth and the peak memory of
// the processes, the processor time (user and system) beside the reference's with the ratios of
// the rounds, and the installation's peak beside the compressed block and the cabinet it holds.
// `--sizes=N` measures the first N sizes of each list only.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchProduct.h"
#include "ChildRun.h"
#include "Rounds.h"
#include "plat/KnownFolders.h"
#include "plat/Paths.h"
#include "plat/Registry.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "plat/testing/ScopedTempFolder.h"

namespace {

using namespace benchproduct;

// The sizes; `--sizes=N` keeps the first N of each.
std::vector<long> kLogEntries = {1000, 10000, 100000};
std::vector<long> kLargeFileMb = {3, 30, 300};
std::vector<long> kBackupFileCounts = {500, 5000, 50000};
constexpr int kRounds = 7;
// From this many files on, a table's rounds are fewer: each takes minutes.
constexpr long kFewRoundsFrom = 100000;
constexpr int kFewRounds = 3;
// Files of the product installed on a machine with a clean-up log.
const int kCleanupProductFiles = 100;

std::unique_ptr<plat::testing::ScopedTempFolder> g_temp;

bool hostExists(const std::string& hostPath) {
  struct stat st;
  return ::stat(hostPath.c_str(), &st) == 0;
}

// The product's last file and its action log are where the script puts them.
bool installed(const plat::testing::ScopedMachineRoot& root, const Product& product) {
  const long last = product.files - 1;
  return hostExists(root.hostPath(std::string(kInstallDir) + "\\" + folderName(last) + "\\" +
                                  fileName(last))) &&
         hostExists(root.hostPath(std::string(kInstallDir) + "\\uninstall\\install.log"));
}

std::string fileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The product's last installed file holds the bytes of its own.
bool lastFileIsFrom(const plat::testing::ScopedMachineRoot& root, const Product& product) {
  const long last = product.files - 1;
  const std::string name = folderName(last) + "/" + fileName(last);
  return fileBytes(root.hostPath(std::string(kInstallDir) + "\\" + folderName(last) + "\\" +
                                 fileName(last))) == fileBytes(product.folder + "/files/" + name);
}

// The product installed unattended on the machine root: the run (status -1 when it failed or left
// the product incomplete).
ChildRun installOn(const plat::testing::ScopedMachineRoot& root, const Product& product) {
  ChildRun install = runChild({product.setup, "-gui=0", "-auto"}, ChildOutput::kNone);
  if (install.status == 0 && !installed(root, product)) install.status = -1;
  return install;
}

// Keeps a program's run in the round's values: its elapsed seconds under the name, its processor
// seconds under the name and " cpu", its peak memory under the name and " peak". False when it
// failed.
bool keep(RoundValues& values, const std::string& name, const ChildRun& run) {
  values[name] = run.seconds;
  values[name + " cpu"] = run.cpuSeconds;
  values[name + " peak"] = static_cast<double>(run.peakKb);
  return run.status == 0;
}

// The rounds of each table, by size.
SizedResults g_program[2];  // per mix: install, reinstall, uninstall, tar, tarsync, rm
SizedResults g_itself;      // first, again
SizedResults g_over;        // first, over
SizedResults g_cleanup;     // cleanup, nolog
SizedResults g_largeFile;   // largefile, tarlarge

std::map<long, Product> g_cleanupProducts;

// The two mixes of file sizes, each with its products of `counts` files: the name of its figures,
// the sizes of its files, and whether its rounds also install the product again and uninstall it
// (the larger files only: the same work for both mixes, which would cost the benchmark minutes; so
// is the size of 200 000 files).
struct Mix {
  const char* name;
  size_t minBytes, spanBytes;
  bool againAndRemoved;
  std::vector<long> counts;
  std::map<long, Product> products;
};
Mix g_mixes[] = {{"small", 64, 1984, false, {500, 5000, 50000}, {}},
                 {"2-4k", 2000, 2000, true, {500, 5000, 50000, 200000}, {}}};

// Rounds of whole programs at the size: the untimed round only at the first size of a table (the
// later ones find the programs and their libraries read already), fewer rounds at the largest.
Rounds programRounds(long size, const std::vector<long>& sizes) {
  return Rounds(size >= kFewRoundsFrom ? kFewRounds : kRounds, size == sizes.front());
}

// tar -xf of the product into a fresh folder: the run, kept under `name`; the folder goes
// (untimed: its files are not on disk, so rm has little to do).
bool tarAlone(RoundValues& values, const std::string& name, const Product& product,
              const std::string& target) {
  if (!makeFolder(target)) return false;
  const ChildRun extract = runChild({"tar", "-xf", product.tar, "-C", target}, ChildOutput::kNone);
  return keep(values, name, extract) &&
         runChild({"rm", "-r", target}, ChildOutput::kNone).status == 0;
}

// One machine root takes the installation, the installation over it and the uninstallation: each
// needs the one before. Ours and tar (with rm) take turns at going first.
bool measurePrograms() {
  for (size_t m = 0; m < std::size(g_mixes); ++m) {
    const bool full = g_mixes[m].againAndRemoved;
    for (long n : g_mixes[m].counts) {
      const Product& product = g_mixes[m].products[n];
      Rounds rounds = programRounds(n, g_mixes[m].counts);
      rounds.add("install", [&](RoundValues& values) -> double {
        auto root = freshMachine();
        if (!keep(values, "install", installOn(*root, product))) return -1;
        if (!full) return values["install"];
        if (!keep(values, "reinstall", installOn(*root, product))) return -1;
        const ChildRun uninstall =
            runChild({product.setup, "-gui=0",
                      "-uninstallFile=" + std::string(kInstallDir) + "\\uninstall\\install.log"},
                     ChildOutput::kNone);
        if (!keep(values, "uninstall", uninstall) || hostExists(root->hostPath(kInstallDir)))
          return -1;
        return values["install"];
      });
      rounds.add("tar", [&](RoundValues& values) -> double {
        const std::string target =
            g_temp->file("tar-" + std::string(g_mixes[m].name) + "-" + std::to_string(n));
        if (!tarAlone(values, "tar", product, target)) return -1;
        // tar_and_sync leaves the files on disk, as the installation's are: rm deletes them.
        if (!makeFolder(target) ||
            !keep(values, "tarsync",
                  runChild({TAR_AND_SYNC_PATH, product.tar, target}, ChildOutput::kNone))) {
          return -1;
        }
        const ChildRun remove = runChild({"rm", "-r", target}, ChildOutput::kNone);
        if (full ? !keep(values, "rm", remove) : remove.status != 0) return -1;
        return values["tar"];
      });
      if (!runAtSize("bench_installer", "installation", n, rounds, g_program[m])) return false;
    }
  }
  return true;
}

// Per size: a product whose files are all BackupExisting and whose script removes the installed
// product first.
std::map<long, Product> g_itselfProducts;

// Both installations of a round take one machine root: the second needs the first. The first
// installation is the reference.
bool measureItself() {
  for (long n : kBackupFileCounts) {
    const Product& product = g_itselfProducts[n];
    Rounds rounds = programRounds(n, kBackupFileCounts);
    rounds.add("again", [&](RoundValues& values) -> double {
      auto root = freshMachine();
      if (!keep(values, "first", installOn(*root, product)) ||
          !keep(values, "again", installOn(*root, product)))
        return -1;
      return values["again"];
    });
    if (!runAtSize("bench_installer", "installation over itself", n, rounds, g_itself))
      return false;
  }
  return true;
}

// Per size: the earlier version of a product and the new version whose every file has other bytes
// (both BackupExisting, one full name).
std::map<long, std::pair<Product, Product>> g_backupProducts;

// Both installations of a round take one machine root: the second needs the first. The first
// installation is the reference.
bool measureOver() {
  for (long n : kBackupFileCounts) {
    const auto& products = g_backupProducts[n];
    Rounds rounds = programRounds(n, kBackupFileCounts);
    rounds.add("over", [&](RoundValues& values) -> double {
      auto root = freshMachine();
      if (!keep(values, "first", installOn(*root, products.first)) ||
          !keep(values, "over", installOn(*root, products.second)))
        return -1;
      // The new version's bytes replaced the earlier ones.
      return lastFileIsFrom(*root, products.second) ? values["over"] : -1.0;
    });
    if (!runAtSize("bench_installer", "installation over an earlier version", n, rounds, g_over))
      return false;
  }
  return true;
}

// The machine's clean-up log of n entries (files of another product), sorted as the installer
// writes it.
bool writeCleanupLog(long entries) {
  const std::string folder = plat::knownFolder(plat::KnownFolder::ProgramData) + "\\QuillGroup";
  const std::string host = plat::toHostPath(folder);
  if (!makeFolder(host)) return false;
  std::ofstream log(host + "/quill_installs_cleanup.log", std::ios::binary);
  for (long i = 0; i < entries; ++i) {
    log << "FILE\tC:\\Program Files\\Other\\" << folderName(i) << "\\" << fileName(i) << "\n";
  }
  return static_cast<bool>(log.flush());
}

std::string cleanupSection(long entries) {
  std::string section = "    <Cleanup>\n      <Add>\n";
  for (long i = 0; i < entries / 10; ++i)
    section += "        <File>[INSTALLDIR]\\cache\\c" + std::to_string(i) + ".db</File>\n";
  section += "      </Add>\n      <Remove>\n";
  // Every tenth entry of the log.
  for (long i = 0; i < entries; i += 10) {
    section += "        <File>C:\\Program Files\\Other\\" + folderName(i) + "\\" + fileName(i) +
               "</File>\n";
  }
  return section + "      </Remove>\n    </Cleanup>\n";
}

bool measureCleanup() {
  for (long n : kLogEntries) {
    const Product& product = g_cleanupProducts[n];
    const auto installFresh = [&product, n](bool withLog, const std::string& name,
                                            RoundValues& values) -> double {
      auto root = freshMachine();
      if (withLog && !writeCleanupLog(n)) return -1;
      return keep(values, name, installOn(*root, product)) ? values[name] : -1.0;
    };
    Rounds rounds = programRounds(n, kLogEntries);
    rounds.add("cleanup",
               [&](RoundValues& values) { return installFresh(true, "cleanup", values); });
    rounds.add("nolog", [&](RoundValues& values) { return installFresh(false, "nolog", values); });
    if (!runAtSize("bench_installer", "clean-up log", n, rounds, g_cleanup)) return false;
  }
  return true;
}

std::map<long, Product> g_largeFileProducts;

bool measureLargeFile() {
  for (long n : kLargeFileMb) {
    const Product& product = g_largeFileProducts[n];
    Rounds rounds = programRounds(n, kLargeFileMb);
    rounds.add("largefile", [&](RoundValues& values) -> double {
      auto root = freshMachine();
      return keep(values, "largefile", installOn(*root, product)) ? values["largefile"] : -1.0;
    });
    rounds.add("tarlarge", [&](RoundValues& values) -> double {
      const std::string target = g_temp->file("tarlarge-" + std::to_string(n));
      if (!makeFolder(target)) return -1;
      const ChildRun extract =
          runChild({"tar", "-xf", product.tar, "-C", target}, ChildOutput::kNone);
      if (!keep(values, "tarlarge", extract) ||
          runChild({"rm", "-r", target}, ChildOutput::kNone).status != 0)
        return -1;
      return extract.seconds;
    });
    if (!runAtSize("bench_installer", "one large file", n, rounds, g_largeFile)) return false;
  }
  return true;
}

// One table: per size our time per item beside the reference's (medians of the rounds, with the
// lowest and highest), the median of the per-round ratios with their lowest, highest and spread,
// both peaks, the processor times and their ratio likewise, and the growth of both from the
// smallest size to the largest.
void printTable(const char* title, const char* item, const SizedResults& bySize,
                const std::string& ours, const std::string& reference, const char* referenceTitle) {
  std::printf("\n%s (reference: %s)\n", title, referenceTitle);
  double first = 0, last = 0, refFirst = 0, refLast = 0;
  for (const auto& [n, r] : bySize) {
    if (!r.has(ours) || !r.has(reference)) continue;
    const Spread our = r.figure(ours), ref = r.figure(reference);
    const double ourPer = our.median / n * 1e6, refPer = ref.median / n * 1e6;
    if (first == 0) first = ourPer, refFirst = refPer;
    last = ourPer, refLast = refPer;
    std::printf(
        "  %7ld %-6s ours %8.3f s (%.3f-%.3f) %8.2f us/%s   reference %8.3f s (%.3f-%.3f) %8.2f"
        " us/%s\n          ",
        n, item, our.median, our.lowest, our.highest, ourPer, item, ref.median, ref.lowest,
        ref.highest, refPer, item);
    printRatio(r.ratio(reference, ours));
    std::printf("   peak memory ours %.1f MiB, reference %.1f MiB\n",
                r.figure(ours + " peak").highest / 1024.0,
                r.figure(reference + " peak").highest / 1024.0);
    const Spread ourCpu = r.figure(ours + " cpu"), refCpu = r.figure(reference + " cpu");
    if (ourCpu.median > 0) {
      std::printf(
          "          processor time (user + system): ours %8.3f s (%.3f-%.3f)   reference %8.3f s "
          "(%.3f-%.3f)   ",
          ourCpu.median, ourCpu.lowest, ourCpu.highest, refCpu.median, refCpu.lowest,
          refCpu.highest);
      printRatio(r.ratio(reference + " cpu", ours + " cpu"));
      std::printf("\n");
    }
  }
  if (first > 0) {
    std::printf("  per-item growth x%.2f from smallest to largest (reference x%.2f)\n",
                last / first, refLast / refFirst);
  }
}

// The installation's peak memory beside the payload it holds at its peak: the compressed block
// and the cabinet inflated from it.
void printPayloadMemory(const Mix& mix, const SizedResults& bySize) {
  std::printf("  peak memory of the installation beside compressed block + cabinet:\n");
  for (const auto& [n, r] : bySize) {
    const auto found = mix.products.find(n);
    if (found == mix.products.end() || !r.has("install peak")) continue;
    const double mib = 1024.0 * 1024.0;
    const double compressed = static_cast<double>(found->second.compressedBytes) / mib;
    const double cabinet = static_cast<double>(found->second.cabinetBytes) / mib;
    const double peak = r.figure("install peak").highest / 1024.0;
    std::printf(
        "  %7ld file   peak %.1f MiB   compressed %.1f MiB + cabinet %.1f MiB = %.1f MiB   "
        "peak / (compressed + cabinet) %.2f\n",
        n, peak, compressed, cabinet, compressed + cabinet, peak / (compressed + cabinet));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (isChildRun(argc, argv)) return childRun(argv + 2);
  const size_t sizes = sizesToRun(argc, argv);
  for (Mix& mix : g_mixes) mix.counts = firstSizes(mix.counts, sizes);
  kLogEntries = firstSizes(kLogEntries, sizes);
  kLargeFileMb = firstSizes(kLargeFileMb, sizes);
  kBackupFileCounts = firstSizes(kBackupFileCounts, sizes);
  g_temp = std::make_unique<plat::testing::ScopedTempFolder>("bench-installer");
  const std::string stripped = g_temp->file("installer-stripped");
  if (runChild({"strip", "-o", stripped, INSTALLER_PATH}, ChildOutput::kNone).status != 0) {
    std::fprintf(stderr, "bench_installer: cannot strip a copy of the installer program\n");
    return 1;
  }
  g_programBytes = sizeOnDisk(stripped);
  for (Mix& mix : g_mixes) {
    for (long n : mix.counts) {
      const std::string name = "product-" + std::string(mix.name) + "-" + std::to_string(n);
      if (!makeProduct(*g_temp, name, n, "", &mix.products[n], 0, mix.minBytes, mix.spanBytes)) {
        std::fprintf(stderr, "bench_installer: cannot make the product of %ld files\n", n);
        return 1;
      }
    }
  }
  for (long n : kLogEntries) {
    if (!makeProduct(*g_temp, "cleanup" + std::to_string(n), kCleanupProductFiles,
                     cleanupSection(n), &g_cleanupProducts[n])) {
      std::fprintf(stderr, "bench_installer: cannot make the product for a log of %ld entries\n",
                   n);
      return 1;
    }
  }
  for (long mb : kLargeFileMb) {
    if (!makeProduct(*g_temp, "large" + std::to_string(mb), 1, "", &g_largeFileProducts[mb],
                     static_cast<size_t>(mb) << 20)) {
      std::fprintf(stderr, "bench_installer: cannot make the product of one file of %ld MB\n", mb);
      return 1;
    }
  }
  for (long n : kBackupFileCounts) {
    Variant itself;
    itself.backupExisting = true;
    itself.removeEarlier = true;
    if (!makeProduct(*g_temp, "itself-" + std::to_string(n), n, "", &g_itselfProducts[n], 0, 2000,
                     2000, itself)) {
      std::fprintf(stderr, "bench_installer: cannot make the product of %ld files to keep\n", n);
      return 1;
    }
    const std::string name = "backup-" + std::to_string(n);
    Variant earlier;
    earlier.backupExisting = true;
    earlier.fullName = name;
    Variant later = earlier;
    later.salt = 0x5DEECE66Dull;
    auto& products = g_backupProducts[n];
    if (!makeProduct(*g_temp, name + "-v1", n, "", &products.first, 0, 2000, 2000, earlier) ||
        !makeProduct(*g_temp, name + "-v2", n, "", &products.second, 0, 2000, 2000, later)) {
      std::fprintf(stderr, "bench_installer: cannot make the products of %ld files to back up\n",
                   n);
      return 1;
    }
  }
  printRoundsNote("whole programs", kRounds);
  std::printf("(the untimed round only at the first size of each table)\n");
  const bool measured = measurePrograms() && measureItself() && measureOver() && measureCleanup() &&
                        measureLargeFile();
  std::printf(
      "\nWhole programs (times: medians of %d rounds, lowest and highest in brackets; ratio = "
      "reference time / our time within a round, above 1 we are faster):\n",
      kRounds);
  for (size_t m = 0; m < std::size(g_mixes); ++m) {
    const Mix& mix = g_mixes[m];
    const std::string sizes = std::string(" (files of ") + std::to_string(mix.minBytes) + " to " +
                              std::to_string(mix.minBytes + mix.spanBytes - 1) + " bytes)";
    printTable(("installer -gui=0 -auto of a product of N files" + sizes).c_str(), "file",
               g_program[m], "install", "tar", "tar -xf of the same files into a fresh folder");
    printTable(("the same installation" + sizes).c_str(), "file", g_program[m], "install",
               "tarsync",
               "tar_and_sync: tar -xf, then the same files and their folders synced 64 at once");
    printPayloadMemory(mix, g_program[m]);
    if (!mix.againAndRemoved) continue;
    printTable(("the same installation again over the installed product" + sizes).c_str(), "file",
               g_program[m], "reinstall", "install", "the first installation");
    printTable(("installer -gui=0 -uninstallFile= its action log" + sizes).c_str(), "file",
               g_program[m], "uninstall", "rm",
               "rm -r of the folder tar_and_sync made, its files on disk");
  }
  printTable(
      "installer -gui=0 -auto of a product again over itself, every file BackupExisting, its "
      "script "
      "removing the installed product first (files of 2 000 to 3 999 bytes)",
      "file", g_itself, "again", "first", "the first installation in the same round");
  printTable(
      "installer -gui=0 -auto of a new version over the earlier one, every file of other bytes and "
      "BackupExisting (each saved into the backup file before it is replaced; files of 2 000 to "
      "3 999 bytes)",
      "file", g_over, "over", "first",
      "the first installation of the earlier version in the same round");
  printTable(
      "installer -gui=0 -auto of a product of 100 files removing n/10 and adding n/10 entries, on "
      "a machine whose clean-up log holds n entries",
      "entry", g_cleanup, "cleanup", "nolog",
      "the same installation on a machine without a clean-up log");
  printTable("installer -gui=0 -auto of a product of one file of N MB", "MB", g_largeFile,
             "largefile", "tarlarge", "tar -xf of the same file into a fresh folder");
  // The figures before the products are removed, which on a busy disk takes a while.
  std::fflush(stdout);
  g_temp.reset();
  return measured ? 0 : 1;
}
