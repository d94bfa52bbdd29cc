/*
 * Loads one prebuilt shared object under several Windows-style names and checks which file was
 * opened, what its symbol returns and which error a failure leaves. The usual path is load, look
 * up a symbol, call it or ask for the folder of its address, then free the handle. The folder for
 * bare names is shared by later loads, so the test that sets it also clears it.
 */
#include "plat/DynLib.h"

#include "plat/Errors.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

class PlatDynlibTest : public ::testing::Test {
 protected:
  plat::testing::ScopedMachineRoot root;
  const std::string lib = PLAT_TESTLIB;  // ".../testlib/plattestlib.so"
  std::string libFolder() const {
    // With a null buffer realpath allocates the result, so it is copied into a string and then
    // freed.
    char* real = ::realpath(lib.c_str(), nullptr);
    std::string s(real);
    std::free(real);
    return s.substr(0, s.rfind('/'));
  }
};

using AnswerFn = int (*)();

TEST_F(PlatDynlibTest, DllNameOpensTheSharedObject) {
  // Swapping the last three characters turns ".../plattestlib.so" into ".../plattestlib.DLL", a
  // name the load can only satisfy by finding the ".so" file.
  std::string dllName = lib.substr(0, lib.size() - 3) + ".DLL";
  void* h = plat::loadLibrary(dllName);
  ASSERT_NE(h, nullptr) << plat::libraryErrorText();
  auto fn = reinterpret_cast<AnswerFn>(plat::getSymbol(h, "plat_test_answer"));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn(), 42);
  EXPECT_EQ(plat::moduleFolderOf(reinterpret_cast<const void*>(fn)), libFolder());

  EXPECT_EQ(plat::getSymbol(h, "no_such_symbol"), nullptr);
  EXPECT_EQ(plat::lastError(), plat::ERROR_PROC_NOT_FOUND);
  EXPECT_FALSE(plat::libraryErrorText().empty());
  plat::freeLibrary(h);
}

TEST_F(PlatDynlibTest, DrivePathsAreMappedIntoTheMachine) {
  ASSERT_TRUE(plat::createDirectory("C:\\Plug Ins"));
  // copyFile takes Windows paths, so the host path of the library is converted first.
  ASSERT_TRUE(plat::copyFile(plat::toWindowsPath(lib), "C:\\Plug Ins\\Copy.so"));
  void* h = plat::loadLibrary("C:\\Plug Ins\\Copy.dll");
  ASSERT_NE(h, nullptr) << plat::libraryErrorText();
  auto fn = reinterpret_cast<AnswerFn>(plat::getSymbol(h, "plat_test_answer"));
  ASSERT_NE(fn, nullptr);
  char* real = ::realpath(root.hostPath("C:\\Plug Ins").c_str(), nullptr);
  EXPECT_EQ(plat::moduleFolderOf(reinterpret_cast<const void*>(fn)), std::string(real));
  std::free(real);
  plat::freeLibrary(h);
}

TEST_F(PlatDynlibTest, MissingLibrariesAndTheMainProgram) {
  EXPECT_EQ(plat::loadLibrary("C:\\nowhere\\none.dll"), nullptr);
  EXPECT_EQ(plat::lastError(), plat::ERROR_MOD_NOT_FOUND);
  EXPECT_FALSE(plat::libraryErrorText().empty());
  EXPECT_EQ(plat::loadLibrary(""), nullptr);
  plat::freeLibrary(nullptr);

  // A static object lies in the program's own image, so its address leads to the executable's
  // folder.
  static int inMainProgram = 0;
  std::string self = plat::toHostPath(plat::programPath());
  EXPECT_EQ(plat::moduleFolderOf(&inMainProgram), self.substr(0, self.rfind('/')));
}

TEST_F(PlatDynlibTest, BareNamesAreLookedForInTheLibraryFolderFirst) {
  ASSERT_TRUE(plat::createDirectory("C:\\Lib Folder"));
  ASSERT_TRUE(plat::copyFile(plat::toWindowsPath(lib), "C:\\Lib Folder\\OnlyHere.so"));
  EXPECT_EQ(plat::dllDirectory(), "");
  // The file exists but its folder is not yet set, so this failure shows that the later success
  // comes from the setting.
  EXPECT_EQ(plat::loadLibrary("OnlyHere.dll"), nullptr);

  plat::setDllDirectory("C:\\Lib Folder");
  EXPECT_EQ(plat::dllDirectory(), "C:\\Lib Folder");
  void* h = plat::loadLibrary("OnlyHere.dll");
  ASSERT_NE(h, nullptr) << plat::libraryErrorText();
  auto fn = reinterpret_cast<AnswerFn>(plat::getSymbol(h, "plat_test_answer"));
  ASSERT_NE(fn, nullptr);
  char* real = ::realpath(root.hostPath("C:\\Lib Folder").c_str(), nullptr);
  EXPECT_EQ(plat::moduleFolderOf(reinterpret_cast<const void*>(fn)), std::string(real));
  std::free(real);
  plat::freeLibrary(h);
  // A name with a folder is not looked for there.
  EXPECT_EQ(plat::loadLibrary("sub/OnlyHere.dll"), nullptr);

  plat::setDllDirectory("");
  EXPECT_EQ(plat::dllDirectory(), "");
  EXPECT_EQ(plat::loadLibrary("OnlyHere.dll"), nullptr);
}

}  // namespace
