/*
 * Opens a file, lays one mapping over it and hands out heap-allocated view streams, which the
 * caller gives back through releaseView. The access mask decides both the page protection and
 * whether views are writable.
 */
#include "tutils/PFileMapping.h"

#include <cstdint>

#include "plat/Errors.h"
#include "tutils/PFileStream.h"
#include "tutils/PMMFileStream.h"

const PMappingHandle kInvalidMapping = reinterpret_cast<PMappingHandle>(~static_cast<uintptr_t>(0));

PMappingHandle PFileMapping::open(const char* name, uint32_t access, int share) {
  close();
  readOnly = (access & PFileStream::GENERIC_WRITE) ? 0 : 1;
  shareFlag = share;
  if (!name || !file.openFile(name, !readOnly)) return kInvalidMapping;
  // The file stays open on this path, but isOpen is false because no mapping exists.
  if (!(access & PFileStream::GENERIC_READ)) {  // a mapping needs read access to the file
    plat::setLastError(plat::ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // Only a mask of exactly GENERIC_READ gets copy-on-write pages; read plus write gets shared
  // ones.
  auto protection = access == PFileStream::GENERIC_READ ? plat::FileMapping::Protection::CopyOnWrite
                                                        : plat::FileMapping::Protection::ReadWrite;
  if (!file.createMapping(protection)) return nullptr;
  return &file;
}

void PFileMapping::close() {
  file.closeMapping();
  file.closeFile();
}

PMMFileStream* PFileMapping::createView(int64_t offset, int64_t length) {
  if (!isOpen()) return nullptr;
  PMMFileStream* view = new PMMFileStream();
  // A failed mapView leaves nothing to keep, so the new stream is deleted here.
  if (view->mapView(&file, offset, length, readOnly != 0) != 0) {
    delete view;
    return nullptr;
  }
  return view;
}

void PFileMapping::releaseView(PMMFileStream* view) { delete view; }
