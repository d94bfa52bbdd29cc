// Base64 of RFC 4648 (standard alphabet, "=" filler), as the preview pictures travel.
#pragma once

#include <string>
#include <string_view>

namespace kesto {

// The decoded bytes; false for a text that is not Base64 (wrong letters, length or filler).
bool decodeBase64(std::string_view text, std::string& bytes);

}  // namespace kesto
