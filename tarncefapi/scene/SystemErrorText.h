// The message text of the calling thread's last system error.
#pragma once

#include <string>

namespace TarnCef {

// The system's message for the last error, as the system table words it (ending in "\r\n", nothing
// trimmed); empty when the system has no message for it.
std::string systemErrorText();

}  // namespace TarnCef
