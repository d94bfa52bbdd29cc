/*
 * Compares leading bytes after testing the size, so a one-byte blob falls through to raw without
 * being read.
 */
#include "ui/images/DetectImageKind.h"

int detectImageKind(const void* data, int size) {
  if (data == nullptr) return kImageKindNone;
  const unsigned char* b = static_cast<const unsigned char*>(data);
  if (size >= 4 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return kImageKindPNG;
  if (size >= 2 && b[0] == 0xFF && b[1] == 0xD8) return kImageKindJPEG;
  return kImageKindRaw;
}
