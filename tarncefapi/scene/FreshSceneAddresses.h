// Memory for the scenes whose pointers a host is given: every block lies at addresses that no such
// scene had before, so that the pointer of a deleted scene never names a later one (the scene
// manager tells a host's pointer from the scenes it holds by address). A block is whole granules
// of reserved address space; freeing it gives its memory back and keeps its addresses reserved
// for good, which costs address space only.
#pragma once

#include <cstddef>

namespace TarnCef {

// A zeroed block of at least the size; throws std::bad_alloc when no address space can be had.
void* takeFreshSceneBlock(size_t size);

// Frees a block of takeFreshSceneBlock and answers true; false, nothing done, for any other
// address.
bool releaseFreshSceneBlock(void* block);

}  // namespace TarnCef
