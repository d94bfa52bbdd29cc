// The common body of the requests initMaterialPreviewHandler and initTexturePreviewHandler.
#pragma once

#include "bridge/Message.h"

#include <string>

namespace TarnCef {

// Exactly six arguments, read as integer, integer, integer, integer, real, integer, give the
// preview manager's handler of the kind (the first one of a kind stays). False, and nothing done,
// for another count or an argument that does not read as its number.
bool initPreviewHandlerFromMessage(const std::string& kind, const Message& request);

}  // namespace TarnCef
