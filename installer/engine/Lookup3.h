// Bob Jenkins' lookup3 hash function hashlittle (public domain), the hash of StringHashMap.
#pragma once

#include <cstddef>
#include <cstdint>

// The 32-bit hash of `length` bytes at key, with the initial value initval (the three state words
// start at 0xdeadbeef + length + initval). A null key hashes to 0.
uint32_t hashlittle(const void* key, size_t length, uint32_t initval);
