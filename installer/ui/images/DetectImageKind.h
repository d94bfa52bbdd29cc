// Tells the three picture formats that travel in the payload apart by their first bytes.
//
//   kImageKindRaw   0  neither PNG nor JPEG: the installer's own raw format
//   kImageKindPNG   1  at least 4 bytes, starting 0x89 'P' 'N' 'G'
//   kImageKindJPEG  2  at least 2 bytes, starting 0xFF 0xD8
//   kImageKindNone  3  the data pointer is null
//
// Only bytes below size are read: a blob too short for a signature is raw (and then too short to be
// a raw picture as well).
#pragma once

enum ImageKind {
  kImageKindRaw = 0,
  kImageKindPNG = 1,
  kImageKindJPEG = 2,
  kImageKindNone = 3,
};

int detectImageKind(const void* data, int size);
