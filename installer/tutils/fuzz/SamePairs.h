// For the XML reader's fuzzers: whether two elements have the same attribute pairs, in order (an
// absent value as the empty one).
#pragma once

#include <cstring>

#include "tutils/PXMLElement.h"

inline bool samePairs(const PXMLElement& e, const PXMLElement& f) {
  if (e.attributes->count() != f.attributes->count()) return false;
  for (int k = 0; k < e.attributes->count(); ++k) {
    const PXMLAttribute& p = e.attributes->pairs.at(k);
    const PXMLAttribute& q = f.attributes->pairs.at(k);
    if (std::strcmp(p.name, q.name) != 0 ||
        std::strcmp(p.value ? p.value : "", q.value ? q.value : "") != 0)
      return false;
  }
  return true;
}
