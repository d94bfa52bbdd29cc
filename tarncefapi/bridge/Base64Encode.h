// Base64 of RFC 4648: the standard alphabet, "=" filling the last group, no line breaks.
#pragma once

#include <cstddef>
#include <string>

namespace TarnCef {

std::string base64Encode(const void* bytes, size_t count);

}  // namespace TarnCef
