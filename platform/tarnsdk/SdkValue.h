// Property values inside the stand-in renderer SDK: the typed value, its 32-bit word form (read
// and written), its text form (read and written) and its JSON form for the test dump.
//
// Type codes: 0 integer, 1 real, 3 bool, 4 vector, 5 color, 6 color with alpha, 7 matrix,
// 8 transform, 9 text, 10 plugin reference (11, 13, 14, 16, 17 are further plugin kinds), 12 list
// of values, 100 integer list, 101 real list, 104 vector list, 105 color list. Output properties
// (1000 color output, 1001 float output) hold no value of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnsdk {

constexpr int kInt = 0, kFloat = 1, kBool = 3, kVector = 4, kColor = 5, kAColor = 6, kMatrix = 7,
              kTransform = 8, kText = 9, kPlugin = 10, kList = 12, kIntList = 100, kFloatList = 101,
              kVectorList = 104, kColorList = 105, kColorOutput = 1000, kFloatOutput = 1001;

// Nesting of lists inside lists that the word reader accepts.
constexpr int kMaxListDepth = 32;

bool isPluginKind(int code);
// The number of floats of a fixed-size float kind (4 to 8), 0 for other codes.
size_t floatCountOf(int code);

struct SdkValue {
  int code = -1;
  std::vector<int32_t> ints;    // integer, bool, integer list
  std::vector<float> floats;    // real, vector .. transform, real/vector/color lists (flat)
  std::string text;             // text; "plugin::output" reference text
  std::vector<SdkValue> items;  // list of values
  int64_t ref = -1;             // plugin reference (-1: none)
  bool outputRef = false;       // a reference given as "plugin::output" text (in `text`)
};

// Reads one value at words[pos..count); false for a code it does not know, a truncated buffer or
// lists nested deeper than kMaxListDepth. pos ends after the value.
bool decodeWords(const uint32_t* words, size_t count, size_t& pos, SdkValue& out, int depth = 0);
// Appends the word form of a value.
void encodeWords(const SdkValue& value, std::vector<uint32_t>& out);

// Looks up plugin names while texts are read and written.
struct NameResolver {
  std::function<int64_t(std::string_view)> idOf;  // -1 when absent
  std::function<std::string(int64_t)> nameOf;     // "" when absent
};

// Reads a text as a value of a property (type code and element count, -1 for a single value).
// False when the text does not fit the type.
bool parseText(std::string_view text, int type, int elements, const NameResolver& names,
               SdkValue& out);
// The text form of a value ("5", "0.5", "Color(1, 0, 0)", "/Name", "List(1,2)").
std::string formatText(const SdkValue& value, const NameResolver& names);
// The JSON form of a value for the test dump, e.g. {"color":[1,0,0]} or {"plugin":"/Name"}.
void appendJson(const SdkValue& value, const NameResolver& names, std::string& out);
// A JSON string literal of a text.
void appendJsonString(std::string_view text, std::string& out);

// Whether a property of the type and element count takes a value of the code.
bool accepts(int type, int elements, const SdkValue& value);

}  // namespace tarnsdk
