/*
 * Converts one typed property value, an SdkValue, between a flat array of 32-bit words, text and
 * (output only) JSON, and tells which values a property type takes. The value's code decides which
 * of its members hold the payload, so each converter is a switch on that code, and lists are
 * handled by recursion. The two readers, decodeWords and parseText, reject malformed input by
 * returning false; the writers expect a payload that is complete for its code. Plugin references
 * are stored as ids, and the caller's NameResolver turns names into ids when text is read and ids
 * into names when text or JSON is written. Nothing here keeps state between calls.
 */
#include "SdkValue.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarnsdk {

namespace {

// Copies the bit pattern instead of converting the number: 1.0f becomes 0x3f800000, not 1. memcpy
// is the way to do this without breaking the aliasing rules.
uint32_t floatBits(float f) {
  uint32_t w;
  std::memcpy(&w, &f, sizeof w);
  return w;
}

float bitsFloat(uint32_t w) {
  float f;
  std::memcpy(&f, &w, sizeof f);
  return f;
}

// The result is a view into the caller's text, so it must not outlive it. Blank text gives an
// empty view.
std::string_view trim(std::string_view s) {
  const char* ws = " \t\r\n\v\f";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

void appendNumber(float f, std::string& out) {
  char buf[32];
  // At most 7 significant digits, without trailing zeros: 0.5f gives "0.5" and 0.1f gives "0.1"
  // rather than 0.100000001. to_chars ignores the locale, so the decimal point stays a point. The
  // longest result, such as "-1.234567e-38", fits the buffer easily.
  auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::general, 7);
  out.append(buf, r.ptr);
}

void appendFloats(const float* f, size_t n, std::string& out) {
  for (size_t i = 0; i < n; ++i) {
    if (i) out += ", ";
    appendNumber(f[i], out);
  }
}

bool parseInt(std::string_view s, int32_t& out) {
  s = trim(s);
  if (s.empty()) return false;
  // from_chars takes a minus sign but no plus sign, so the plus is dropped first. A lone "+"
  // leaves nothing to parse and fails below.
  if (s.front() == '+') s.remove_prefix(1);
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole text must be consumed, so "12x" and "1.5" fail; a number beyond 32 bits fails
  // through ec.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parseFloat(std::string_view s, float& out) {
  // strtof needs a terminating zero, which a view into a longer text does not have, hence the
  // copy.
  std::string t(trim(s));
  if (t.empty()) return false;
  char* end = nullptr;
  out = std::strtof(t.c_str(), &end);
  return end == t.c_str() + t.size();
}

// Every number of a text such as "Color(1, 0.5, 0)" or "Matrix(Vector(1, 0, 0), ...)".
std::vector<float> numbersIn(std::string_view s) {
  std::vector<float> n;
  std::string t(s);
  const char* p = t.c_str();
  while (*p) {
    char c = *p;
    // Trying strtof only at these characters keeps it from reading words such as "inf" or "nan"
    // out of the surrounding names.
    bool start = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
    if (start) {
      char* end = nullptr;
      float f = std::strtof(p, &end);
      // A lone sign or point starts like a number but converts to nothing; it is then stepped over
      // below, so the loop still advances.
      if (end != p) {
        n.push_back(f);
        p = end;
        continue;
      }
    }
    ++p;
  }
  return n;
}

// The pieces between the first "(" and the last ")", cut at the commas outside inner parentheses.
bool listItems(std::string_view s, std::vector<std::string_view>& items) {
  size_t open = s.find('(');
  size_t close = s.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return false;
  std::string_view inner = s.substr(open + 1, close - open - 1);
  int level = 0;
  size_t from = 0;
  // Runs one position past the end so that the last piece, which no comma follows, is also cut.
  for (size_t i = 0; i <= inner.size(); ++i) {
    if (i == inner.size() || (inner[i] == ',' && level == 0)) {
      std::string_view piece = trim(inner.substr(from, i - from));
      if (!piece.empty()) items.push_back(piece);
      from = i + 1;
    } else if (inner[i] == '(') {
      ++level;
    } else if (inner[i] == ')') {
      --level;
    }
  }
  return true;
}

// Judges the text by how many numbers it holds, not by the name in front of the parenthesis.
// Writes to out only on success.
bool parseComposite(std::string_view s, int type, SdkValue& out) {
  if (s.find('(') == std::string_view::npos) return false;
  std::vector<float> n = numbersIn(s);
  size_t want = floatCountOf(type);
  if (type == kColor || type == kAColor) {
    // Colours may come with or without alpha: for kColor a fourth number is dropped, and for
    // kAColor a missing one becomes 1, so "Color(1, 0.5, 0)" is stored as 1, 0.5, 0, 1.
    if (n.size() != 3 && n.size() != 4) return false;
    if (type == kColor) n.resize(3);
    if (type == kAColor && n.size() == 3) n.push_back(1.0f);
  } else if (n.size() != want) {
    return false;
  }
  out.code = type;
  out.floats = std::move(n);
  return true;
}

}  // namespace

// The type codes handled as plugin references. decodeWords folds them all into kPlugin, while
// parseText and accepts treat a property of any of these types alike.
bool isPluginKind(int code) {
  return code == 10 || code == 11 || code == 13 || code == 14 || code == 16 || code == 17;
}

// The number of floats in a fixed-size composite; a transform is the 9 of a matrix plus an offset
// of 3. The result 0 also serves as the test for "not a composite" in parseText and accepts.
size_t floatCountOf(int code) {
  switch (code) {
    case kVector:
    case kColor:
      return 3;
    case kAColor:
      return 4;
    case kMatrix:
      return 9;
    case kTransform:
      return 12;
    default:
      return 0;
  }
}

// Reads one value starting at w[pos] and leaves pos just behind it, so values that follow one
// another are read by repeated calls. Each length is checked against the words left before
// anything is read. On false, pos and out may already have changed and should not be used.
bool decodeWords(const uint32_t* w, size_t n, size_t& pos, SdkValue& out, int depth) {
  if (pos >= n) return false;
  out = SdkValue{};
  out.code = static_cast<int32_t>(w[pos++]);
  const size_t left = n - pos;
  switch (out.code) {
    case kInt:
    case kBool:
      if (left < 1) return false;
      out.ints.push_back(static_cast<int32_t>(w[pos++]));
      // Any nonzero word counts as true and is stored as 1.
      if (out.code == kBool) out.ints[0] = out.ints[0] != 0;
      return true;
    case kFloat:
      if (left < 1) return false;
      out.floats.push_back(bitsFloat(w[pos++]));
      return true;
    case kVector:
    case kColor:
    case kAColor:
    case kMatrix:
    case kTransform: {
      size_t k = floatCountOf(out.code);
      if (left < k) return false;
      for (size_t i = 0; i < k; ++i) out.floats.push_back(bitsFloat(w[pos++]));
      return true;
    }
    case kText: {
      if (left < 1) return false;
      uint32_t len = w[pos++];
      // The zero always takes room, so a text of 3 bytes fills one word and a text of 4 bytes
      // fills two.
      size_t words = len / 4 + 1;  // the bytes and their terminating zero
      // Compares with n - pos because left was taken before the length word was read.
      if (n - pos < words) return false;
      out.text.assign(reinterpret_cast<const char*>(w + pos), len);
      pos += words;
      return true;
    }
    case kList: {
      // The depth limit bounds the recursion, since the nesting comes from the input.
      if (left < 1 || depth >= kMaxListDepth) return false;
      uint32_t count = w[pos++];
      // Each item needs at least one word, its code, so a count above the words left cannot be
      // right. Checking before the resize keeps a bad count from causing a huge allocation.
      if (count > n - pos) return false;
      out.items.resize(count);
      for (auto& item : out.items)
        if (!decodeWords(w, n, pos, item, depth + 1)) return false;
      return true;
    }
    case kIntList:
    case kFloatList:
    case kVectorList:
    case kColorList: {
      if (left < 1) return false;
      // The count is held in 64 bits so that multiplying it by 3 cannot overflow and slip past the
      // size check.
      uint64_t count = w[pos++];
      uint64_t per = (out.code == kIntList || out.code == kFloatList) ? 1 : 3;
      if (count * per > n - pos) return false;
      size_t k = static_cast<size_t>(count * per);
      if (out.code == kIntList) {
        out.ints.resize(k);
        if (k) std::memcpy(out.ints.data(), w + pos, k * 4);  // an empty list has no data
      } else {
        out.floats.resize(k);
        if (k) std::memcpy(out.floats.data(), w + pos, k * 4);
      }
      pos += k;
      return true;
    }
    default:
      if (isPluginKind(out.code)) {
        if (left < 1) return false;
        out.code = kPlugin;
        out.ref = static_cast<int32_t>(w[pos++]);
        // Both 0 and the word 0xffffffff end up as -1, the same "no plugin" value that parseText
        // stores for empty text.
        if (out.ref == 0) out.ref = -1;
        return true;
      }
      // The length of an unknown code cannot be told, so reading cannot go on behind it.
      return false;
  }
}

// Appends to out without clearing it, which is what lets list items be written by recursion, one
// behind the other.
void encodeWords(const SdkValue& v, std::vector<uint32_t>& out) {
  if (v.code == kPlugin && v.outputRef) {
    // A reference given as text goes back as the text it was.
    SdkValue text;
    text.code = kText;
    text.text = v.text;
    encodeWords(text, out);
    return;
  }
  out.push_back(static_cast<uint32_t>(v.code));
  switch (v.code) {
    case kInt:
    case kBool:
      out.push_back(static_cast<uint32_t>(v.ints.empty() ? 0 : v.ints[0]));
      break;
    case kText: {
      out.push_back(static_cast<uint32_t>(v.text.size()));
      size_t words = (v.text.size() + 3) / 4;
      size_t at = out.size();
      out.resize(at + words, 0);
      if (!v.text.empty()) std::memcpy(out.data() + at, v.text.data(), v.text.size());
      break;
    }
    case kPlugin:
      out.push_back(static_cast<uint32_t>(v.ref));
      break;
    case kList:
      out.push_back(static_cast<uint32_t>(v.items.size()));
      for (const auto& item : v.items) encodeWords(item, out);
      break;
    case kIntList:
      out.push_back(static_cast<uint32_t>(v.ints.size()));
      for (int32_t i : v.ints) out.push_back(static_cast<uint32_t>(i));
      break;
    case kFloatList:
      out.push_back(static_cast<uint32_t>(v.floats.size()));
      for (float f : v.floats) out.push_back(floatBits(f));
      break;
    case kVectorList:
    case kColorList:
      // The count is in triples, not floats: 6 floats are written as count 2 followed by 6 words.
      out.push_back(static_cast<uint32_t>(v.floats.size() / 3));
      for (float f : v.floats) out.push_back(floatBits(f));
      break;
    default:
      // Floats and fixed-size composites carry no count, because their code alone tells the reader
      // how many words follow.
      for (float f : v.floats) out.push_back(floatBits(f));
      break;
  }
}

// Reads text as a value of the given property type. An elements value other than -1 means a list
// whose items have that type; the number itself is not compared with the items found. The result
// is built in a local, so out is unchanged on failure.
bool parseText(std::string_view text, int type, int elements, const NameResolver& names,
               SdkValue& out) {
  SdkValue v;
  if (elements != -1) {
    std::vector<std::string_view> items;
    if (!listItems(text, items)) {
      // Text without parentheses is accepted as an empty list only when it is blank.
      if (!trim(text).empty()) return false;
    }
    v.code = kList;
    for (auto item : items) {
      SdkValue element;
      // Passing -1 makes each item a single value, so a list inside a list is not read here.
      if (!parseText(item, type, -1, names, element)) return false;
      v.items.push_back(std::move(element));
    }
    out = std::move(v);
    return true;
  }
  if (type == kInt || type == kBool) {
    int32_t i = 0;
    std::string_view t = trim(text);
    if (type == kBool && (t == "true" || t == "false")) {
      i = t == "true";
    } else if (!parseInt(t, i)) {
      return false;
    }
    v.code = type;
    v.ints.push_back(type == kBool ? i != 0 : i);
  } else if (type == kFloat) {
    float f;
    if (!parseFloat(text, f)) return false;
    v.code = kFloat;
    v.floats.push_back(f);
  } else if (floatCountOf(type) > 0) {
    if (!parseComposite(text, type, v)) return false;
  } else if (type == kText) {
    v.code = kText;
    v.text = std::string(text);
  } else if (isPluginKind(type)) {
    std::string_view t = trim(text);
    v.code = kPlugin;
    if (t.empty()) {
      v.ref = -1;
    } else if (int64_t id = names.idOf(t); id > 0) {
      v.ref = id;
    } else if (size_t cut = t.find("::");
               cut != std::string_view::npos && cut > 0 && names.idOf(t.substr(0, cut)) > 0) {
      v.outputRef = true;
      v.text = std::string(t);
    } else if (t.find("Color(") != std::string_view::npos) {
      // "Color(" is also found inside "AColor(", so the longer name has to be looked for to tell
      // them apart.
      if (!parseComposite(t, t.find("AColor(") != std::string_view::npos ? kAColor : kColor, v))
        return false;
    } else {
      // A plugin property also takes a plain number as a constant. A name that matches no plugin
      // gets this far too and fails here, so an unknown reference is refused, not stored.
      float f;
      if (!parseFloat(t, f)) return false;
      v = SdkValue{};
      v.code = kFloat;
      v.floats.push_back(f);
    }
  } else {
    return false;
  }
  out = std::move(v);
  return true;
}

// Composites are read at fixed offsets without a size check, so their floats must hold at least
// floatCountOf(code) entries. Empty ints or floats of a single number print as 0.
std::string formatText(const SdkValue& v, const NameResolver& names) {
  std::string out;
  auto vec = [&](const float* f) {
    out += "Vector(";
    appendFloats(f, 3, out);
    out += ")";
  };
  switch (v.code) {
    case kInt:
    case kBool:
      out = std::to_string(v.ints.empty() ? 0 : v.ints[0]);
      break;
    case kFloat:
      appendNumber(v.floats.empty() ? 0.0f : v.floats[0], out);
      break;
    case kVector:
      vec(v.floats.data());
      break;
    case kColor:
      out = "Color(";
      appendFloats(v.floats.data(), 3, out);
      out += ")";
      break;
    case kAColor:
      out = "AColor(";
      appendFloats(v.floats.data(), 4, out);
      out += ")";
      break;
    case kMatrix:
    case kTransform:
      if (v.code == kTransform) out += "Transform(";
      out += "Matrix(";
      for (int i = 0; i < 3; ++i) {
        if (i) out += ", ";
        // Each row starts 3 floats after the one before; a transform's offset follows at index 9.
        // The result looks like "Transform(Matrix(Vector(...), Vector(...), Vector(...)),
        // Vector(...))".
        vec(v.floats.data() + 3 * i);
      }
      out += ")";
      if (v.code == kTransform) {
        out += ", ";
        vec(v.floats.data() + 9);
        out += ")";
      }
      break;
    case kText:
      out = v.text;
      break;
    case kPlugin:
      out = v.outputRef ? v.text : names.nameOf(v.ref);
      break;
    case kList:
      out = "List(";
      for (size_t i = 0; i < v.items.size(); ++i) {
        if (i) out += ",";
        out += formatText(v.items[i], names);
      }
      out += ")";
      break;
    case kIntList:
      out = "ListInt(";
      for (size_t i = 0; i < v.ints.size(); ++i) {
        if (i) out += ",";
        out += std::to_string(v.ints[i]);
      }
      out += ")";
      break;
    case kFloatList:
      out = "ListFloat(";
      appendFloats(v.floats.data(), v.floats.size(), out);
      out += ")";
      break;
    case kVectorList:
    case kColorList:
      out = v.code == kVectorList ? "ListVector(" : "ListColor(";
      // Goes by whole triples; the i + 2 test leaves out an incomplete one at the end.
      for (size_t i = 0; i + 2 < v.floats.size(); i += 3) {
        if (i) out += ",";
        vec(v.floats.data() + i);
      }
      out += ")";
      break;
    default:
      break;
  }
  return out;
}

void appendJsonString(std::string_view text, std::string& out) {
  out += '"';
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
}

// Each value becomes an object with a single key that names its kind, so a reader can tell the
// integer 1 from the float 1. Unlike formatText, this reads ints[0] and floats[0] directly, so
// single numbers must not be empty.
void appendJson(const SdkValue& v, const NameResolver& names, std::string& out) {
  auto floats = [&](const char* key, size_t from, size_t n) {
    out += "{\"";
    out += key;
    out += "\":[";
    for (size_t i = 0; i < n; ++i) {
      if (i) out += ",";
      appendNumber(v.floats[from + i], out);
    }
    out += "]}";
  };
  switch (v.code) {
    case kInt:
      out += "{\"int\":" + std::to_string(v.ints[0]) + "}";
      break;
    case kBool:
      out += v.ints[0] ? "{\"bool\":true}" : "{\"bool\":false}";
      break;
    case kFloat:
      out += "{\"float\":";
      appendNumber(v.floats[0], out);
      out += "}";
      break;
    case kVector:
      floats("vector", 0, 3);
      break;
    case kColor:
      floats("color", 0, 3);
      break;
    case kAColor:
      floats("acolor", 0, 4);
      break;
    case kMatrix:
      floats("matrix", 0, 9);
      break;
    case kTransform:
      floats("transform", 0, 12);
      break;
    case kText:
      out += "{\"text\":";
      appendJsonString(v.text, out);
      out += "}";
      break;
    case kPlugin:
      if (v.outputRef) {
        out += "{\"output\":";
        appendJsonString(v.text, out);
      } else {
        out += "{\"plugin\":";
        std::string name = names.nameOf(v.ref);
        // A reference for which the resolver gives no name is written as {"plugin":null}.
        if (name.empty()) {
          out += "null";
        } else {
          appendJsonString(name, out);
        }
      }
      out += "}";
      break;
    case kList:
      out += "{\"list\":[";
      for (size_t i = 0; i < v.items.size(); ++i) {
        if (i) out += ",";
        appendJson(v.items[i], names, out);
      }
      out += "]}";
      break;
    case kIntList:
      out += "{\"ints\":[";
      for (size_t i = 0; i < v.ints.size(); ++i) {
        if (i) out += ",";
        out += std::to_string(v.ints[i]);
      }
      out += "]}";
      break;
    case kFloatList:
      floats("floats", 0, v.floats.size());
      break;
    case kVectorList:
      // Vector and colour lists are written flat, not grouped: two vectors give one array of 6
      // numbers.
      floats("vectors", 0, v.floats.size());
      break;
    case kColorList:
      floats("colors", 0, v.floats.size());
      break;
    default:
      out += "null";
      break;
  }
}

// Compares kinds only and converts nothing, so an accepted value may have another code than the
// property's type.
bool accepts(int type, int elements, const SdkValue& v) {
  // Any kind of list passes for a list property; neither the item types nor the count are
  // compared.
  if (elements != -1)
    return v.code == kList || v.code == kIntList || v.code == kFloatList || v.code == kVectorList ||
           v.code == kColorList;
  // Int, float and bool stand in for one another, while composites and text below must match
  // exactly: a kColor value is refused for a kAColor property.
  if (type == kInt || type == kFloat || type == kBool)
    return v.code == kInt || v.code == kFloat || v.code == kBool;
  if (floatCountOf(type) > 0 || type == kText) return v.code == type;
  // The same alternatives that parseText can produce for a plugin property: a reference, a colour
  // or a plain number.
  if (isPluginKind(type))
    return v.code == kPlugin || v.code == kColor || v.code == kAColor || v.code == kFloat;
  return false;
}

}  // namespace tarnsdk
