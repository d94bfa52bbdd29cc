// Builds the payload of a product's files (PayloadBuilder), reading each file from its host path.
#pragma once

#include <string>
#include <vector>

#include "ProductFiles.h"
#include "actions/payload/PayloadBuilder.h"

struct PackOptions {
  int stripes = 8;      // stripes of the stream, one compressing worker each (1 to 256)
  int level = 6;        // zlib level
  bool legacy = false;  // a legacy cabinet instead of a stripe stream
};

// True, or false with *error.
bool buildPayload(const std::vector<PackEntry>& entries, const PackOptions& options,
                  BuiltPayload* payload, std::string* error);
