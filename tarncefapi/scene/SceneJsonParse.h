// Parsing the JSON texts that the scene model reads (plugin JSON, the plugin metadata file). The
// JSON library's parser recurses once per nesting level and limits the nesting of arrays only,
// and it throws for a number beyond the range of a double: here both are parse failures, reported
// like its own syntax errors.
#pragma once

#include <picojson.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace TarnCef {

// Deepest nesting of arrays and objects together that the scene model reads.
constexpr size_t kMaxSceneJsonNesting = 100;

// True when no point of the text lies inside more than maxDepth arrays and objects together
// (brackets inside strings do not count). Malformed texts are not judged otherwise.
bool jsonNestingWithin(std::string_view text, size_t maxDepth);

// Parses text into out. Returns "" on success, else the error text: the parser's own for a syntax
// error (out then holds what was read before it), "nested too deeply" and "number out of range"
// (out is then null).
std::string parseSceneJson(picojson::value& out, const std::string& text);

}  // namespace TarnCef
