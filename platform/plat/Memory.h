// Memory figures of the machine and of this process.
#pragma once

#include <cstdint>

namespace plat {

// Memory figures in bytes; 0 when they cannot be read.
uint64_t physicalMemoryBytes();

uint64_t availablePhysicalBytes();

// The limit of this process's address space: the address-space resource limit when one is set,
// otherwise the size of the user address space of the machine.
uint64_t addressSpaceBytes();

// Address space this process uses now, and its resident set (the working set); 0 / -1 on failure.
uint64_t usedAddressSpaceBytes();

int64_t residentBytes();

}  // namespace plat
