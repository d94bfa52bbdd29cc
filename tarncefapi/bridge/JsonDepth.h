// A guard for JSON texts from outside before they reach the JSON library, whose parser recurses
// once per nesting level and limits the nesting of arrays only: a text of deeply nested objects
// would exhaust the stack.
#pragma once

#include <cstddef>
#include <string_view>

namespace TarnCef {

// Deepest nesting of arrays and objects that the bridge reads.
constexpr size_t kMaxJsonNesting = 100;

// True when no point of the text lies inside more than maxDepth arrays and objects together
// (brackets inside strings do not count). Malformed texts are not judged otherwise.
bool jsonNestingWithin(std::string_view text, size_t maxDepth = kMaxJsonNesting);

}  // namespace TarnCef
