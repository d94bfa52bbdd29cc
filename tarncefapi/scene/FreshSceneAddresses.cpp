#include "scene/FreshSceneAddresses.h"

#include "plat/AddressSpace.h"
#include "plat/ForkSafeMutex.h"

#include <map>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace TarnCef {

namespace {

// Address space reserved at a time: room for a quarter of a million scenes of one granule.
constexpr size_t kReservedRange = size_t(1) << 30;

struct FreshAddresses {
  plat::ForkSafeMutex mutex;
  // The unused rest of the range reserved last.
  char* next = nullptr;
  char* end = nullptr;
  // Live blocks -> their lengths.
  std::map<void*, size_t> live;
};

// Never destroyed: scenes may be released while the process exits.
FreshAddresses& freshAddresses() {
  static FreshAddresses* addresses = new FreshAddresses();
  return *addresses;
}

// Made as the library loads: its making is then never under way when a thread forks (a forked child
// would wait for it for ever).
[[maybe_unused]] const bool kAddressesMadeAtLoad = (freshAddresses(), true);

size_t roundedToGranules(size_t size) {
  const size_t granule = plat::addressSpaceGranule();
  return (size + granule - 1) / granule * granule;
}

}  // namespace

void* takeFreshSceneBlock(size_t size) {
  const size_t length = roundedToGranules(size == 0 ? 1 : size);
  FreshAddresses& addresses = freshAddresses();
  std::lock_guard<plat::ForkSafeMutex> guard(addresses.mutex);
  if (static_cast<size_t>(addresses.end - addresses.next) < length) {
    const size_t range = length > kReservedRange ? length : kReservedRange;
    char* reserved = static_cast<char*>(plat::reserveAddressSpace(range));
    if (!reserved) throw std::bad_alloc();
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker reads the scenes' pointers to their plugins from here.
    __lsan_register_root_region(reserved, range);
#endif
    addresses.next = reserved;
    addresses.end = reserved + range;
  }
  char* block = addresses.next;
  if (!plat::commitAddressSpace(block, length)) throw std::bad_alloc();
  addresses.next += length;
  addresses.live.emplace(block, length);
  return block;
}

bool releaseFreshSceneBlock(void* block) {
  FreshAddresses& addresses = freshAddresses();
  std::lock_guard<plat::ForkSafeMutex> guard(addresses.mutex);
  const auto found = addresses.live.find(block);
  if (found == addresses.live.end()) return false;
  plat::decommitAddressSpace(found->first, found->second);
  addresses.live.erase(found);
  return true;
}

}  // namespace TarnCef
