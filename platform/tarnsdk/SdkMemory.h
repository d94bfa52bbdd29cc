// The stand-in SDK's allocator: everything it hands to callers comes from here and goes back
// through C_memory_free. A count of live blocks lets tests see that callers free what they get.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnsdk {

void* allocate(size_t byteCount);
void release(void* block);
long liveAllocations();

// A NUL-terminated copy of a text in an allocated block.
char* allocateText(const std::string& text);
// An allocated copy of an id list (null for an empty list, with the count 0).
int64_t* allocateIds(const std::vector<int64_t>& ids, size_t* count);

}  // namespace tarnsdk
