// The word encoding of values, against golden words made independently with Python's
// struct.pack (fixtures/make_value_words.py), and the decoder's rules for codes it reads as others.
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/Value.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

using Tarn::RenderPlugin;
using Tarn::TarnRenderer;
using Tarn::Value;
using Words = std::vector<uint32_t>;

// Reads one case per line: a name, then its words in hexadecimal. A file that cannot be opened
// gives an empty map and no error here; the size check in MatchesGoldenWords is what reports it.
std::map<std::string, Words> goldenWords() {
  std::map<std::string, Words> golden;
  std::ifstream in(std::string(RENDERSDK_FIXTURES) + "/value_words.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, hex;
    fields >> name;
    // The lookup creates the entry, so a line with a name alone still counts as a case with no
    // words. A repeated name would append to the earlier words.
    Words& words = golden[name];
    while (fields >> hex) words.push_back(static_cast<uint32_t>(std::stoul(hex, nullptr, 16)));
  }
  return golden;
}

// A renderer object only as the owner of decoded references (no SDK behind it).
TarnRenderer* someRenderer() {
  // One static object, so each call gives the same address and decoded references can be checked
  // against it.
  static TarnRenderer renderer;
  return &renderer;
}

// The name is the key under which the golden file holds the expected words.
struct Case {
  const char* name;
  Value value;
};

// The names must match the golden file one to one. The texts cover the padding cases: no bytes,
// three, exactly four, and six for the UTF-8 text, whose accented letter takes two bytes. The
// second argument of plugin picks another reference code, 11 or 13, in place of 10.
std::vector<Case> encodingCases() {
  TarnRenderer* r = someRenderer();
  return {
      {"integer_5", Value::integer(5)},
      {"integer_negative", Value::integer(-7)},
      {"real_half", Value::real(0.5f)},
      {"bool_true", Value::boolean(true)},
      {"bool_false", Value::boolean(false)},
      {"vector", Value::vector(1.0f, -2.5f, 3.25f)},
      {"color", Value::color(1.0f, 0.5f, 0.0f)},
      {"acolor", Value::acolor(0.25f, 0.5f, 0.75f, 1.0f)},
      {"matrix", Value::matrix({1, 2, 3, 4, 5, 6, 7, 8, 9})},
      {"transform", Value::transform({1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30})},
      {"text_empty", Value::text("")},
      {"text_abc", Value::text("abc")},
      {"text_abcd", Value::text("abcd")},
      {"text_utf8", Value::text("h\xC3\xA9llo")},
      {"plugin_7", Value::plugin(RenderPlugin(r, 7))},
      {"plugin_none", Value::plugin(RenderPlugin())},
      {"texture_3", Value::plugin(RenderPlugin(r, 3), 11)},
      {"float_texture_9", Value::plugin(RenderPlugin(r, 9), 13)},
      {"list_mixed",
       Value::list({Value::integer(1), Value::text("hi"), Value::plugin(RenderPlugin(r, 4))})},
      {"list_empty", Value::list({})},
      {"integer_list", Value::integerList({1, 2, -3})},
      {"real_list", Value::realList({0.5f, -1.5f})},
      {"vector_list", Value::vectorList({1, 2, 3, 4, 5, 6})},
      {"color_list", Value::colorList({0.1f, 0.2f, 0.3f})},
      {"quality_100", Value::integer(100)},
      {"map_channels",
       Value::list(
           {Value::list({Value::integer(0), Value::vectorList({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}),
                         Value::integerList({0, 1, 3, 1, 2, 3})})})},
  };
}

TEST(RenderSdkValueEncoding, MatchesGoldenWords) {
  const auto golden = goldenWords();
  const auto cases = encodingCases();
  // Equal sizes together with the lookup of every case below mean that neither side has an entry
  // the other lacks, so a case added on one side only is noticed.
  ASSERT_EQ(golden.size(), cases.size());
  for (const Case& c : cases) {
    auto it = golden.find(c.name);
    ASSERT_NE(it, golden.end()) << c.name;
    Words words;
    EXPECT_TRUE(Tarn::encodeValue(words, c.value)) << c.name;
    EXPECT_EQ(words, it->second) << c.name;
  }
}

// Decoding each golden buffer and encoding the result again gives the same words, except that the
// other reference kinds come back as code 10; the decoder reads a text's (length + 3) / 4 words, so
// a text whose length is a multiple of four leaves the writer's zero word unread.
TEST(RenderSdkValueEncoding, DecodesGoldenWordsBack) {
  const auto golden = goldenWords();
  // For an empty text the reader takes (0 + 3) / 4 = 0 words and leaves the one the writer put
  // there. For "abcd" it takes (4 + 3) / 4 = 1 of two. "abc" gives (3 + 3) / 4 = 1, which is all
  // of them.
  const std::map<std::string, size_t> unreadWords = {{"text_empty", 1}, {"text_abcd", 1}};
  for (const auto& [name, words] : golden) {
    const uint32_t* cursor = words.data();
    Value v = Tarn::decodeValue(cursor, words.data() + words.size(), someRenderer());
    auto it = unreadWords.find(name);
    size_t left = it == unreadWords.end() ? 0 : it->second;
    EXPECT_EQ(cursor, words.data() + words.size() - left) << name;
    Words expected = words;
    // Only the leading code word changes; the id word after it must come back as it was.
    if (name == "texture_3" || name == "float_texture_9") expected[0] = 10;
    Words again;
    ASSERT_TRUE(Tarn::encodeValue(again, v)) << name;
    EXPECT_EQ(again, expected) << name;
  }
}

// One item without a rule fails the whole encoding, however deep it sits: the last case hides it
// two lists down. The result is therefore the only thing a caller may go by before sending the
// words.
TEST(RenderSdkValueEncoding, CodesWithoutARuleFailAndLeaveTheCallerNothingToSend) {
  const struct {
    const char* name;
    Value value;
  } cases[] = {
      {"empty value", Value()},
      {"code 2", Value::ofCode(2)},
      {"code 15", Value::ofCode(15)},
      {"code 99", Value::ofCode(99)},
      {"list holding code 2", Value::list({Value::integer(1), Value::ofCode(2)})},
      {"nested list holding code 15", Value::list({Value::list({Value::ofCode(15)})})},
  };
  for (const auto& c : cases) {
    Words words;
    EXPECT_FALSE(Tarn::encodeValue(words, c.value)) << c.name;
  }
}

TEST(RenderSdkValueDecoding, CodesReadAsOthersAndBufferEnds) {
  const uint32_t all = 0xFFFFFFFFu;
  // A code of -1 means that no value came out. The consumed count matters as much, since it
  // decides where a following value would start: {2, 3, 1, 2, 3} stops after code and count and
  // leaves three words, while {12, 5, 0, 1} reads its single integer item, meets the end and has
  // used all four. {12, all} claims over four billion items with none present, so the count cannot
  // be trusted as a size.
  const struct {
    const char* name;
    Words words;
    int code;         // decoded code
    int64_t id;       // for references
    size_t consumed;  // words read
  } cases[] = {
      {"texture reference", {11, 5}, 10, 5, 2},
      {"float texture", {13, 6}, 10, 6, 2},
      {"code 14", {14, 7}, 10, 7, 2},
      {"code 16", {16, 8}, 10, 8, 2},
      {"code 17", {17, 9}, 10, 9, 2},
      {"id word all ones", {10, all}, 10, -1, 2},
      {"id sign-extended", {10, 0x80000000u}, 10, -2147483648LL, 2},
      {"code 2 reads its count", {2, 3, 1, 2, 3}, -1, 0, 2},
      {"code 15 reads its count", {15, 3, 1, 2, 3}, -1, 0, 2},
      {"unknown code above 17", {200, 4, 1}, -1, 0, 2},
      {"negative code", {all, 4, 1}, -1, 0, 2},
      {"integer list count", {100, 2, 7, 8, 9}, 100, 0, 4},
      {"vector list count", {104, 1, 1, 2, 3, 4}, 104, 0, 5},
      {"truncated integer", {0}, -1, 0, 1},
      {"truncated text", {9, 8, 0x41414141u}, -1, 0, 3},
      {"list count past the end", {12, 5, 0, 1}, -1, 0, 4},
      {"huge list count", {12, all}, -1, 0, 2},
      {"integer list past the end", {100, 3, 1}, -1, 0, 3},
      {"empty buffer", {}, -1, 0, 0},
  };
  for (const auto& c : cases) {
    // For the empty buffer the cursor equals the end and may be null, so the decoder has to
    // compare the two before it reads a word.
    const uint32_t* cursor = c.words.data();
    Value v = Tarn::decodeValue(cursor, c.words.data() + c.words.size(), someRenderer());
    EXPECT_EQ(v.code(), c.code) << c.name;
    EXPECT_EQ(size_t(cursor - c.words.data()), c.consumed) << c.name;
    if (c.code == 10) {
      EXPECT_EQ(v.asPlugin().id, c.id) << c.name;
      EXPECT_EQ(v.asPlugin().renderer, someRenderer()) << c.name;
      // An id word of all ones is sign-extended to -1, the id that names no plugin; 0x80000000
      // becomes -2147483648 and still names one.
      EXPECT_EQ(v.asPlugin().namesPlugin(), c.id != -1) << c.name;
    }
  }
}

TEST(RenderSdkValueDecoding, NestingDeeperThanTheLimitEndsTheRead) {
  Words words;
  // Each turn opens a list (code 12) with one item, which gives five levels more than the limit
  // around the integer 42 pushed last.
  for (int i = 0; i < Tarn::kMaxValueDepth + 5; ++i) {
    words.push_back(12);
    words.push_back(1);
  }
  words.push_back(0);
  words.push_back(42);
  const uint32_t* cursor = words.data();
  Value v = Tarn::decodeValue(cursor, words.data() + words.size(), someRenderer());
  // The cursor is at the end although the innermost words became no values, so nothing after the
  // cut can be mistaken for another value.
  EXPECT_EQ(cursor, words.data() + words.size());
  // The outer lists are read; the one past the limit is empty.
  int depth = 0;
  const Value* at = &v;
  // Follows the first item down and counts the lists that hold something. It stops at an empty
  // list or at anything that is not a list, so it ends whichever of the two stands at the cut.
  while (at->code() == Tarn::ValueCode::List && !at->items().empty()) {
    at = &at->items()[0];
    ++depth;
  }
  EXPECT_EQ(depth, Tarn::kMaxValueDepth);
}

TEST(RenderSdkValueDecoding, ManyVectorsRoundTrip) {
  std::vector<float> flat(3 * 100000);
  // Multiples of 0.25 up to 74999.75 are exact in a float, so the round trip can be compared for
  // equality without a tolerance.
  for (size_t i = 0; i < flat.size(); ++i) flat[i] = float(i) * 0.25f;
  Words words;
  ASSERT_TRUE(Tarn::encodeValue(words, Value::vectorList(flat)));
  // One word for the code, one for the count and one for each float: 300002 for 100000 vectors.
  ASSERT_EQ(words.size(), 2 + flat.size());
  const uint32_t* cursor = words.data();
  // The renderer may be null here because the buffer holds no references that would need an owner.
  Value v = Tarn::decodeValue(cursor, words.data() + words.size(), nullptr);
  EXPECT_EQ(v.code(), Tarn::ValueCode::VectorList);
  EXPECT_EQ(v.reals(), flat);
}

}  // namespace
