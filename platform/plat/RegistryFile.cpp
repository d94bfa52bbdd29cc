/*
 * Reads and writes .reg text. readRegText does all the reading: it brings the input to UTF-8
 * lines, checks the header and hands key and value lines to two callbacks in file order.
 * parseRegFile collects them into blocks, which applyRegFileKey can put into a tree later, while
 * loadRegFile writes straight into a tree. In the other direction appendRegFileKeys walks a tree
 * and picks for each value the plainest form that keeps its bytes, and regFileUtf16 encodes the
 * finished text.
 */
#include "plat/RegistryFile.h"

#include "plat/Errors.h"
#include "plat/Registry.h"
#include "plat/RegistryText.h"

#include <algorithm>
#include <cstdio>

namespace plat {

// Compared exactly, case included, once blanks around the line are trimmed.
const char kRegFileHeader[] = "Windows Registry Editor Version 5.00";
const char kRegFileHeaderVersion4[] = "REGEDIT4";

namespace {

// Hex data lines are cut after the comma that brings them to this many characters.
constexpr size_t kHexLineLimit = 77;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only s is lowered, so prefix must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
    if (c != prefix[i]) return false;
  }
  return true;
}

// A hexadecimal number of 1 to 8 digits making up the whole text.
bool parseHex32(std::string_view s, uint32_t& out) {
  // Eight digits fill 32 bits, so the shift below loses none.
  if (s.empty() || s.size() > 8) return false;
  out = 0;
  for (char c : s) {
    int d = hexDigit(c);
    if (d < 0) return false;
    out = (out << 4) | uint32_t(d);
  }
  return true;
}

// Reads a double-quoted text at the start of s (\\ and \" are escapes); moves s past it.
bool parseQuoted(std::string_view& s, std::string& out) {
  if (s.empty() || s.front() != '"') return false;
  out.clear();
  size_t i = 1;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') break;
    // A backslash before another character is kept as it is: \n in the text stays two characters.
    // The bound on i + 1 keeps a backslash at the end from reading past s.
    if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) c = s[++i];
    out += c;
  }
  if (i >= s.size()) return false;
  s.remove_prefix(i + 1);
  return true;
}

bool parseHexBytes(std::string_view s, std::vector<uint8_t>& out) {
  out.clear();
  s = trim(s);
  if (s.empty()) return true;
  size_t start = 0;
  while (true) {
    size_t comma = s.find(',', start);
    std::string_view tok = trim(
        s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    uint32_t v = 0;
    // One or two digits make a byte. An empty token fails, so "1,,2" and a trailing comma are
    // refused, while wholly empty data was accepted above as zero bytes.
    if (tok.size() > 2 || !parseHex32(tok, v)) return false;
    out.push_back(uint8_t(v));
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

std::vector<uint8_t> utf16Data(std::string_view utf8) {
  std::u16string w = utf16FromUtf8(utf8);
  std::vector<uint8_t> out;
  out.reserve(w.size() * 2 + 2);
  for (char16_t c : w) {
    out.push_back(uint8_t(c & 0xFF));
    out.push_back(uint8_t(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

// The text of REG_SZ data that can be written as a quoted string: whole UTF-16 units, one NUL at
// the end and none before it, no lone surrogates and no line breaks.
bool quotedStringForm(const std::vector<uint8_t>& data, std::string& text) {
  if (data.size() < 2 || data.size() % 2) return false;
  std::u16string w;
  for (size_t i = 0; i + 1 < data.size(); i += 2) w += char16_t(data[i] | (data[i + 1] << 8));
  // At least one unit exists here because of the size check, so back() is valid.
  if (w.back() != 0) return false;
  w.pop_back();
  for (size_t i = 0; i < w.size(); ++i) {
    char16_t c = w[i];
    // A line break would split the value line and an inner NUL would not fit the quoted form, so
    // such data is left to the hex(1) form, which keeps each byte.
    if (c == 0 || c == '\r' || c == '\n') return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= w.size() || w[i + 1] < 0xDC00 || w[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  text = utf8FromUtf16(w);
  return true;
}

// Parses the data part of a value line (after '='). `more` yields the next raw line for the
// continuation of hex data ("\" at a line end); false when there is none.
template <typename NextLine>
bool parseValueData(std::string_view data, RegFileValue& v, NextLine more) {
  data = trim(data);
  if (data == "-") {
    v.remove = true;
    return true;
  }
  if (!data.empty() && data.front() == '"') {
    std::string text;
    if (!parseQuoted(data, text) || !trim(data).empty()) return false;
    v.type = REG_SZ;
    v.data = utf16Data(text);
    return true;
  }
  if (startsWithNoCase(data, "dword:")) {
    uint32_t n = 0;
    if (!parseHex32(data.substr(6), n)) return false;
    v.type = REG_DWORD;
    v.data = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    return true;
  }
  if (!startsWithNoCase(data, "hex")) return false;
  data.remove_prefix(3);
  uint32_t type = REG_BINARY;
  if (!data.empty() && data.front() == '(') {
    // The type number is hexadecimal as well: "hex(b):" is type 11, REG_QWORD. Without parentheses
    // the type stays REG_BINARY.
    size_t close = data.find(')');
    if (close == std::string_view::npos || !parseHex32(data.substr(1, close - 1), type))
      return false;
    data.remove_prefix(close + 1);
  }
  if (data.empty() || data.front() != ':') return false;
  data.remove_prefix(1);
  // The continued lines are appended in place: the text is never copied whole again.
  std::string joined(data);
  auto trimEnd = [&joined] {
    while (!joined.empty() && isBlank(joined.back())) joined.pop_back();
  };
  trimEnd();
  // Each round drops the backslash and joins the next line without its indentation, so "01,\"
  // followed by "  02" becomes "01,02". A backslash on the last line of the text has nothing to
  // continue with and is an error.
  while (!joined.empty() && joined.back() == '\\') {
    joined.pop_back();
    std::string_view next;
    if (!more(next)) return false;
    joined += trim(next);
    trimEnd();
  }
  v.type = type;
  return parseHexBytes(joined, v.data);
}

// Reads .reg text, calling onKey(const RegFileKey&) for each key line (the block without values)
// and onValue(RegFileValue&) for each value line; either returns false to stop with a bad line.
template <typename OnKey, typename OnValue>
unsigned readRegText(std::string_view bytes, size_t* errorLine, OnKey onKey, OnValue onValue) {
  if (errorLine) *errorLine = 0;
  std::string converted;
  std::string_view all = bytes;
  bool unicode = false;  // UTF-16 on input
  if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
    unicode = true;
    // UTF-16 with half a unit at its end belongs to no line, so errorLine stays 0.
    if (bytes.size() % 2) return ERROR_BAD_FORMAT;
    std::u16string w;
    w.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      w += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
    converted = utf8FromUtf16(w);
    all = converted;
  } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    all.remove_prefix(3);
  }

  // The lines are views into bytes or into converted, so neither may change while they are in use.
  std::vector<std::string_view> lines;
  lines.reserve(size_t(std::count(all.begin(), all.end(), '\n')) + 1);
  while (!all.empty()) {
    size_t nl = all.find('\n');
    std::string_view line = all.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    all.remove_prefix(nl + 1);
  }

  size_t i = 0;
  auto fail = [&](size_t index) {
    if (errorLine) *errorLine = index + 1;
    return ERROR_BAD_FORMAT;
  };
  while (i < lines.size() && trim(lines[i]).empty()) ++i;
  // "REGEDIT4" texts are in the Windows-1252 code page, their string data in hex form included.
  const bool ansi = i < lines.size() && trim(lines[i]) == kRegFileHeaderVersion4;
  if (i >= lines.size() || (trim(lines[i]) != kRegFileHeader && !ansi))
    return fail(i < lines.size() ? i : 0);
  if (ansi && !unicode) {
    std::vector<std::string> decoded;
    decoded.reserve(lines.size());
    for (std::string_view line : lines) decoded.push_back(utf8FromWindows1252(line));
    // The views so far point into the caller's bytes, so converted can be reused here. It is
    // filled completely before new views are taken, since growing it could move the text from
    // under them.
    converted.clear();
    for (const std::string& line : decoded) converted += line + '\n';
    lines.clear();
    std::string_view rest = converted;
    for (const std::string& line : decoded) {
      lines.push_back(rest.substr(0, line.size()));
      rest.remove_prefix(line.size() + 1);
    }
  } else if (!unicode) {
    // Bytes that are no UTF-8 make the text unreadable: nothing is guessed or replaced.
    for (size_t k = 0; k < lines.size(); ++k) {
      if (!isRegistryUtf8(lines[k])) return fail(k);
    }
  }
  RegFileKey block;
  bool inKey = false;
  RegFileValue v;
  for (++i; i < lines.size(); ++i) {
    std::string_view line = trim(lines[i]);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // This also refuses a lone '[', whose last character is the bracket itself, so the size - 2
      // below cannot wrap around.
      if (line.back() != ']') return fail(i);
      std::string_view inner = line.substr(1, line.size() - 2);
      block.remove = !inner.empty() && inner.front() == '-';
      if (block.remove) inner.remove_prefix(1);
      if (!parseRegistryKeyPath(inner, block.root, block.path) || !onKey(block)) return fail(i);
      inKey = true;
      continue;
    }
    // A value needs an open key: one before the first key line or under a [-path] block is an
    // error.
    if (!inKey || block.remove) return fail(i);
    // Continuation lines move i forward through more, so errors in the data are reported at the
    // line where the value began.
    size_t first = i;
    // v is reused for each value and the callback may have moved its data away, so every field is
    // reset.
    v.name.clear();
    v.remove = false;
    v.type = 0;
    v.data.clear();
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else if (!parseQuoted(line, v.name) || v.name.find_first_of("\r\n") != std::string::npos) {
      return fail(i);
    }
    line = trim(line);
    if (line.empty() || line.front() != '=') return fail(i);
    line.remove_prefix(1);
    auto more = [&](std::string_view& next) {
      if (i + 1 >= lines.size()) return false;
      next = lines[++i];
      return true;
    };
    // The written form must be remembered, because v no longer shows it: quoted text is already
    // UTF-16 and must not be widened twice. In a REGEDIT4 text, hex(1):41,00 becomes the four
    // bytes 41 00 00 00, while plain hex: data stays as written.
    const bool hexForm = startsWithNoCase(trim(line), "hex");
    if (!parseValueData(line, v, more)) return fail(first);
    if (ansi && hexForm && !v.remove &&
        (v.type == REG_SZ || v.type == REG_EXPAND_SZ || v.type == REG_MULTI_SZ)) {
      // Code-page bytes, one character each, become UTF-16 as Windows stores string data.
      std::vector<uint8_t> wide;
      wide.reserve(v.data.size() * 2);
      for (uint8_t byte : v.data) {
        const char16_t unit = utf16FromWindows1252(byte);
        wide.push_back(uint8_t(unit & 0xFF));
        wide.push_back(uint8_t(unit >> 8));
      }
      v.data = std::move(wide);
    }
    if (!onValue(v)) return fail(first);
  }
  return ERROR_SUCCESS;
}

}  // namespace

// All or nothing: on an error keys is left empty. The value callback can use keys.back() because
// readRegText refuses a value before the first key line.
unsigned parseRegFile(std::string_view bytes, std::vector<RegFileKey>& keys, size_t* errorLine) {
  keys.clear();
  unsigned r = readRegText(
      bytes, errorLine,
      [&](const RegFileKey& block) {
        keys.push_back(block);
        return true;
      },
      [&](RegFileValue& v) {
        keys.back().values.push_back(std::move(v));
        return true;
      });
  if (r != ERROR_SUCCESS) keys.clear();
  return r;
}

namespace {

// Deletes the key at the path of a [-path] block with everything below it; a root stays.
void removeRegFileKey(RegistryKey& rootKey, const std::vector<std::string>& path) {
  if (path.empty()) return;
  std::vector<std::string> parent(path.begin(), path.end() - 1);
  // find looks the parent up without creating it, so removing a key whose parent is absent does
  // nothing.
  if (RegistryKey* p = rootKey.find(parent)) p->removeSubkey(path.back());
}

}  // namespace

unsigned loadRegFile(std::string_view bytes, RegistryRoot root, RegistryKey& tree,
                     size_t* errorLine) {
  // Blocks in export order share most of their path with the block before.
  std::vector<RegistryKey*> chain{&tree};
  // chain[n] is the key reached by the first n names, and chain[0] is the tree itself, so chain
  // always holds one entry more than names. chain.back() is the key that the following value lines
  // change.
  std::vector<std::string> names;
  return readRegText(
      bytes, errorLine,
      [&](const RegFileKey& block) {
        // A block of another root stops the load at its line; what earlier blocks put into the
        // tree stays there.
        if (block.root != root) return false;
        if (block.remove) {
          removeRegFileKey(tree, block.path);
          // The chain may point into the subtree just deleted, so only the tree itself is kept.
          chain.resize(1);
          names.clear();
          return true;
        }
        size_t common = 0;
        while (common < names.size() && common < block.path.size() &&
               names[common] == block.path[common])
          ++common;
        chain.resize(common + 1);
        names.resize(common);
        // After A\B\C, a block A\B\D shares two names: chain is cut to three entries and only D is
        // looked up or created.
        for (size_t i = common; i < block.path.size(); ++i) {
          chain.push_back(&chain.back()->subkey(block.path[i]));
          names.push_back(block.path[i]);
        }
        return true;
      },
      [&](RegFileValue& v) {
        if (v.remove) {
          chain.back()->removeValue(v.name);
        } else {
          chain.back()->setValue(v.name, v.type, std::move(v.data));
        }
        return true;
      });
}

// Moves the data out of the block's values, so a block can be applied only once.
void applyRegFileKey(RegistryKey& rootKey, RegFileKey& block) {
  if (block.remove) {
    removeRegFileKey(rootKey, block.path);
    return;
  }
  RegistryKey* k = &rootKey;
  for (const auto& name : block.path) k = &k->subkey(name);
  for (auto& v : block.values) {
    if (v.remove) {
      k->removeValue(v.name);
    } else {
      k->setValue(v.name, v.type, std::move(v.data));
    }
  }
}

namespace {

// UTF-16 units of UTF-8 text (four-byte sequences count two).
size_t utf16Length(std::string_view s) {
  size_t n = 0;
  for (char c : s) {
    unsigned char b = static_cast<unsigned char>(c);
    if ((b & 0xC0) != 0x80) n += b >= 0xF0 ? 2 : 1;
  }
  return n;
}

void appendEscaped(std::string& out, std::string_view s) {
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
}

// Data that does not suit its type falls through to hex: a REG_DWORD of three bytes is written as
// hex(4): and an unquotable REG_SZ as hex(1):, so type and bytes survive the way back through
// parseValueData.
void appendValueLine(std::string& out, const RegistryValue& v) {
  size_t start = out.size();
  if (v.name.empty()) {
    out += "@=";
  } else {
    out += '"';
    appendEscaped(out, v.name);
    out += "\"=";
  }
  std::string text;
  if (v.type == REG_SZ && quotedStringForm(v.data, text)) {
    out += '"';
    appendEscaped(out, text);
    out += '"';
    return;
  }
  char buf[32];
  if (v.type == REG_DWORD && v.data.size() == 4) {
    uint32_t n = uint32_t(v.data[0]) | uint32_t(v.data[1]) << 8 | uint32_t(v.data[2]) << 16 |
                 uint32_t(v.data[3]) << 24;
    std::snprintf(buf, sizeof buf, "dword:%08x", n);
    out += buf;
    return;
  }
  if (v.type == REG_BINARY) {
    std::snprintf(buf, sizeof buf, "hex:");
  } else {
    std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
  }
  out += buf;
  // out also holds the earlier lines, so counting begins at start. "A"=hex: has 8 characters and
  // each byte with its comma adds 3, so the first line ends after 23 bytes (8 + 69 = 77), and a
  // continued line after 25 (2 + 75 = 77).
  size_t lineLen = utf16Length(std::string_view(out).substr(start));
  static const char digits[] = "0123456789abcdef";
  for (size_t i = 0; i < v.data.size(); ++i) {
    out += digits[v.data[i] >> 4];
    out += digits[v.data[i] & 0xF];
    // No comma follows the last byte, since parseHexBytes would take it for an empty token.
    if (i + 1 == v.data.size()) break;
    out += ',';
    lineLen += 3;
    if (lineLen >= kHexLineLimit) {
      out += "\\\r\n  ";
      lineLen = 2;
    }
  }
}

// Writes a key before its subkeys, so neighbouring blocks share long paths, which loadRegFile
// makes use of. A key without values still gets its line and so is not lost. path is one buffer
// for the whole walk: each subkey's name is added for its call and cut off afterwards.
void appendKeys(std::string& out, std::string& path, const RegistryKey& key) {
  out += '[';
  out += path;
  out += "]\r\n";
  // Two passes put the default value first, wherever it stands in values().
  for (const auto& v : key.values()) {
    if (v.name.empty()) {
      appendValueLine(out, v);
      out += "\r\n";
    }
  }
  for (const auto& v : key.values()) {
    if (!v.name.empty()) {
      appendValueLine(out, v);
      out += "\r\n";
    }
  }
  out += "\r\n";
  size_t len = path.size();
  for (const auto& sub : key.subkeys()) {
    path += '\\';
    path += sub->name();
    appendKeys(out, path, *sub);
    path.resize(len);
  }
}

}  // namespace

// Writes key blocks only, no header line; path is the full name the top key gets in its brackets.
void appendRegFileKeys(std::string& out, const std::string& path, const RegistryKey& key) {
  std::string buffer = path;
  appendKeys(out, buffer, key);
}

// Puts the byte order mark FF FE in front, by which readRegText recognises UTF-16, then each unit
// low byte first.
std::string regFileUtf16(std::string_view utf8) {
  std::u16string w = utf16FromUtf8(utf8);
  std::string out("\xFF\xFE", 2);
  out.reserve(2 + w.size() * 2);
  for (char16_t c : w) {
    out += char(c & 0xFF);
    out += char(c >> 8);
  }
  return out;
}

}  // namespace plat
