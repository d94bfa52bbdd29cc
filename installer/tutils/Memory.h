// Memory blocks and memory figures.
#pragma once

#include <cstddef>
#include <cstdint>

namespace TUtils {

// A block of size bytes starting at a multiple of 128, or null; the address of the underlying
// allocation is kept in the 8 bytes before it.
void* alignedAlloc(size_t size);
// Releases a block of alignedAlloc; null is ignored.
void alignedFree(void* block);
// size + 4 bytes, not initialised.
void* allocBytes(size_t size);
// count * size + 4 bytes, not initialised.
void* allocElements(size_t count, size_t size);
// Releases a block of allocBytes or allocElements.
void freeBytes(void* block);

// Installed memory in whole MB, rounded up to a multiple of 16.
int totalPhysicalMemoryMB();
// The process's address space in whole MB, rounded up to a multiple of 4 (held to what an int
// takes).
int totalVirtualMemoryMB();
// The smaller of free physical memory and free address space in whole MB, rounded up to a multiple
// of 16.
int availableMemoryMB();
// The working set (resident memory) of this process in whole MB; -1 on failure.
int64_t workingSetMB();
// "Working set: %lld MB" within size: 1 when it fit, 0 when it did not or the figure is missing.
int workingSetText(char* buffer, int size);

}  // namespace TUtils
