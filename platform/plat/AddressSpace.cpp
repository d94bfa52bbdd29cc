#include "plat/AddressSpace.h"

#include <sys/mman.h>
#include <unistd.h>

namespace plat {

size_t addressSpaceGranule() {
  const long page = ::sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<size_t>(page) : 4096;
}

void* reserveAddressSpace(size_t bytes) {
  void* range =
      ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return range == MAP_FAILED ? nullptr : range;
}

bool commitAddressSpace(void* at, size_t bytes) {
  return ::mprotect(at, bytes, PROT_READ | PROT_WRITE) == 0;
}

bool decommitAddressSpace(void* at, size_t bytes) {
  // A fresh mapping in place drops the pages' memory and leaves the addresses reserved.
  return ::mmap(at, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1,
                0) != MAP_FAILED;
}

}  // namespace plat
