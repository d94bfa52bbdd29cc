/*
 * Writes messages as JSON text by hand and reads them back through picojson. Encoding appends
 * escaped strings to a single buffer, with the members in a fixed order. Decoding is a chain of
 * checks, the nesting before the parser runs, then syntax, trailing text and members; a failed
 * check returns an empty message, so callers see no error.
 */
#include "bridge/Message.h"

#include "scene/SceneJsonParse.h"

#include <picojson.h>

#include <exception>

namespace TarnCef {

namespace {

void appendJsonString(std::string& out, std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would count as below 0x20;
    // the unsigned copy lets it pass unchanged.
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '/':
        out += "\\/";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

bool onlyJsonBlanks(std::string_view::const_iterator it, std::string_view::const_iterator end) {
  for (; it != end; ++it) {
    if (*it != ' ' && *it != '\t' && *it != '\n' && *it != '\r') return false;
  }
  return true;
}

}  // namespace

std::string encodeMessage(const Message& message) {
  // An estimate: 32 covers the fixed text and the quotes of the name, and the 3 per argument its
  // quotes and comma. Escapes can exceed it, and the string then simply grows.
  size_t size = 32 + message.name.size();
  for (const auto& arg : message.args) size += arg.size() + 3;
  std::string out;
  out.reserve(size);
  out += "{\"msgArgs\":[";
  for (size_t i = 0; i < message.args.size(); ++i) {
    if (i > 0) out += ',';
    appendJsonString(out, message.args[i]);
  }
  out += "],\"msgName\":";
  appendJsonString(out, message.name);
  out += '}';
  return out;
}

Message decodeMessage(std::string_view text) {
  Message message;
  try {
    if (!jsonNestingWithin(text, kMaxSceneJsonNesting)) return message;
    picojson::value root;
    std::string error;
    auto end = picojson::parse(root, text.begin(), text.end(), &error);
    // The parser stops after the first value, so what follows must be looked at separately: "{} x"
    // parses without error and is refused here.
    if (!error.empty() || !onlyJsonBlanks(end, text.end())) return message;
    if (!root.is<picojson::object>()) return message;
    const auto& object = root.get<picojson::object>();
    auto name = object.find("msgName");
    auto args = object.find("msgArgs");
    if (name == object.end() || args == object.end()) return message;
    Message read;
    read.name = name->second.to_str();
    if (args->second.is<picojson::array>()) {
      const auto& items = args->second.get<picojson::array>();
      read.args.reserve(items.size());
      for (const auto& item : items) read.args.push_back(item.to_str());
    }
    return read;
  } catch (const std::exception&) {
    // Numbers out of range raise inside the JSON library: the text is unreadable.
    return Message{};
  }
}

}  // namespace TarnCef
