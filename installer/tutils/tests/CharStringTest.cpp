/*
 * Checks a reference-counted text holder, the records built from it and a counted raw buffer. The
 * tests watch two things: show(), which tells a null holder from an empty text, and the share
 * counts and buffer pointers, which tell whether two holders use the same memory. Copying a holder
 * shares its buffer, and changing one holder must leave the text of the others as it was.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tutils/CharString.h"
#include "tutils/RefBuffer.h"
#include "tutils/StringRecords.h"

using TUtils::CharString;

namespace {

// The state of a holder in one word: "<null>" or the text in brackets.
std::string show(const CharString& s) {
  // The null test has to come first: text() of a null holder is nullptr, from which a std::string
  // must not be built.
  return s.isNull() ? "<null>" : "[" + std::string(s.text()) + "]";
}

TEST(TUtilsCharString, NullDiffersFromEmpty) {
  CharString null(static_cast<const char*>(nullptr));
  CharString empty("");
  EXPECT_TRUE(null.isNull());
  EXPECT_TRUE(null.isEmpty());
  EXPECT_EQ(null.text(), nullptr);
  EXPECT_EQ(null.length(), 0);
  EXPECT_FALSE(empty.isNull());
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_STREQ(empty.text(), "");
  EXPECT_TRUE(CharString().isNull());

  // isEmpty() holds for both states, but equals() keeps them apart: nullptr matches only the null
  // holder and "" only the empty one.
  EXPECT_TRUE(null.equals(nullptr));
  EXPECT_FALSE(null.equals(""));
  EXPECT_FALSE(empty.equals(nullptr));
  EXPECT_TRUE(empty.equals(""));
  EXPECT_TRUE(CharString("abc").equals("abc"));
  EXPECT_FALSE(CharString("abc").equals("abd"));
  EXPECT_FALSE(CharString("abc").equals("ab"));
}

TEST(TUtilsCharString, ConstructionForms) {
  EXPECT_EQ(show(CharString("abcdef", 3)), "[abc]");
  // A length past the end of the text stops at its terminator, while a length of zero gives a null
  // holder, not an empty one.
  EXPECT_EQ(show(CharString("ab", 5)), "[ab]");
  EXPECT_EQ(show(CharString("ab", 0)), "<null>");
  EXPECT_EQ(show(CharString(nullptr, 4)), "<null>");
  EXPECT_EQ(show(CharString::spaces(3)), "[   ]");
  EXPECT_EQ(show(CharString::spaces(0)), "<null>");
  // A null part adds nothing to the result, which is null here because both parts are.
  EXPECT_EQ(show(CharString::joined(nullptr, nullptr)), "<null>");
  EXPECT_EQ(show(CharString::joined(nullptr, "b")), "[b]");
  EXPECT_EQ(show(CharString::joined("a", nullptr)), "[a]");
  EXPECT_EQ(show(CharString::joined("a", "b")), "[ab]");
  EXPECT_EQ(show(CharString::joined3("a", nullptr, "c")), "[ac]");
  EXPECT_EQ(show(TUtils::refStringFromBuffer("xyz", 2)), "[xy]");
  EXPECT_EQ(show(TUtils::refStringFromBuffer("xyz", 0)), "<null>");
}

TEST(TUtilsCharString, RefStringFromBufferHasRoomForTheLength) {
  // The buffer holds `length` characters even when the text is shorter: a caller writes a longer
  // text into it (under AddressSanitizer a buffer sized to the short text fails here).
  CharString s = TUtils::refStringFromBuffer("ab", 12);
  EXPECT_EQ(show(s), "[ab]");
  char* d = s.data();
  // Thirteen bytes are the twelve characters and their terminator, so the buffer needs one byte
  // more than the length asked for.
  std::memcpy(d, "abcdefghijkl", 13);
  EXPECT_EQ(show(s), "[abcdefghijkl]");
  // An empty source with a positive length still gets a buffer and so is not null; a null source
  // or a negative length gets none.
  EXPECT_EQ(show(TUtils::refStringFromBuffer("", 3)), "[]");
  EXPECT_EQ(show(TUtils::refStringFromBuffer(nullptr, 3)), "<null>");
  EXPECT_EQ(show(TUtils::refStringFromBuffer("abc", -1)), "<null>");
}

TEST(TUtilsCharString, AppendingToNullHolder) {
  // One append made on a fresh null holder, with the state it must end in; the lambdas capture
  // nothing, so they convert to plain function pointers.
  struct Case {
    const char* what;
    void (*op)(CharString&);
    const char* expected;
  };
  // Appending an empty text turns null into empty, whereas a null source or a count of zero leaves
  // the holder null.
  const Case cases[] = {
      {"appendText empty", [](CharString& s) { s.appendText(""); }, "[]"},
      {"appendText null", [](CharString& s) { s.appendText(nullptr); }, "<null>"},
      {"appendString empty", [](CharString& s) { s.appendString(CharString("")); }, "[]"},
      {"appendString null", [](CharString& s) { s.appendString(CharString()); }, "<null>"},
      {"appendChars n=0", [](CharString& s) { s.appendChars("abc", 0); }, "<null>"},
      {"appendChars n=2", [](CharString& s) { s.appendChars("abc", 2); }, "[ab]"},
      {"appendChars null", [](CharString& s) { s.appendChars(nullptr, 2); }, "<null>"},
  };
  for (const Case& c : cases) {
    CharString s;
    c.op(s);
    EXPECT_EQ(show(s), c.expected) << c.what;
  }
}

TEST(TUtilsCharString, AppendingToText) {
  CharString s("ab");
  // The text grows from "ab" to "abcd", "abcdef", "abcdefx" and "abcdefx!"; the count of 5 stops
  // at the end of "x".
  s.appendText("cd").appendChars("efgh", 2).appendChars("x", 5).appendString(CharString("!"));
  EXPECT_EQ(show(s), "[abcdefx!]");
  s.appendText(nullptr);
  s.appendString(CharString());
  EXPECT_EQ(show(s), "[abcdefx!]");
}

TEST(TUtilsCharString, CopyOnWriteAfterSharing) {
  CharString a("abc");
  CharString b(a);
  // Equal pointers, not just equal texts, show that the copy shares the buffer.
  EXPECT_EQ(a.text(), b.text());
  EXPECT_EQ(a.shareCount(), 2);

  b.appendText("d");
  EXPECT_EQ(show(a), "[abc]");
  EXPECT_EQ(show(b), "[abcd]");
  EXPECT_EQ(a.shareCount(), 1);
  EXPECT_EQ(b.shareCount(), 1);

  // Writing through data() detaches first.
  CharString c(a);
  c.data()[0] = 'X';
  EXPECT_EQ(show(a), "[abc]");
  EXPECT_EQ(show(c), "[Xbc]");

  // Assignment shares; assigning a text to a sharing holder leaves the other alone.
  CharString d;
  d = a;
  EXPECT_EQ(a.shareCount(), 2);
  d.assign("zz");
  EXPECT_EQ(show(a), "[abc]");
  EXPECT_EQ(a.shareCount(), 1);
}

TEST(TUtilsCharString, ConcatLeavesFirstUnchanged) {
  CharString a("left");
  CharString r = CharString::concat(a, CharString("right"));
  EXPECT_EQ(show(a), "[left]");
  EXPECT_EQ(show(r), "[leftright]");
  EXPECT_EQ(a.shareCount(), 1);

  // With nothing to add, the result shares the buffer of the first operand instead of copying it.
  CharString shared = CharString::concat(a, CharString());
  EXPECT_EQ(shared.text(), a.text());
  EXPECT_EQ(a.shareCount(), 2);
}

TEST(TUtilsCharString, AssignForms) {
  CharString s("abc");
  const char* own = s.text();
  // The source is the holder's own buffer, so releasing it before reading would lose the text; the
  // unchanged pointer shows it was kept.
  s.assign(own);
  EXPECT_EQ(s.text(), own);
  EXPECT_EQ(show(s), "[abc]");

  s.assignChars("wxyz", 2);
  EXPECT_EQ(show(s), "[wx]");
  s.assignChars("wxyz", 0);
  EXPECT_EQ(show(s), "<null>");
  s.assign("q");
  s.assign(nullptr);
  EXPECT_EQ(show(s), "<null>");

  CharString t("t");
  s.assignString(t);
  EXPECT_EQ(s.text(), t.text());
  // Assigning a holder to itself must neither add nor drop a share: the count stays at s and t.
  s.assignString(s);
  EXPECT_EQ(t.shareCount(), 2);
}

TEST(TUtilsCharString, Resize) {
  CharString s("ab");
  s.resize(5, 'x');
  EXPECT_EQ(show(s), "[abxxx]");

  CharString t("abc");
  t.resize(1, 'x');
  EXPECT_EQ(show(t), "[a]");

  CharString u("ab");
  u.resize(6, '\0');  // room for the caller; the visible text stays
  EXPECT_EQ(show(u), "[ab]");
  // No terminator is copied here: the text ends after 'f' only because resize() already left a NUL
  // behind the six characters.
  std::memcpy(u.data() + 2, "cdef", 4);
  EXPECT_EQ(show(u), "[abcdef]");

  CharString n;
  n.resize(3, '\0');
  EXPECT_FALSE(n.isNull());
  // length() measures the visible text, not the room, so it is 0 although three characters would
  // fit.
  EXPECT_EQ(n.length(), 0);

  // A size of zero or less drops the text and leaves the holder null, not empty.
  for (int len : {0, -1}) {
    CharString v("abc");
    v.resize(len, 'x');
    EXPECT_TRUE(v.isNull()) << len;
  }

  // A shared text resized leaves the other holder untouched.
  CharString a("abcd");
  CharString b(a);
  b.resize(2, 'x');
  EXPECT_EQ(show(a), "[abcd]");
  EXPECT_EQ(show(b), "[ab]");
}

TEST(TUtilsCharString, ReserveKeepsOrDropsText) {
  CharString a("hello");
  CharString b(a);
  b.reserve(3, true);  // shared: a new buffer with the text cut to 3
  EXPECT_EQ(show(b), "[hel]");
  EXPECT_EQ(show(a), "[hello]");

  a.reserve(2, true);  // owned alone: resized in place, still terminated
  EXPECT_EQ(show(a), "[he]");

  CharString c;
  c.reserve(4, false);
  EXPECT_FALSE(c.isNull());
  std::memcpy(c.data(), "wxyz", 5);
  EXPECT_EQ(show(c), "[wxyz]");
}

TEST(TUtilsCharString, AppendingOwnText) {
  CharString s("ab");
  s.appendString(s);
  EXPECT_EQ(show(s), "[abab]");
  // The source points into the buffer being extended, so its "ab" must be read before that buffer
  // is freed or overwritten.
  s.appendText(s.text() + 2);
  EXPECT_EQ(show(s), "[ababab]");
  s.assign(s.text() + 4);
  EXPECT_EQ(show(s), "[ab]");
}

TEST(TUtilsStringRecords, PairsShareTheirTexts) {
  StringPair p("k", "v");
  StringPair q = p;
  EXPECT_EQ(p.first.text(), q.first.text());
  EXPECT_EQ(p.first.shareCount(), 2);

  // Self-assignment must not release the shared texts before taking them again.
  q.assign(q);
  EXPECT_EQ(show(q.first), "[k]");
  EXPECT_EQ(p.first.shareCount(), 2);

  q.initEmpty();
  EXPECT_TRUE(q.first.isNull());
  EXPECT_TRUE(q.second.isNull());
  // Emptying q gave back its share, leaving p as the sole holder.
  EXPECT_EQ(p.first.shareCount(), 1);

  StringIntPair i;
  EXPECT_TRUE(i.text.isNull());
  EXPECT_EQ(i.value, 0);
  // The temporary pair dies at the end of this statement, so i.text must hold its own share or
  // copy of "x".
  i.assign(StringIntPair("x", 7));
  EXPECT_EQ(show(i.text), "[x]");
  EXPECT_EQ(i.value, 7);

  StringTriple t("a", nullptr, "c");
  EXPECT_EQ(show(t.second), "<null>");
}

TEST(TUtilsRefBuffer, SharesAndReleases) {
  RefBuffer<unsigned char> a;
  EXPECT_EQ(a.data, nullptr);
  unsigned char* d = a.allocate(16);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(a.size, 16);
  EXPECT_EQ(a.counter->refCount, 1);
  // Writes the last of the 16 bytes, which is read back through b after a has let go.
  d[15] = 7;

  RefBuffer<unsigned char> b;
  b.assign(a);
  EXPECT_EQ(b.data, d);
  EXPECT_EQ(a.counter->refCount, 2);

  // Gives up only a's share and clears its fields; the array lives on because b still counts as a
  // holder.
  a.release();
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.counter, nullptr);
  EXPECT_EQ(a.size, 0);
  EXPECT_EQ(b.counter->refCount, 1);
  EXPECT_EQ(b.data[15], 7);

  {
    // Copy construction takes a share too, and the end of the scope gives it back.
    RefBuffer<unsigned char> c(b);
    EXPECT_EQ(b.counter->refCount, 2);
  }
  EXPECT_EQ(b.counter->refCount, 1);
  b.release();
  b.release();  // releasing an empty record is harmless

  RefBuffer<char> e;
  e.allocate(4);
  e.allocate(8);  // the earlier array is released, not leaked
  EXPECT_EQ(e.size, 8);
}

}  // namespace
