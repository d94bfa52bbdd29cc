/*
 * Numbers material ids by first use, for one-sided and two-sided faces alike.
 */
#include "pim/TableRecords.h"

namespace pim {

namespace {

bool isNilOrFalse(VALUE value) { return value == Qnil || value == Qfalse; }

void hold(std::vector<VALUE>& held, VALUE key) {
  // Immediate values need no marking, so they are not listed.
  if (!RB_SPECIAL_CONST_P(key)) held.push_back(key);
}

}  // namespace

int32_t MaterialTableRecord::fetch(VALUE front, VALUE back) {
  if (front == back) {
    // An existing key keeps its index; only an insertion uses up count.
    auto [it, added] = single.emplace(front, count);
    if (added) {
      ++count;
      if (isNilOrFalse(front)) inherit = true;
      hold(heldKeys, front);
    }
    return it->second;
  }
  // Order matters: fetching (5,5), (5,7), (7,5) gives 0, 1, 2.
  auto [it, added] = doubleSided.emplace(std::make_pair(front, back), count);
  if (added) {
    ++count;
    if (isNilOrFalse(front) || isNilOrFalse(back)) inherit = true;
    hold(heldKeys, front);
    hold(heldKeys, back);
  }
  return it->second;
}

void MaterialTableRecord::clear() {
  single.clear();
  doubleSided.clear();
  heldKeys.clear();
  count = 0;
  inherit = false;
}

}  // namespace pim
