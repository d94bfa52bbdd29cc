// CabinetPacker: lists the entries of the cabinet block while it is being filled, and packs their
// headers on the way.
//
// Each entry's 608-byte header is mostly the room of its name and alias fields: for a product of
// many small files those headers take a third of the cabinet. The packer moves each entry down
// the block as soon as its bytes are in place, with its header packed (CabinetEntry: the fixed
// fields, then the name and the alias with one NUL each) and its stored bytes as they are, and
// gives back the pages of the block that the packed entries no longer reach. An entry whose
// stored bytes are many times the room the move would win (64 times: a large file's) is not
// moved: its header is packed in place, right before its bytes, and the room stays unused. The
// block never holds much more than the packed cabinet (at most 1/64 of the large entries' bytes
// more) plus the stripe being inflated.
//
// The walk is the cabinet's own: an entry is taken when its tag is the file tag and its header and
// stored bytes lie in the block; the end header ends it. The entries are listed (packed) in the
// PayloadEntries given, in the cabinet's order.
#pragma once

#include <cstdint>
#include <map>

#include "engine/PayloadEntries.h"

class CabinetPacker {
 public:
  // The block of `size` bytes whose first header lies at `start` (the bytes before it stay);
  // `entries` is attached to the block, packed, and listed from now on.
  CabinetPacker(unsigned char* block, int64_t start, int64_t size, PayloadEntries* entries);

  // The block's bytes [offset, offset + length) are in place: the entries that lie wholly in the
  // bytes in place from the first header on are packed.
  void inflated(int64_t offset, int64_t length);
  // Every byte is in place: packs the entries left. 0 when the walk reaches the end header inside
  // the block, else kPayloadNoEnd or kPayloadBadTag (the entries listed so far stay listed).
  int finish();
  // Bytes of the block in use: up to the end of the last packed entry.
  int64_t packedSize() const { return write_; }

 private:
  // Packs the entries that lie wholly before `limit`, up to the first that does not, the end
  // header or a header with another tag.
  void pack(int64_t limit);
  // Gives back the whole release units between the packed entries and the walk.
  void release();

  unsigned char* block_;
  int64_t size_;
  PayloadEntries* entries_;
  int64_t read_;                      // the next header of the walk
  int64_t write_;                     // where the next packed entry goes
  int64_t ready_;                     // the bytes before it are in place
  int64_t released_ = 0;              // the units before it were given back (or are in use)
  std::map<int64_t, int64_t> early_;  // bytes in place beyond ready_: offset -> length
};
