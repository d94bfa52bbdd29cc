// One message of the link between the bridge and the UI program, and its wire form.
//
// Wire form: one JSON object with exactly two members, written without white space in this order:
// "msgArgs", an array of strings, then "msgName", a string; for example
// {"msgArgs":["assetEditor"],"msgName":"windowShow"}. Strings are written byte for byte (UTF-8
// passes unchanged) except: double quote, backslash and slash become \" \\ \/; backspace, tab,
// line feed, form feed and carriage return become \b \t \n \f \r; every other byte below 0x20, and
// 0x7F, becomes \u and four lower-case hexadecimal digits.
//
// Reading is lenient in what it takes and never fails: a text that is not one JSON value (trailing
// white space aside), a value that is not an object, or an object that lacks either member gives
// the empty message (empty name, no arguments). Otherwise the name is the text form of "msgName"
// and, when "msgArgs" is an array, the arguments are the text forms of its elements (none when it
// is not an array). Text forms: a string itself; true, false and null as those words; a number in
// "%.f" when it is integral with a magnitude below 2^53, else "%.17g", always with a point; an
// array "array" and an object "object". Strings with \u escapes are decoded to UTF-8 (a surrogate
// pair to one code point); a lone surrogate makes the text unreadable (the empty message). So does
// a text nesting arrays and objects more than 100 deep (kMaxJsonNesting).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace TarnCef {

struct Message {
  std::string name;               // command, action or reply name
  std::vector<std::string> args;  // every argument is a text, whatever it encodes

  bool operator==(const Message& other) const { return name == other.name && args == other.args; }
};

// The wire form of the message.
std::string encodeMessage(const Message& message);

// The message a received text stands for (see the rules above).
Message decodeMessage(std::string_view text);

}  // namespace TarnCef
