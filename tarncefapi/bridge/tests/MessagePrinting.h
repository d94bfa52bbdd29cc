// Readable messages in the failures of the tests.
#pragma once

#include "bridge/Message.h"

#include <ostream>

namespace TarnCef {

// {name "x", args ["a", "b"]}
void PrintTo(const Message& message, std::ostream* out);

}  // namespace TarnCef
