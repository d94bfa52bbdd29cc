/*
 * Checks the replacement of %NAME% references in UTF-8 text and in the wide form that fills a
 * caller's buffer. The fixture sets two variables for each test and removes them afterwards,
 * inside a scoped machine root that supplies folders such as C:\Windows.
 */
#include "plat/RegistryExpand.h"

#include "plat/Env.h"
#include "plat/Errors.h"
#include "plat/KnownFolders.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PlatExpandEnvironmentTest : public ::testing::Test {
 protected:
  PlatExpandEnvironmentTest() {
    plat::setEnv("TARN_EXPAND_DIR", "C:\\Tarn");
    // A blank stands in for an empty value, because setting an empty one removes the variable.
    plat::setEnv("TARN_EXPAND_EMPTYISH", " ");
  }
  ~PlatExpandEnvironmentTest() override {
    plat::setEnv("TARN_EXPAND_DIR", "");
    plat::setEnv("TARN_EXPAND_EMPTYISH", "");
  }
  plat::testing::ScopedMachineRoot root;
};

// An unknown reference is kept together with its closing percent sign, which does not open the
// next one. In %TARN_EXPAND_UNSET%TARN_EXPAND_DIR% the second name therefore has no opening sign
// left and stays as text.
TEST_F(PlatExpandEnvironmentTest, ReferencesAreReplacedAndUnknownOnesKept) {
  const struct {
    const char* in;
    std::string out;
  } cases[] = {
      {"%TARN_EXPAND_DIR%\\bin", "C:\\Tarn\\bin"},
      {"%tarn_expand_dir%", "C:\\Tarn"},  // names ignore case
      {"[%TARN_EXPAND_EMPTYISH%]", "[ ]"},
      {"%TARN_EXPAND_UNSET%\\x", "%TARN_EXPAND_UNSET%\\x"},
      {"%TARN_EXPAND_UNSET%TARN_EXPAND_DIR%", "%TARN_EXPAND_UNSET%TARN_EXPAND_DIR%"},
      {"100%", "100%"},
      {"%%", "%%"},
      {"a%%TARN_EXPAND_DIR%", "a%%TARN_EXPAND_DIR%"},
      {"%TARN_EXPAND_DIR%%TARN_EXPAND_DIR%", "C:\\TarnC:\\Tarn"},
      {"no references", "no references"},
      {"", ""},
      {"%SystemRoot%\\system32", "C:\\Windows\\system32"},
      {"%ProgramFiles%|%ProgramFiles(x86)%", "C:\\Program Files|C:\\Program Files (x86)"},
      {"%USERPROFILE%", plat::knownFolder(plat::KnownFolder::UserProfile)},
      {"%TEMP%", plat::tempFolder()},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::expandEnvironmentStrings(c.in), c.out) << c.in;
}

TEST_F(PlatExpandEnvironmentTest, WideFormReportsTheSizeItNeeds) {
  const char16_t* src = u"%TARN_EXPAND_DIR%\\ü";
  const std::u16string expected = u"C:\\Tarn\\ü";
  char16_t buf[32];
  std::fill(std::begin(buf), std::end(buf), u'#');
  // The result is 9 characters long and needs a tenth for the terminator. Room for 9 is thus one
  // short, while 10 is enough below; the size returned is 10 in both cases.
  EXPECT_EQ(plat::expandEnvironmentStrings(src, buf, 9), expected.size() + 1);
  EXPECT_EQ(buf[0], u'#');  // too small: untouched
  EXPECT_EQ(plat::expandEnvironmentStrings(src, nullptr, 0), expected.size() + 1);
  EXPECT_EQ(plat::expandEnvironmentStrings(src, buf, 10), expected.size() + 1);
  EXPECT_EQ(std::u16string(buf), expected);
  EXPECT_EQ(plat::expandEnvironmentStrings(nullptr, buf, 10), 0u);
  EXPECT_EQ(plat::lastError(), plat::ERROR_INVALID_PARAMETER);
}

}  // namespace
