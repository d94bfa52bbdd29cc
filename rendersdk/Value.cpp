/*
 * Turns Value objects into 32-bit words and back. encodeValue appends a code word and its payload,
 * calling itself for list items. decodeValue wraps the caller's cursor in a Reader and passes it
 * to decodeAt, which switches on the code and enters decodeList for nested values. The Reader
 * holds the cursor by reference, so progress at any depth shows in the caller's variable. A has
 * call must succeed before next, at or skip, which don't check bounds themselves.
 */
#include "rendersdk/Value.h"

#include <cstring>

namespace Tarn {

namespace {

// Zero tells encodeValue that the code has no fixed block of floats and belongs to a later branch.
// Real also gives 0, since both directions handle its single word separately.
size_t floatCount(int code) {
  switch (code) {
    case ValueCode::Vector:
    case ValueCode::Color:
      return 3;
    case ValueCode::AColor:
      return 4;
    case ValueCode::Matrix:
      return 9;
    case ValueCode::Transform:
      return 12;
    default:
      return 0;
  }
}

// Not a range test, because 12 is the list code and 15 has no payload rule.
bool isPluginCode(int code) {
  return code == 10 || code == 11 || code == 13 || code == 14 || code == 16 || code == 17;
}

// memcpy carries the bit pattern over without the aliasing violation of a pointer cast.
uint32_t bitsOf(float f) {
  uint32_t w;
  std::memcpy(&w, &f, sizeof w);
  return w;
}

float floatOf(uint32_t w) {
  float f;
  std::memcpy(&f, &w, sizeof f);
  return f;
}

// Appends n words taken from memory.
void appendRaw(std::vector<uint32_t>& words, const void* data, size_t n) {
  // The old size is kept as an offset because resize may move the storage. With n at 0 the copy is
  // skipped, as an empty vector's data pointer may be null.
  const size_t at = words.size();
  words.resize(at + n);
  if (n) std::memcpy(words.data() + at, data, n * sizeof(uint32_t));
}

class Reader {
 public:
  Reader(const uint32_t*& cursor, const uint32_t* end) : cursor_(cursor), end_(end) {}
  // Comparing first keeps a negative difference from turning into a huge size_t.
  size_t left() const { return cursor_ < end_ ? static_cast<size_t>(end_ - cursor_) : 0; }
  // False (the cursor moved to the end) when fewer than n words remain.
  bool has(size_t n) {
    if (left() >= n) return true;
    // Moving to the end also makes an enclosing list with elements still to read give up.
    cursor_ = end_;
    return false;
  }
  void toEnd() { cursor_ = end_; }
  uint32_t next() { return *cursor_++; }
  const uint32_t* at() const { return cursor_; }
  void skip(size_t n) { cursor_ += n; }

 private:
  const uint32_t*& cursor_;
  const uint32_t* end_;
};

Value decodeAt(Reader& in, TarnRenderer* renderer, int depth);

Value decodeList(Reader& in, TarnRenderer* renderer, int depth) {
  // The code word is already consumed here, so the next word is the count.
  if (!in.has(1)) return Value();
  const uint32_t count = in.next();
  // Bounds the recursion. The outermost value has depth 0, so lists at depths 0 to 63 are followed
  // and one at depth 64 is not. The rest of the buffer is dropped with it, because where that list
  // ends can't be known without decoding it.
  if (depth >= kMaxValueDepth) {
    in.toEnd();
    return Value();
  }
  std::vector<Value> items;
  // Every element takes at least one word: a count beyond the buffer ends at its end.
  items.reserve(count < in.left() ? count : in.left());
  for (uint32_t i = 0; i < count; ++i) {
    // A count of 5 followed by just two complete integers decodes both, finds nothing left on the
    // third pass and returns the empty value instead of a shortened list.
    if (in.left() == 0) return Value();
    items.push_back(decodeAt(in, renderer, depth + 1));
  }
  return Value::list(std::move(items));
}

Value decodeAt(Reader& in, TarnRenderer* renderer, int depth) {
  if (!in.has(1)) return Value();
  // The signed cast turns the word 0xFFFFFFFF into -1, which has no case and goes to the default
  // branch.
  const int code = static_cast<int32_t>(in.next());
  switch (code) {
    case ValueCode::Integer:
      return in.has(1) ? Value::integer(static_cast<int32_t>(in.next())) : Value();
    case ValueCode::Real:
      return in.has(1) ? Value::real(floatOf(in.next())) : Value();
    case ValueCode::Bool:
      return in.has(1) ? Value::boolean(in.next() != 0) : Value();
    case ValueCode::Vector:
    case ValueCode::Color:
    case ValueCode::AColor:
    case ValueCode::Matrix:
    case ValueCode::Transform: {
      const size_t n = floatCount(code);
      // Checked for the whole block at once, so no value is built from part of its floats.
      if (!in.has(n)) return Value();
      std::array<float, 12> f{};
      for (size_t i = 0; i < n; ++i) f[i] = floatOf(in.next());
      if (code == ValueCode::Vector) return Value::vector(f[0], f[1], f[2]);
      if (code == ValueCode::Color) return Value::color(f[0], f[1], f[2]);
      if (code == ValueCode::AColor) return Value::acolor(f[0], f[1], f[2], f[3]);
      if (code == ValueCode::Matrix) {
        std::array<float, 9> m;
        std::copy(f.begin(), f.begin() + 9, m.begin());
        return Value::matrix(m);
      }
      return Value::transform(f);
    }
    case ValueCode::Text: {
      if (!in.has(1)) return Value();
      const uint32_t length = in.next();
      // Rounds up to whole words: a length of 5 gives (5 + 3) / 4 = 2 words, the last three bytes
      // being padding. Widening before the addition keeps a length near the 32-bit limit from
      // wrapping where size_t has 64 bits.
      const size_t words = (static_cast<size_t>(length) + 3) / 4;
      if (!in.has(words)) return Value();
      // Built from the explicit length, so zero bytes inside the text are kept and no terminator
      // is needed.
      std::string text(reinterpret_cast<const char*>(in.at()), length);
      in.skip(words);
      return Value::text(std::move(text));
    }
    case ValueCode::List:
      return decodeList(in, renderer, depth);
    case ValueCode::IntegerList:
    case ValueCode::RealList:
    case ValueCode::VectorList:
    case ValueCode::ColorList: {
      if (!in.has(1)) return Value();
      // Held in 64 bits so that multiplying by three can't wrap: 0x60000000 elements make
      // 0x120000000 words, which 32 bits would cut to 0x20000000.
      const uint64_t count = in.next();
      const uint64_t per = code == ValueCode::IntegerList || code == ValueCode::RealList ? 1 : 3;
      if (!in.has(static_cast<size_t>(count * per))) return Value();
      const size_t n = static_cast<size_t>(count * per);
      if (code == ValueCode::IntegerList) {
        // Allocated after the has check, so the size is bounded by the words really present, not
        // by the count alone.
        std::vector<int32_t> v(n);
        if (n) std::memcpy(v.data(), in.at(), n * sizeof(uint32_t));
        in.skip(n);
        return Value::integerList(std::move(v));
      }
      std::vector<float> v(n);
      if (n) std::memcpy(v.data(), in.at(), n * sizeof(uint32_t));
      in.skip(n);
      if (code == ValueCode::RealList) return Value::realList(std::move(v));
      if (code == ValueCode::VectorList) return Value::vectorList(std::move(v));
      return Value::colorList(std::move(v));
    }
    default:
      if (isPluginCode(code)) {
        if (!in.has(1)) return Value();
        // Going through int32_t makes 0xFFFFFFFF read as -1, not 4294967295. Encoding keeps the
        // low 32 bits, so an id survives the round trip only if it fits in a signed 32-bit
        // integer.
        const int64_t id = static_cast<int32_t>(in.next());
        return Value::plugin(RenderPlugin(renderer, id));
      }
      // Codes 2 and 15, and codes without a rule: their count word only.
      if (in.has(1)) in.next();
      return Value();
  }
}

}  // namespace

// Like the other factories, sets the code and the storage that goes with it, leaving the rest at
// defaults. The accessors don't check the code, so asReal on this value gives 0; look at code()
// first.
Value Value::integer(int32_t v) {
  Value out;
  out.code_ = ValueCode::Integer;
  out.integer_ = v;
  return out;
}

Value Value::real(float v) {
  Value out;
  out.code_ = ValueCode::Real;
  out.floats_[0] = v;
  return out;
}

Value Value::boolean(bool v) {
  Value out;
  out.code_ = ValueCode::Bool;
  // Shares integer_ with the integer kind; the code alone tells them apart.
  out.integer_ = v ? 1 : 0;
  return out;
}

Value Value::vector(float x, float y, float z) {
  Value out;
  out.code_ = ValueCode::Vector;
  out.floats_[0] = x;
  out.floats_[1] = y;
  out.floats_[2] = z;
  return out;
}

Value Value::color(float r, float g, float b) {
  Value out = vector(r, g, b);
  out.code_ = ValueCode::Color;
  return out;
}

Value Value::acolor(float r, float g, float b, float a) {
  Value out = vector(r, g, b);
  out.code_ = ValueCode::AColor;
  out.floats_[3] = a;
  return out;
}

Value Value::matrix(const std::array<float, 9>& m) {
  Value out;
  out.code_ = ValueCode::Matrix;
  std::copy(m.begin(), m.end(), out.floats_.begin());
  return out;
}

Value Value::transform(const std::array<float, 12>& t) {
  Value out;
  out.code_ = ValueCode::Transform;
  out.floats_ = t;
  return out;
}

Value Value::text(std::string v) {
  Value out;
  out.code_ = ValueCode::Text;
  out.text_ = std::move(v);
  return out;
}

// The code is stored unchecked. One that isPluginCode rejects would be encoded by another kind's
// rule, or not at all.
Value Value::plugin(const RenderPlugin& p, int code) {
  Value out;
  out.code_ = code;
  out.plugin_ = p;
  return out;
}

Value Value::list(std::vector<Value> items) {
  Value out;
  out.code_ = ValueCode::List;
  out.items_ = std::move(items);
  return out;
}

Value Value::integerList(std::vector<int32_t> v) {
  Value out;
  out.code_ = ValueCode::IntegerList;
  out.integers_ = std::move(v);
  return out;
}

Value Value::realList(std::vector<float> v) {
  Value out;
  out.code_ = ValueCode::RealList;
  out.reals_ = std::move(v);
  return out;
}

Value Value::vectorList(std::vector<float> flat) {
  Value out;
  out.code_ = ValueCode::VectorList;
  out.reals_ = std::move(flat);
  return out;
}

Value Value::colorList(std::vector<float> flat) {
  Value out = vectorList(std::move(flat));
  out.code_ = ValueCode::ColorList;
  return out;
}

Value Value::ofCode(int code) {
  Value out;
  out.code_ = code;
  return out;
}

bool encodeValue(std::vector<uint32_t>& words, const Value& value) {
  const int code = value.code();
  const size_t fixed = floatCount(code);
  if (fixed > 0) {
    words.push_back(static_cast<uint32_t>(code));
    for (size_t i = 0; i < fixed; ++i) words.push_back(bitsOf(value.floats()[i]));
    return true;
  }
  if (isPluginCode(code)) {
    // Writes the value's own code, such as 13, although decoding gives 10 back.
    words.push_back(static_cast<uint32_t>(code));
    words.push_back(static_cast<uint32_t>(static_cast<uint64_t>(value.asPlugin().id)));
    return true;
  }
  switch (code) {
    case ValueCode::Integer:
    case ValueCode::Bool:
      words.push_back(static_cast<uint32_t>(code));
      words.push_back(static_cast<uint32_t>(code == ValueCode::Bool ? value.asBool() ? 1 : 0
                                                                    : value.asInteger()));
      return true;
    case ValueCode::Real:
      words.push_back(static_cast<uint32_t>(code));
      words.push_back(bitsOf(value.asReal()));
      return true;
    case ValueCode::Text: {
      const std::string& text = value.asText();
      words.push_back(static_cast<uint32_t>(code));
      words.push_back(static_cast<uint32_t>(text.size()));
      const size_t at = words.size();
      // Four bytes take 4 / 4 + 1 = 2 words, the second all zero, while five bytes also take 2.
      // Reading the four-byte text back uses one word, so the cursor stops before the spare one.
      words.resize(at + text.size() / 4 + 1, 0);  // the bytes and at least one zero byte
      if (!text.empty()) std::memcpy(words.data() + at, text.data(), text.size());
      return true;
    }
    case ValueCode::List:
      words.push_back(static_cast<uint32_t>(code));
      words.push_back(static_cast<uint32_t>(value.items().size()));
      for (const Value& item : value.items())
        if (!encodeValue(words, item)) return false;
      return true;
    case ValueCode::IntegerList:
      words.push_back(static_cast<uint32_t>(code));
      words.push_back(static_cast<uint32_t>(value.integers().size()));
      appendRaw(words, value.integers().data(), value.integers().size());
      return true;
    case ValueCode::RealList:
      words.push_back(static_cast<uint32_t>(code));
      words.push_back(static_cast<uint32_t>(value.reals().size()));
      appendRaw(words, value.reals().data(), value.reals().size());
      return true;
    case ValueCode::VectorList:
    case ValueCode::ColorList:
      words.push_back(static_cast<uint32_t>(code));
      // Count and payload are both cut to whole triples: 7 floats give a count of 2 and 6 words,
      // and the seventh is left out.
      words.push_back(static_cast<uint32_t>(value.reals().size() / 3));
      appendRaw(words, value.reals().data(), value.reals().size() / 3 * 3);
      return true;
    default:
      return false;
  }
}

Value decodeValue(const uint32_t*& cursor, const uint32_t* end, TarnRenderer* renderer) {
  Reader in(cursor, end);
  return decodeAt(in, renderer, 0);
}

}  // namespace Tarn
