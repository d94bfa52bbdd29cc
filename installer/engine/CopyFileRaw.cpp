#include "engine/CopyFileRaw.h"

#include <cstdio>

#include "engine/Installer.h"
#include "plat/FileHandle.h"
#include "tutils/FileOpen.h"
#include "tutils/FileReplacement.h"

namespace {

constexpr size_t kCopyBlock = 1024;

// Copies the file; true when both opened. *complete tells whether every byte reached the
// destination and both streams ended without an error.
bool copyBlocks(const char* source, const char* destination, bool* complete) {
  *complete = false;
  plat::FileHandle in(openFile(source, "rb"));
  if (!in) return false;
  plat::FileHandle out(openFile(destination, "wb"));
  if (!out) return false;
  char block[kCopyBlock];
  bool writeFailed = false;
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, in.get())) > 0) {
    if (std::fwrite(block, 1, n, out.get()) != n) {
      writeFailed = true;
      break;
    }
  }
  bool ok = !writeFailed && !std::ferror(in.get()) && !std::ferror(out.get());
  in.reset();
  // Buffered bytes are written by the close: its failure is a write error too.
  if (!out.close()) ok = false;
  *complete = ok;
  return true;
}

}  // namespace

int copyFileRaw(const char* source, const char* destination) {
  bool complete = false;
  return copyBlocks(source, destination, &complete) ? 1 : 0;
}

int copyFileChecked(const char* source, const char* destination) {
  bool complete = false;
  return copyBlocks(source, destination, &complete) && complete ? 1 : 0;
}

int copyFileReplacing(const char* source, const char* destination) {
  plat::FileHandle in(openFile(source, "rb"));
  TUtils::FileReplacement out;
  if (!in || !destination || !out.open(destination, "wb")) return 0;
  char block[kCopyBlock * 32];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, in.get())) > 0) {
    if (std::fwrite(block, 1, n, out.stream()) != n) return 0;
  }
  if (std::ferror(in.get())) return 0;
  return out.commit() == TUtils::FileReplacement::kCommitted ? 1 : 0;
}

int Installer::copyFile(const char* source, const char* destination) {
  return copyFileChecked(source, destination);
}
