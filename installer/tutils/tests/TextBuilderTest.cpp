/*
 * Checks how a growable text buffer stores, grows and copies its bytes. Growth is read through
 * capacity(), which counts whole blocks and includes the closing NUL, so the expected numbers
 * follow from length plus one, rounded up to the block size, and then from the grow factor. A
 * builder without storage (null text, capacity 0) is a state of its own, and several tests follow
 * which calls leave it and which keep it. Content is compared either as a C string or, where NUL
 * bytes may be inside, over the full length.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "tutils/TextBuilder.h"

using TUtils::CharString;
using TUtils::TextBuilder;

namespace {

// Takes the length from the builder, not from the first NUL, so embedded NUL bytes take part in
// the comparison.
std::string bytes(const TextBuilder& b) {
  return std::string(b.text(), static_cast<size_t>(b.length()));
}

TEST(TUtilsTextBuilder, NewBuilderHasNoStorage) {
  TextBuilder b(64);
  EXPECT_EQ(b.text(), nullptr);
  EXPECT_EQ(b.length(), 0);
  // Appends that add no bytes must not allocate, and a NUL counts as nothing to add, even five of
  // them. Code that tells null from empty text relies on this.
  b.appendText("").appendText(nullptr).appendChars("abc", 0).appendString(CharString());
  b.appendChar('\0').appendRepeated('x', 0).appendRepeated('\0', 5);
  EXPECT_EQ(b.text(), nullptr);
  EXPECT_EQ(b.capacity(), 0);
  EXPECT_TRUE(b.toCharString().isNull());

  // Clearing allocates the first block, so the text turns from null into an empty string, and
  // toCharString follows with an empty string that is not null.
  b.clear();
  EXPECT_STREQ(b.text(), "");
  EXPECT_EQ(b.capacity(), 64);
  CharString s = b.toCharString();
  EXPECT_FALSE(s.isNull());
  EXPECT_STREQ(s.text(), "");
}

// Block sizes below 16 are raised to 16. A factor of 1 or less would not enlarge anything and is
// stored as 0; one above 1024 is cut to 1024. setBlockSize returns the size really taken, which
// may differ from the one asked for.
TEST(TUtilsTextBuilder, BlockSizeAndFactorLimits) {
  for (int64_t requested : {0, 10, 16})
    EXPECT_EQ(TextBuilder(requested).blockSize(), 16) << requested;
  EXPECT_EQ(TextBuilder(17).blockSize(), 17);
  EXPECT_EQ(TextBuilder(16, 1.0f).growFactor(), 0.0f);
  EXPECT_EQ(TextBuilder(16, 0.5f).growFactor(), 0.0f);
  EXPECT_EQ(TextBuilder(16, 5000.0f).growFactor(), 1024.0f);
  EXPECT_EQ(TextBuilder(16, 1.5f).growFactor(), 1.5f);

  TextBuilder b(256);
  EXPECT_EQ(b.setBlockSize(3), 16);
  EXPECT_EQ(b.setBlockSize(4096), 4096);
  b.setGrowFactor(1.6f);
  EXPECT_EQ(b.growFactor(), 1.6f);
}

TEST(TUtilsTextBuilder, GrowthByBlocks) {
  TextBuilder b(16);
  // 15 bytes and the NUL fill one block of 16 exactly; the 16th byte needs 17 and brings the
  // second block.
  b.appendRepeated('a', 15);
  EXPECT_EQ(b.capacity(), 16);
  b.appendChar('b');
  EXPECT_EQ(b.capacity(), 32);
  EXPECT_EQ(b.length(), 16);

  TextBuilder c(16);
  // 20 bytes and the NUL need 21, so a single append goes straight to two blocks.
  c.appendText("01234567890123456789");
  EXPECT_EQ(c.capacity(), 32);
}

TEST(TUtilsTextBuilder, GrowthWithFactor) {
  TextBuilder b(2048, 1.5f);
  struct Step {
    int64_t length;
    int64_t capacity;
  };
  // The factor counts only where it gives more than the blocks needed. Length 4100 needs 6144, and
  // 1.5 x 4096 is the same 6144. Length 6200 needs 8192, but 1.5 x 6144 is 9216, which is rounded
  // up to five blocks, 10240.
  const Step steps[] = {{100, 2048}, {2100, 4096}, {4100, 6144}, {6200, 10240}};
  for (const Step& s : steps) {
    b.appendRepeated('x', static_cast<unsigned>(s.length - b.length()));
    EXPECT_EQ(b.capacity(), s.capacity) << "length " << s.length;
  }
}

TEST(TUtilsTextBuilder, Appends) {
  TextBuilder b(16);
  // The count given to appendChars is an upper limit: 2 takes "cd" from "cdef", while 10 stops at
  // the end of "xyz".
  b.appendText("ab").appendChars("cdef", 2).appendChars("xyz", 10).appendChar('!').appendRepeated(
      '-', 3);
  b.appendString(CharString("s")).appendFormat("<%d|%s>", 42, "q");
  EXPECT_STREQ(b.text(), "abcdxyz!---s<42|q>");
  EXPECT_EQ(b.length(), 18);
  b.appendFormat("%s", "");  // formats nothing
  b.appendFormat(nullptr);
  EXPECT_EQ(b.length(), 18);

  // A formatted argument taken from the builder's own text survives the growth.
  TextBuilder own(16);
  own.appendText("0123456789");
  // The result has 30 bytes and needs 31, more than the block of 16, so the storage grows while
  // both arguments still point into it.
  own.appendFormat("%s%s", own.text(), own.text());
  EXPECT_EQ(bytes(own), "012345678901234567890123456789");
  // The source is the builder's own last five bytes, "56789". Its end is the very NUL that the
  // append overwrites, and 35 bytes no longer fit in 32, so the storage grows here too.
  own.appendText(own.text() + 25);
  EXPECT_EQ(bytes(own), "01234567890123456789012345678956789");
}

TEST(TUtilsTextBuilder, NumberAppends) {
  struct Case {
    int value;
    int radix;
    const char* expected;
  };
  // A minus sign is written for radix 10, while -255 in radix 16 gives the digits of 255. Radix 1
  // and 17 append nothing and leave the earlier text alone. INT_MIN has no positive counterpart in
  // an int, so its digits cannot come from a plain negation.
  const Case cases[] = {{-255, 16, "FF"},
                        {-255, 10, "-255"},
                        {-255, 1, ""},
                        {-255, 17, ""},
                        {255, 2, "11111111"},
                        {0, 10, "0"},
                        {INT_MIN, 10, "-2147483648"}};
  for (const Case& c : cases) {
    TextBuilder b(16);
    b.appendText("=");
    b.appendInt(c.value, c.radix);
    EXPECT_EQ(bytes(b), std::string("=") + c.expected) << c.value << " radix " << c.radix;
  }
  TextBuilder b(16);
  b.appendUInt(4294967295u).appendChar(' ').appendInt64(INT64_MIN).appendChar(' ');
  b.appendUInt64(UINT64_MAX, 16).appendChar(' ').appendInt(10);
  EXPECT_STREQ(b.text(), "4294967295 -9223372036854775808 FFFFFFFFFFFFFFFF 10");

  // Growth is reckoned for the conversion buffer, not the digits.
  TextBuilder g(16);
  // One digit and the NUL would fit in 16 bytes, yet three blocks are taken.
  g.appendInt(7);
  EXPECT_EQ(g.capacity(), 48);
}

TEST(TUtilsTextBuilder, SetLength) {
  struct Case {
    int64_t n;
    const char* expected;
  };
  // A negative n removes -n bytes.
  const Case cases[] = {{-2, "abc"}, {3, "abc"}, {9, "abcde"}, {0, ""},
                        {-4, "a"},   {-5, ""},   {-9, ""}};
  for (const Case& c : cases) {
    TextBuilder b(16);
    b.appendText("abcde");
    b.setLength(c.n);
    EXPECT_EQ(bytes(b), c.expected) << c.n;
    EXPECT_EQ(b.text()[b.length()], '\0');
  }

  TextBuilder grow(16);
  grow.appendText("ab");
  // Room for 100 bytes and the NUL is 101, which takes seven blocks of 16, 112; the length stays
  // 2.
  grow.setLength(100);
  EXPECT_EQ(grow.capacity(), 112);
  EXPECT_EQ(bytes(grow), "ab");

  // Growing through setLength applies the grow factor as an append does.
  TextBuilder factor(16, 2.0f);
  factor.appendText("ab");
  factor.setLength(20);
  EXPECT_EQ(factor.capacity(), 32);  // 2 x 16 is not above 32
  factor.setLength(40);
  EXPECT_EQ(factor.capacity(), 64);  // 2 x 32 is above 48
  EXPECT_EQ(bytes(factor), "ab");

  TextBuilder none(16);
  // Removing from a builder without storage allocates nothing, while a positive length allocates
  // and leaves an empty string.
  none.setLength(-3);
  EXPECT_EQ(none.text(), nullptr);
  none.setLength(20);
  EXPECT_EQ(none.capacity(), 32);
  EXPECT_STREQ(none.text(), "");
}

TEST(TUtilsTextBuilder, CopiesAndBuilders) {
  TextBuilder a(32, 1.5f);
  a.appendText("hello");
  // Source and target are the same builder, so the length to copy must be the one from before the
  // append.
  a.appendBuilder(a);
  EXPECT_EQ(bytes(a), "hellohello");

  TextBuilder copy(a);
  EXPECT_EQ(bytes(copy), "hellohello");
  EXPECT_EQ(copy.capacity(), a.capacity());
  EXPECT_EQ(copy.growFactor(), 1.5f);

  a.assign(a);
  EXPECT_EQ(bytes(a), "hellohello");

  TextBuilder empty(48, 2.0f);
  TextBuilder emptyCopy(empty);
  EXPECT_EQ(emptyCopy.text(), nullptr);
  EXPECT_EQ(emptyCopy.blockSize(), 48);
  EXPECT_EQ(emptyCopy.growFactor(), 2.0f);

  // Assigning a builder without storage keeps the own block size.
  TextBuilder target(64);
  target.appendText("x");
  target.assign(empty);
  EXPECT_EQ(target.text(), nullptr);
  EXPECT_EQ(target.blockSize(), 64);

  // Builders carry NUL bytes; toCharString stops at the first one.
  TextBuilder withNul(16);
  // The %c with 0 puts a NUL in the middle, and the length of 3 counts it. Copying and appending
  // builders must go by that length; a copy up to the first NUL would lose the "b".
  withNul.appendFormat("a%cb", 0);
  EXPECT_EQ(withNul.length(), 3);
  TextBuilder joined(16);
  joined.appendBuilder(withNul).appendBuilder(TextBuilder(16));
  EXPECT_EQ(bytes(joined), std::string("a\0b", 3));
  EXPECT_STREQ(joined.toCharString().text(), "a");
  TextBuilder copied(withNul);
  EXPECT_EQ(bytes(copied), std::string("a\0b", 3));
}

TEST(TUtilsTextBuilder, ConstructedFromText) {
  TextBuilder b("hello", 16);
  EXPECT_EQ(b.capacity(), 16);
  EXPECT_STREQ(b.text(), "hello");
  // 16 characters leave no place for the NUL in one block, so construction takes two.
  TextBuilder c("0123456789abcdef", 16);
  EXPECT_EQ(c.capacity(), 32);
  TextBuilder d(CharString(), 16);
  EXPECT_EQ(d.text(), nullptr);
  TextBuilder e("", 16);
  EXPECT_EQ(e.text(), nullptr);
  // apply hands the builder itself to the callable and returns what the callable returns.
  EXPECT_EQ(b.apply([](TextBuilder& x) { return x.length(); }), 5);
}

}  // namespace
