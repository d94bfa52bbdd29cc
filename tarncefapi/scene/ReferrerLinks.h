// What the referrer index of a container knows of one record it holds (see ReferrerIndex): how
// many entries of the map hold the record, whether it is to be read again, and the names its
// references gave when last read. A record keeps this state for one index inside itself, so that
// deleting or renaming it finds the state without a search; an index that meets a record whose
// own state another index took keeps the record's state in a table of its own.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TarnCef {

struct ReferrerLinks {
  // How many entries of the map hold the record.
  uint32_t entries = 0;
  // Owned and waiting to be read again at the next settle (listed in the index's pending list).
  bool pending = false;
  // Held without being owned: read again at every settle (listed in the index's shared set).
  bool shared = false;
  // Where the record is listed in the index's pending list, while pending.
  size_t pendingAt = 0;
  // The links of the names the record gave when last read (a name's hash with marks, see
  // ReferrerIndex): most records give one name or none, which stays here; further ones follow on
  // the heap.
  uint64_t firstLink = 0;
  std::unique_ptr<std::vector<uint64_t>> moreLinks;
  // The value (inside one of the record's maps) that gave the first link, when that was a single
  // reference rather than an item of a list; else null. A deletion of the name that record alone
  // gives clears it there, without walking the record's reference keys. Good while the record is
  // settled: any write that could move or drop the value hands a map out for writing first, which
  // makes the record pending, and a pending record is read again before any question.
  std::string* firstValue = nullptr;
  // The question over many records that last visited this one (ReferrerIndex::startQuestion): a
  // mark in the record itself, where a set of the records visited would cost a search and an
  // allocation per record.
  uint64_t visitedIn = 0;
};

// The state a record keeps inside itself, with the number of the index that holds it (0 when
// none does). Indexes are numbered from 1 and a number is never given twice, so an index that
// forgot its records without telling them (cleared) can never be taken for a later one. The
// number is claimed and given back atomically: two containers on two threads may hold one record
// (a preview shares the records of the scene it shows), and only the claimant reads the rest.
struct InlineReferrerLinks {
  std::atomic<uint64_t> index{0};
  ReferrerLinks links;
};

}  // namespace TarnCef
