/*
 * Reads memory figures from sysconf, getrlimit and the proc file system, converting page counts
 * and kibibytes to bytes. Nothing is cached, so each call reports the state at that moment.
 */
#include "plat/Memory.h"

#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace plat {

uint64_t physicalMemoryBytes() {
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long size = ::sysconf(_SC_PAGESIZE);
  // sysconf gives -1 for a figure it cannot tell, hence the sign tests before the conversion to
  // unsigned.
  return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
}

uint64_t availablePhysicalBytes() {
  // MemAvailable counts reclaimable caches too, as the free figure of Windows does.
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t kb = 0;
  std::string unit;
  while (in >> key >> kb >> unit) {
    if (key == "MemAvailable:") return kb * 1024;
  }
  // Reached when the loop found no MemAvailable line; this count of free pages leaves reclaimable
  // caches out.
  long pages = ::sysconf(_SC_AVPHYS_PAGES);
  long size = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
}

uint64_t addressSpaceBytes() {
  struct rlimit rl;
  if (::getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
    return uint64_t(rl.rlim_cur);
  return uint64_t(1) << 47;  // the user half of a 48-bit address space
}

uint64_t usedAddressSpaceBytes() {
  std::ifstream in("/proc/self/statm");
  uint64_t pages = 0;
  // The first number in statm is the total program size in pages: 25000 pages of 4096 bytes give
  // 102400000.
  if (!(in >> pages)) return 0;
  long size = ::sysconf(_SC_PAGESIZE);
  return size > 0 ? pages * uint64_t(size) : 0;
}

int64_t residentBytes() {
  std::ifstream in("/proc/self/statm");
  uint64_t total = 0, resident = 0;
  // The resident count is the second number, so the total is read only to step over it.
  if (!(in >> total >> resident)) return -1;
  long size = ::sysconf(_SC_PAGESIZE);
  return size > 0 ? int64_t(resident * uint64_t(size)) : -1;
}

}  // namespace plat
