// Messages that carry the calling thread's last system error.
#pragma once

#include <string>

namespace Tarn {

// Longest message, terminating zero included: longer texts are cut.
constexpr size_t kSystemErrorMessageBuffer = 1024;

// "<message> [<system text>]": the system's text for the last error with its trailing CR and LF
// cut, or the error code in decimal when the system has no text for it.
std::string formatSystemError(const std::string& message);

// The system's message text for an error code, as the system table words it ("" when it has none).
std::string systemMessageText(unsigned code);

}  // namespace Tarn
