// The edit transforms of the traversal: while the user edits inside a group or component, the faces
// of each definition on the active path are mapped by a transform stored for that definition.
//
// One process-wide map from a definition's entity id to its transform. The Ruby thread empties and
// refills it at the start of every traversal call, before any worker starts; while the workers run
// it is only read.
#pragma once

#include <array>
#include <cstdint>
#include <map>

namespace pim {

// Twelve 32-bit floats: the three column vectors of the linear part, then the offset (the
// renderer's transform record, as toTarnTransform makes it).
using EditTransform = std::array<float, 12>;

std::map<int32_t, EditTransform>& editTransforms();

// The transform stored for the id, or null.
const EditTransform* findEditTransform(int32_t definitionId);

}  // namespace pim
