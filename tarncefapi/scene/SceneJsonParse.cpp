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

// A word of the text that is not in quotes: true, false, null, a number, or what was taken for one.
bool isWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

// The parser's message for a text it stopped reading at `stop`: the line, and the text from the
// start of the token it was reading (a quoted string from its opening quote, a word from its first
// byte) to the end of that line, as the text gives it. The parser's own message starts after the
// bytes it had taken already ("near: ot json" for "not json").
std::string syntaxErrorText(const std::string& text, size_t stop) {
  size_t start = stop;
  size_t openQuote = std::string::npos;
  bool escaped = false;
  for (size_t at = 0; at < stop; ++at) {
    const char c = text[at];
    if (openQuote != std::string::npos) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        openQuote = std::string::npos;
      }
    } else if (c == '"') {
      openQuote = at;
    }
  }
  if (openQuote != std::string::npos) {
    start = openQuote;
  } else {
    while (start > 0 && isWordByte(text[start - 1])) --start;
  }
  size_t line = 1;
  for (size_t at = 0; at < start; ++at) line += text[at] == '\n' ? 1 : 0;
  const size_t end = text.find_first_of("\r\n", start);
  return "syntax error at line " + std::to_string(line) +
         " near: " + text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::string forEachSceneJsonElement(const std::string& text,
                                    const std::function<bool(picojson::value&)>& visit,
                                    bool& stopped) {
  stopped = false;
  if (!jsonNestingWithin(text, kMaxSceneJsonNesting)) return "nested too deeply";
  try {
    CheckContext check(picojson::DEFAULT_MAX_DEPTHS);
    Input in(text.begin(), text.end());
    if (!picojson::_parse(check, in)) {
      // The byte the parser stopped at, taken or not.
      in.ungetc();
      return syntaxErrorText(text, static_cast<size_t>(in.cur() - text.begin()));
    }
  } catch (const std::exception&) {
    return "number out of range";
  }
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
    picojson::default_parse_context context(&out);
    Input in(text.begin(), text.end());
    if (picojson::_parse(context, in)) return std::string();
    in.ungetc();
    return syntaxErrorText(text, static_cast<size_t>(in.cur() - text.begin()));
  } catch (const std::exception&) {
    // The only throw of the parser: a number that is infinite as a double.
    out = picojson::value();
    return "number out of range";
  }
}

}  // namespace TarnCef
