/*
 * Checks UnicodeText, which holds a text as UTF-8 or UTF-16 and makes the other form when it is
 * asked for. Many checks compare pointers, not content, because they are about ownership: the form
 * passed in is borrowed, a converted form belongs to the object, copying duplicates it and moving
 * hands it over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "tutils/UnicodeText.h"

using TUtils::CharString;
using TUtils::UnicodeText;

namespace {

TEST(TUtilsUnicodeText, NullText) {
  UnicodeText u = UnicodeText::fromUtf8(nullptr);
  EXPECT_EQ(u.wide(), nullptr);
  EXPECT_EQ(u.utf8(), nullptr);
  EXPECT_EQ(u.wideSize(), 0);
  EXPECT_EQ(u.utf8Size(), 0);
  EXPECT_TRUE(u.toCharString().isNull());
  char buf[4] = "abc";
  // A null text leaves the buffer as it was.
  u.copyUtf8(buf, 4);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(UnicodeText::fromWide(nullptr).utf8(), nullptr);
}

TEST(TUtilsUnicodeText, ConvertsOnceAndKeepsTheConversion) {
  const char* text = "h\xC3\xA9llo \xF0\x9F\x98\x80";
  UnicodeText u(text);
  EXPECT_EQ(u.utf8(), text);   // borrowed
  // Sizes include the terminator. The accented letter is one unit and the emoji two, so 6 + 2 + 1
  // = 9; in UTF-8 they take two and four bytes, so 7 + 4 + 1 = 12.
  EXPECT_EQ(u.wideSize(), 9);  // counted without converting
  EXPECT_EQ(u.utf8Size(), 12);
  const char16_t* w = u.wide();
  EXPECT_EQ(std::u16string(w), u"h\x00E9llo \xD83D\xDE00");
  // The same pointer again shows that the text was not converted a second time.
  EXPECT_EQ(u.wide(), w);
  EXPECT_EQ(u.wideSize(), 9);

  const char16_t* wideText = u"gr\x00FC\x00DF";
  UnicodeText v = UnicodeText::fromWide(wideText);
  EXPECT_EQ(v.wide(), wideText);
  EXPECT_EQ(v.utf8Size(), 7);
  EXPECT_STREQ(v.utf8(), "gr\xC3\xBC\xC3\x9F");
  EXPECT_EQ(v.utf8(), v.utf8());
  EXPECT_STREQ(v.toCharString().text(), "gr\xC3\xBC\xC3\x9F");
}

TEST(TUtilsUnicodeText, CopiesDuplicateOwnedForms) {
  UnicodeText a("abc");
  const char16_t* w = a.wide();
  UnicodeText b(a);
  EXPECT_EQ(b.utf8(), a.utf8());  // the borrowed form is shared
  EXPECT_NE(b.wide(), w);         // the conversion is duplicated
  EXPECT_EQ(std::u16string(b.wide()), u"abc");

  UnicodeText c;
  c = b;
  // Assigning to itself must not release the conversion before it is copied.
  c = c;
  EXPECT_EQ(std::u16string(c.wide()), u"abc");

  CharString holder("from holder");
  UnicodeText d = UnicodeText::fromCharString(holder);
  // The text is borrowed from the holder, which therefore has to outlive d.
  EXPECT_EQ(d.utf8(), holder.text());
  EXPECT_EQ(std::u16string(d.wide()), u"from holder");
}

TEST(TUtilsUnicodeText, MovingTakesTheConversions) {
  UnicodeText a("moved \xC3\xA9");
  const char16_t* w = a.wide();
  UnicodeText b(std::move(a));
  EXPECT_EQ(b.wide(), w);  // the conversion moved along, not copied
  EXPECT_EQ(std::u16string(b.wide()), u"moved \x00E9");
  // The source holds nothing any more (it must not point into the conversion it gave away).
  EXPECT_EQ(a.wide(), nullptr);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(a.utf8(), nullptr);
  EXPECT_EQ(a.wideSize(), 0);

  UnicodeText c(u"back");
  const char* u8 = c.utf8();
  UnicodeText d;
  d = std::move(c);
  EXPECT_EQ(d.utf8(), u8);
  EXPECT_STREQ(d.utf8(), "back");
  EXPECT_EQ(c.utf8(), nullptr);  // NOLINT(bugprone-use-after-move)
}

TEST(TUtilsUnicodeText, CopyIntoBuffers) {
  UnicodeText u("12345");
  char buf[8];
  std::memset(buf, '#', sizeof buf);
  u.copyUtf8(buf, 5);  // as strncpy: five bytes and no terminator
  EXPECT_EQ(std::string(buf, 6), "12345#");
  std::memset(buf, '#', sizeof buf);
  u.copyUtf8(buf, 8);  // the rest is filled with NULs
  EXPECT_EQ(std::string(buf, 8), std::string("12345\0\0\0", 8));

  char16_t wbuf[8];
  std::fill(std::begin(wbuf), std::end(wbuf), u'#');
  u.copyWide(wbuf, 8);  // converted straight into the buffer
  // Converting straight into the buffer writes the text and one terminator; the seventh unit keeps
  // its mark.
  EXPECT_EQ(std::u16string(wbuf, 7), std::u16string(u"12345\0#", 7));

  UnicodeText w(u"\x00E9t\x00E9");
  std::fill(std::begin(wbuf), std::end(wbuf), u'#');
  // This text is already wide, so it is copied as by strncpy: three units, then NULs up to the
  // five asked for. The sixth unit stays untouched.
  w.copyWide(wbuf, 5);
  EXPECT_EQ(std::u16string(wbuf, 6), std::u16string(u"\x00E9t\x00E9\0\0#", 6));
  std::memset(buf, '#', sizeof buf);
  w.copyUtf8(buf, 8);
  EXPECT_STREQ(buf, "\xC3\xA9t\xC3\xA9");
}

}  // namespace
