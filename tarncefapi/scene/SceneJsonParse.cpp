#include "scene/SceneJsonParse.h"

#include <cmath>
#include <exception>
#include <stdexcept>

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

namespace {

using Input = picojson::input<std::string::const_iterator>;

// Parses as the JSON library's own parse does, with its limits, and keeps nothing: the check of a
// text before its elements are read one by one. Each nested value gets a context of its own with
// the depth its parent had, as the library's building parse does, and a number that is not finite
// throws as that parse throws.
class CheckContext {
 public:
  explicit CheckContext(size_t depths) : depths_(depths) {}
  bool set_null() { return true; }
  bool set_bool(bool) { return true; }
#ifdef PICOJSON_USE_INT64
  bool set_int64(int64_t) { return true; }
#endif
  bool set_number(double number) {
    if (std::isnan(number) || std::isinf(number)) throw std::overflow_error("");
    return true;
  }
  bool parse_string(Input& in) {
    Discard text;
    return picojson::_parse_string(text, in);
  }
  bool parse_array_start() {
    if (depths_ == 0) return false;
    --depths_;
    return true;
  }
  bool parse_array_item(Input& in, size_t) {
    CheckContext item(depths_);
    return picojson::_parse(item, in);
  }
  bool parse_array_stop(size_t) {
    ++depths_;
    return true;
  }
  bool parse_object_start() { return depths_ != 0; }
  bool parse_object_item(Input& in, const std::string&) {
    CheckContext item(depths_);
    return picojson::_parse(item, in);
  }
  bool parse_object_stop() {
    ++depths_;
    return true;
  }

 private:
  struct Discard {
    void push_back(int) {}
  };
  size_t depths_;
};

// Builds one element at a time of a root array, each handed to the visitor and then freed; a root
// of another kind is built whole and handed on. Only used on a text the check passed.
class ElementContext : public picojson::default_parse_context {
 public:
  ElementContext(picojson::value* root, const std::function<bool(picojson::value&)>& visit,
                 bool& stopped)
      : default_parse_context(root), visit_(visit), stopped_(stopped) {}
  bool parse_array_start() {
    isArray_ = true;
    return default_parse_context::parse_array_start();
  }
  bool parse_array_item(Input& in, size_t) {
    picojson::value element;
    default_parse_context item(&element, depths_);
    if (!picojson::_parse(item, in)) return false;
    if (!visit_(element)) {
      stopped_ = true;
      return false;
    }
    return true;
  }
  bool isArray() const { return isArray_; }

 private:
  const std::function<bool(picojson::value&)>& visit_;
  bool& stopped_;
  bool isArray_ = false;
};

}  // namespace

std::string forEachSceneJsonElement(const std::string& text,
                                    const std::function<bool(picojson::value&)>& visit,
                                    bool& stopped) {
  stopped = false;
  if (!jsonNestingWithin(text, kMaxSceneJsonNesting)) return "nested too deeply";
  std::string error;
  try {
    CheckContext check(picojson::DEFAULT_MAX_DEPTHS);
    picojson::_parse(check, text.begin(), text.end(), &error);
  } catch (const std::exception&) {
    return "number out of range";
  }
  if (!error.empty()) return error;
  picojson::value root;
  ElementContext elements(&root, visit, stopped);
  picojson::_parse(elements, text.begin(), text.end(), nullptr);
  if (!elements.isArray() && !stopped) stopped = !visit(root);
  return std::string();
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
