/*
 * Builds chains of error records and checks their text, codes, reference counts and length limits.
 * A new record goes in front of the older ones, so position 0 and the left end of the text belong
 * to the newest. Chains share records by counted references: share() and assignment add one,
 * release() gives one up. The last test covers ExceptionMsg, a message of limited length that can
 * be thrown.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tutils/ErrorChain.h"
#include "tutils/ExceptionMsg.h"

using TUtils::ErrorChain;

namespace {

// Copies the characters while the temporary returned by toString() is still alive.
std::string text(const ErrorChain& c) { return c.toString().text(); }

TEST(TUtilsErrorChain, TextFormOfTheBackupExample) {
  ErrorChain c = ErrorChain::fromCode(1);
  c.push("BackupFile::addFile", 7, "Error opening file");
  // The record made by fromCode has no tag, so no brackets, and takes the name of code 1 as its
  // message.
  EXPECT_EQ(text(c), "[BackupFile::addFile] Error opening file | cannot open file");
  EXPECT_EQ(c.codeAt(0), 7);
  EXPECT_EQ(c.codeAt(1), 1);
  // Positions outside the chain give 0, the same value as the code for no error.
  EXPECT_EQ(c.codeAt(2), 0);
  EXPECT_EQ(c.codeAt(-1), 0);
  // The name follows the newest code, 7, and not the message that was pushed with it.
  EXPECT_STREQ(c.newestCodeName(), "error writing file");
}

TEST(TUtilsErrorChain, EmptyAndCodeChains) {
  ErrorChain none = ErrorChain::fromCode(0);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(text(none), "No error");
  EXPECT_EQ(none.codeAt(0), 0);
  EXPECT_STREQ(none.newestCodeName(), "no error");

  ErrorChain unknown = ErrorChain::fromCode(9);
  EXPECT_EQ(text(unknown), "unknown error");
  EXPECT_EQ(unknown.codeAt(0), 9);

  // A null format leaves the message empty, so only the tag and the space after it remain.
  ErrorChain c = ErrorChain::make("Tag", -1, nullptr);
  EXPECT_EQ(text(c), "[Tag] ");
  // Unlike fromCode, addCode gives its record no message: the part before the bar stays empty
  // although code 3 has a name.
  c.addCode(3);
  EXPECT_EQ(text(c), " | [Tag] ");
  EXPECT_EQ(c.codeAt(0), 3);
  ErrorChain untagged = ErrorChain::make(nullptr, 2, "read %d of %d bytes", 5, 10);
  EXPECT_EQ(text(untagged), "read 5 of 10 bytes");
}

TEST(TUtilsErrorChain, BuffersAndMessageLimits) {
  // The percent sign arrives as an argument and not in the format, so it is kept as it is.
  ErrorChain c = ErrorChain::makeText("ImageLoader::LoadPNGArray", 3, "%s", "100%.png");
  EXPECT_EQ(text(c), "[ImageLoader::LoadPNGArray] 100%.png");
  char buf[10];
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(c.toBuffer(buf, sizeof buf), buf);
  // Of the 10 bytes, 9 hold text and the last one the terminator.
  EXPECT_STREQ(buf, "[ImageLoa");
  c.print(buf, 3);
  EXPECT_STREQ(buf, "[I");

  std::string longText(600, 'x');
  ErrorChain cut = ErrorChain::make(nullptr, 1, "%s", longText.c_str());
  // Both ways of making a record cut its message to 511 characters.
  EXPECT_EQ(cut.newest()->message.size(), 511u);
  ErrorChain cutText = ErrorChain::makeText(nullptr, 1, "%s", longText.c_str());
  EXPECT_EQ(cutText.newest()->message.size(), 511u);
}

TEST(TUtilsErrorChain, SharingPushingAndReleasing) {
  ErrorChain base = ErrorChain::make("Base", 1, "base");
  ErrorChain copy = base.share();
  EXPECT_EQ(base.newest()->refCount, 2);
  copy.push("Top", 2, "top");
  EXPECT_EQ(base.newest()->refCount, 2);  // the copy's reference moved into the new record
  // Gives up only the reference of base. The record lives on below "Top" in the copy, and its
  // count falls from 2 to 1.
  base.release();
  EXPECT_TRUE(base.isEmpty());
  EXPECT_EQ(text(copy), "[Top] top | [Base] base");
  EXPECT_EQ(copy.newest()->next->refCount, 1);

  ErrorChain older = ErrorChain::fromCode(2);
  // The older chain moves below the new record, so its variable is empty afterwards and must not
  // be expected to hold the error.
  ErrorChain wrapped = ErrorChain::wrap(older, "Reader", 6, "at %s", "offset 12");
  EXPECT_TRUE(older.isEmpty());
  EXPECT_EQ(text(wrapped), "[Reader] at offset 12 | error reading file");

  ErrorChain assigned;
  assigned = wrapped;
  // Assigning a chain to itself must neither free the record nor change the count, which stays at
  // 2 for wrapped and assigned.
  assigned = assigned;
  EXPECT_EQ(wrapped.newest()->refCount, 2);
  assigned = ErrorChain();
  EXPECT_EQ(wrapped.newest()->refCount, 1);

  // A long chain is freed without deep recursion.
  ErrorChain deep;
  // Codes go in from 0 upwards, so the last one, 199999, is found at position 0.
  for (int i = 0; i < 200000; ++i) deep.addCode(i);
  EXPECT_EQ(deep.codeAt(0), 199999);
  deep.release();
}

TEST(TUtilsErrorChain, CodeNamesAndElementSizes) {
  const char* names[] = {"no error",
                         "cannot open file",
                         "error reading file",
                         "error in file format",
                         "cannot allocate memory",
                         "format is not supported",
                         "internal error",
                         "error writing file"};
  for (int code = 0; code < 8; ++code) EXPECT_STREQ(TUtils::errorCodeName(code), names[code]);
  EXPECT_STREQ(TUtils::errorCodeName(8), "unknown error");
  EXPECT_STREQ(TUtils::errorCodeName(-1), "unknown error");

  struct Size {
    int code, size;
  };
  // Several codes share a size; 105 and 0 have no element size and give 0.
  const Size sizes[] = {{100, 1}, {101, 2}, {103, 2},  {102, 4}, {104, 4},
                        {300, 4}, {200, 3}, {201, 6},  {202, 6}, {203, 12},
                        {301, 8}, {302, 8}, {303, 16}, {105, 0}, {0, 0}};
  for (const Size& s : sizes) EXPECT_EQ(TUtils::formatElementSize(s.code), s.size) << s.code;
}

TEST(TUtilsExceptionMsg, KeepsAtMost1023Characters) {
  std::string longText(2000, 'y');
  TUtils::ExceptionMsg e("%s", longText.c_str());
  EXPECT_EQ(std::strlen(e.message()), 1023u);
  // Throwing may copy the object, so a copy must give the same shortened text.
  TUtils::ExceptionMsg copy(e);
  EXPECT_EQ(std::string(copy.message()), std::string(1023, 'y'));
  try {
    throw TUtils::ExceptionMsg("out of memory in pool %d", 3);
  } catch (const TUtils::ExceptionMsg& caught) {
    EXPECT_STREQ(caught.message(), "out of memory in pool 3");
  }
}

}  // namespace
