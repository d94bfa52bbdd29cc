// Builds the payload of a product's files, reading each file from its host path: a stripe stream
// written straight into the output file while the files are read (SolidStreamWriter), or a legacy
// cabinet made in memory (PayloadBuilder).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ProductFiles.h"
#include "actions/payload/PayloadBuilder.h"

struct PackOptions {
  int stripes = 8;      // stripes of the stream (1 to 256)
  int level = 6;        // zlib level
  int workers = 0;      // compressing workers of the stream; 0: the machine's thread count
  bool legacy = false;  // a legacy cabinet instead of a stripe stream
};

// The legacy payload in memory: true, or false with *error.
bool buildPayload(const std::vector<PackEntry>& entries, const PackOptions& options,
                  BuiltPayload* payload, std::string* error);

// Writes the solid payload (its 64-byte header, then the stripe stream of the cabinet) at the
// file's position, reading the files as CabinetStreamSource does: each must keep the size and
// bytes it had when the payload was planned. True, or false with *error.
bool writeSolidPayload(std::FILE* file, const std::vector<PackEntry>& entries,
                       const PackOptions& options, std::string* error);
