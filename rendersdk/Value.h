// Typed property values and their word encoding, as the SDK reads and writes them.
//
// A value carries the SDK's type code; -1 is the empty value. Every encoded value begins with its
// code word; words are 32 bits, little-endian, floats in their IEEE bits.
//
//   code            kind                         words after the code
//   0               integer                      1
//   1               real                         1
//   3               bool                         1 (0 or 1; read: non-zero is true)
//   4, 5            vector, color                3
//   6               color with alpha             4
//   7               matrix                       9
//   8               transform                    12 (the matrix, then the offset)
//   9               text                         length word, the bytes four to a word,
//                                                zero-filled: length / 4 + 1 words written,
//                                                (length + 3) / 4 words read
//   10 (11, 13, 14, 16, 17)  plugin reference    1: the low 32 bits of the id (read: the id
//                                                sign-extended, as code 10)
//   12              list of values               count word, then each element with its code
//   100, 101        integer / real list          count word, one word each
//   104, 105        vector / color list          count word, three words each
//
// Codes 2 and 15 have no payload rule: encoding fails, decoding reads their count word only.
#pragma once

#include "rendersdk/RenderPlugin.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tarn {

namespace ValueCode {
constexpr int Empty = -1, Integer = 0, Real = 1, Bool = 3, Vector = 4, Color = 5, AColor = 6,
              Matrix = 7, Transform = 8, Text = 9, Plugin = 10, List = 12, IntegerList = 100,
              RealList = 101, VectorList = 104, ColorList = 105;
}  // namespace ValueCode

// Deepest nesting of lists that decodeValue follows; deeper data reads as the empty value.
constexpr int kMaxValueDepth = 64;

class Value {
 public:
  // The empty value (code -1).
  Value() = default;

  static Value integer(int32_t v);
  static Value real(float v);
  static Value boolean(bool v);
  static Value vector(float x, float y, float z);
  static Value color(float r, float g, float b);
  static Value acolor(float r, float g, float b, float a);
  static Value matrix(const std::array<float, 9>& m);
  static Value transform(const std::array<float, 12>& t);
  static Value text(std::string v);
  // A reference to the plugin; `code` is 10 or one of the other plugin-reference kinds.
  static Value plugin(const RenderPlugin& p, int code = ValueCode::Plugin);
  static Value list(std::vector<Value> items);
  static Value integerList(std::vector<int32_t> v);
  static Value realList(std::vector<float> v);
  // Vectors and colors as consecutive x, y, z (r, g, b) floats.
  static Value vectorList(std::vector<float> flat);
  static Value colorList(std::vector<float> flat);
  // A value of any code without payload (for codes without a rule, such as 2 and 15).
  static Value ofCode(int code);

  int code() const { return code_; }
  bool isEmpty() const { return code_ == ValueCode::Empty; }

  int32_t asInteger() const { return integer_; }
  float asReal() const { return floats_[0]; }
  bool asBool() const { return integer_ != 0; }
  // The floats of a vector, color, matrix or transform (3, 3, 4, 9 or 12 of them).
  const std::array<float, 12>& floats() const { return floats_; }
  const std::string& asText() const { return text_; }
  const RenderPlugin& asPlugin() const { return plugin_; }
  const std::vector<Value>& items() const { return items_; }
  const std::vector<int32_t>& integers() const { return integers_; }
  // Reals of a real list; x, y, z of each element of a vector or color list.
  const std::vector<float>& reals() const { return reals_; }

 private:
  int code_ = ValueCode::Empty;
  int32_t integer_ = 0;
  std::array<float, 12> floats_{};
  std::string text_;
  RenderPlugin plugin_;
  std::vector<Value> items_;
  std::vector<int32_t> integers_;
  std::vector<float> reals_;
};

// Appends the value's words. False for a code without an encoding (the empty value, 2, 15, any
// code outside the table) or a list holding one; the words appended so far stay and the caller
// discards the list.
bool encodeValue(std::vector<uint32_t>& words, const Value& value);

// Reads one value from the words between the cursor and the end; the cursor ends after the last
// word read. Plugin references become code 10 with the id sign-extended and the given renderer.
// A buffer that ends inside a value gives the empty value with the cursor at the end.
Value decodeValue(const uint32_t*& cursor, const uint32_t* end, TarnRenderer* renderer);

}  // namespace Tarn
