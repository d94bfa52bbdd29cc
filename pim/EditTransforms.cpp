/*
 * Keeps the map in a heap object that is never destroyed, and looks entries up with find, which
 * does not insert, so a lookup leaves the map unchanged.
 */
#include "pim/EditTransforms.h"

namespace pim {

std::map<int32_t, EditTransform>& editTransforms() {
  static auto* transforms = new std::map<int32_t, EditTransform>;  // for the life of the process
  return *transforms;
}

const EditTransform* findEditTransform(int32_t definitionId) {
  const auto& transforms = editTransforms();
  auto it = transforms.find(definitionId);
  return it == transforms.end() ? nullptr : &it->second;
}

}  // namespace pim
