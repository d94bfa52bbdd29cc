// Address space reserved apart from memory: a range of addresses that nothing else is given, whose
// pages get memory and give it back while the addresses stay reserved (on Windows, VirtualAlloc
// with MEM_RESERVE and MEM_COMMIT, VirtualFree with MEM_DECOMMIT).
#pragma once

#include <cstddef>

namespace plat {

// The size that the ranges below are counted in (the page size).
size_t addressSpaceGranule();

// Reserves a range of the size (a multiple of the granule) without memory; null when refused. The
// range stays reserved until the process ends.
void* reserveAddressSpace(size_t bytes);

// Gives the pages of a part of a reserved range zeroed memory to read and write; false when
// refused. The part starts and ends on granules.
bool commitAddressSpace(void* at, size_t bytes);

// Takes the memory of the part back; its addresses stay reserved and unreadable.
bool decommitAddressSpace(void* at, size_t bytes);

}  // namespace plat
