// Parsing the JSON texts that the scene model reads (plugin JSON, the plugin metadata file). The
// JSON library's parser recurses once per nesting level and limits the nesting of arrays only,
// and it throws for a number beyond the range of a double: here both are parse failures, reported
// like its own syntax errors.
#pragma once

#include <picojson.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace TarnCef {

// Deepest nesting of arrays and objects together that the scene model reads.
constexpr size_t kMaxSceneJsonNesting = 100;

// True when no point of the text lies inside more than maxDepth arrays and objects together
// (brackets inside strings do not count). Malformed texts are not judged otherwise.
bool jsonNestingWithin(std::string_view text, size_t maxDepth);

// Parses text into out. Returns "" on success, else the error text: for a syntax error "syntax
// error at line <n> near: " and the text from the start of the token the parser stopped in to the
// end of its line (out then holds what was read before it), "nested too deeply" and "number out of
// range" (out is then null).
std::string parseSceneJson(picojson::value& out, const std::string& text);

// The elements of a text read as parseSceneJson reads it, one at a time, without the tree of the
// whole text: the text is checked first (the same error texts as parseSceneJson, and then no
// element is handed on); then each element of a root array in turn, or the root itself when it is
// no array, is parsed and handed to the visitor, and freed once the visitor returns. A visitor
// that returns false ends the walk. Returns the error text ("" when the text parses); `stopped`
// tells whether a visitor ended the walk.
std::string forEachSceneJsonElement(const std::string& text,
                                    const std::function<bool(picojson::value&)>& visit,
                                    bool& stopped);

}  // namespace TarnCef
