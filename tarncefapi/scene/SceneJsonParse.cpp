#include "scene/SceneJsonParse.h"

#include <exception>

namespace TarnCef {

bool jsonNestingWithin(std::string_view text, size_t maxDepth) {
  size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

std::string parseSceneJson(picojson::value& out, const std::string& text) {
  out = picojson::value();
  if (!jsonNestingWithin(text, kMaxSceneJsonNesting)) return "nested too deeply";
  try {
    return picojson::parse(out, text);
  } catch (const std::exception&) {
    // The only throw of the parser: a number that is infinite as a double.
    out = picojson::value();
    return "number out of range";
  }
}

}  // namespace TarnCef
