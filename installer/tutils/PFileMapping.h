// A file opened for mapping with the mapping object made over it; it hands out view streams.
#pragma once

#include <cstdint>

#include "plat/MappedFile.h"

class PMMFileStream;

// What PFileMapping::open returns: the mapping, null when the file opened but no mapping could be
// made over it (an empty file, or no read access), or kInvalidMapping when the file cannot be
// opened.
using PMappingHandle = const plat::FileMapping*;
extern const PMappingHandle kInvalidMapping;

struct PFileMapping {
  PFileMapping() = default;
  PFileMapping(const PFileMapping&) = delete;
  PFileMapping& operator=(const PFileMapping&) = delete;
  ~PFileMapping() { close(); }

  // Closes what it holds, then opens the existing file (UTF-8 Windows path) with the access rights
  // (PFileStream::GENERIC_READ and GENERIC_WRITE) and makes the mapping over its whole size: pages
  // copied on write for read access alone, written through to the file otherwise. The share flag is
  // kept for callers; this platform does not enforce sharing.
  PMappingHandle open(const char* name, uint32_t access, int shareFlag);
  // Closes the mapping, then the file. Views made before stay usable.
  void close();
  // True while file and mapping are open.
  bool isOpen() const { return file.fileOpen() && file.mappingOpen(); }
  // A new view stream over `length` bytes from `offset` (any offset), or null when nothing is open
  // or the range cannot be mapped. Release it with releaseView.
  PMMFileStream* createView(int64_t offset, int64_t length);
  // Deletes a view stream made by createView.
  void releaseView(PMMFileStream* view);

  plat::FileMapping file;  // the file handle and the mapping handle
  int readOnly = 1;
  int shareFlag = 0;
};
