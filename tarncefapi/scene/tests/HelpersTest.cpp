// Shared helpers: the lock guard, text splitting, environment, file and folder helpers, the module
// folder, the cached metadata text and the system error text.
#include "scene/CriticalSectionLock.h"
#include "scene/Environment.h"
#include "scene/FileHelpers.h"
#include "scene/ModuleFolder.h"
#include "scene/PluginsJsonText.h"
#include "scene/SystemErrorText.h"
#include "scene/TextSplit.h"

#include "plat/Env.h"
#include "plat/Errors.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

namespace TarnCef {
namespace {

// Tests the small helpers the scene code shares, mostly by comparing a call's result with a fixed
// text or with the real state of the process. The lock tests go through lockedElsewhere, which
// tries the section from a new thread and waits for the answer; the asking thread could simply
// enter again a section it already holds. Other tests change the process's environment, current
// directory or last error. The directory test returns to the folder it started in.
bool lockedElsewhere(CriticalSection& section) {
  return std::async(std::launch::async,
                    [&section] {
                      if (!section.try_lock()) return true;
                      section.unlock();
                      return false;
                    })
      .get();
}

// The thread holds the section twice, once directly and once through the guard. Two unlock calls
// and the destructor together must give up just the guard's hold; one leave too many would free
// the section, and the first lockedElsewhere check would fail.
TEST(SceneCriticalSectionLockTest, EarlyUnlockLeavesExactlyOnce) {
  CriticalSection section;
  section.lock();  // an outer hold, as a caller of TarnCef_sceneLock has
  {
    CriticalSectionLock guard(section);
    EXPECT_FALSE(guard.released());
    guard.unlock();
    guard.unlock();
    EXPECT_TRUE(guard.released());
  }
  EXPECT_TRUE(lockedElsewhere(section)) << "the outer hold must survive the guard";
  section.unlock();
  EXPECT_FALSE(lockedElsewhere(section));
}

TEST(SceneCriticalSectionLockTest, DestructionLeaves) {
  CriticalSection section;
  {
    CriticalSectionLock guard(section);
    EXPECT_TRUE(lockedElsewhere(section));
  }
  EXPECT_FALSE(lockedElsewhere(section));
}

TEST(SceneTextSplit, SplitAppendsOnlyNonEmptyPieces) {
  // The existing entry shows that pieces are appended and the list is not cleared, which is why
  // the test clears it between cases.
  std::vector<std::string> list{"kept"};
  splitByDelimiters("a,,b,c,", ",", list);
  EXPECT_EQ(list, (std::vector<std::string>{"kept", "a", "b", "c"}));

  list.clear();
  // Each character of the delimiter text splits by itself. The space is not among them, so it
  // stays in " 2", and the empty piece after ")" is dropped.
  tokenizeByDelimiters("Vector(1, 2)", "(),", list);
  EXPECT_EQ(list, (std::vector<std::string>{"Vector", "1", " 2"}));

  list.clear();
  splitByDelimiters(",,,", ",", list);
  splitByDelimiters("", ",", list);
  EXPECT_TRUE(list.empty());
}

TEST(SceneTextSplit, MessageArgEqualsComparesTheWholeText) {
  EXPECT_TRUE(messageArgEquals("setParam", "setParam"));
  EXPECT_FALSE(messageArgEquals("setParam", "setParams"));
  EXPECT_FALSE(messageArgEquals("setParam", "setPara"));
  EXPECT_FALSE(messageArgEquals("setParam", ""));
  // A null argument matches nothing and is not read.
  EXPECT_FALSE(messageArgEquals(nullptr, "x"));
}

TEST(SceneEnvironmentTest, UnsetVariableLeavesTheOutText) {
  const std::string name = "TARN_SCENE_TEST_VARIABLE";
  // A variable set to the empty text counts as unset: the call returns false and leaves out alone,
  // so a caller can preset a default.
  plat::setEnv(name, "");
  std::string out = "preset";
  EXPECT_FALSE(envVariable(name, out));
  EXPECT_EQ(out, "preset");

  plat::setEnv(name, "value with spaces");
  EXPECT_TRUE(envVariable(name, out));
  EXPECT_EQ(out, "value with spaces");
  plat::setEnv(name, "");
}

struct PathCase {
  const char* path;
  const char* expected;
};

TEST(ScenePathHelpers, FileNameOfPath) {
  const PathCase cases[] = {
      {"C:\\a\\b\\tex.png", "tex.png"},
      {"C:/old/tex.png", "tex.png"},
      {"/a/b/c", "c"},
      {"mixed/sep\\name.ext", "name.ext"},
      {"C:name.jpg", "name.jpg"},
      {"plain.txt", "plain.txt"},
      {"folder/", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fileNameOfPath(c.path), c.expected) << c.path;
}

// The separator itself is cut off but a drive's colon is kept, so "C:\" and "C:" both give "C:". A
// bare file name has an empty directory.
TEST(ScenePathHelpers, DirectoryOfPath) {
  const PathCase cases[] = {
      {"C:\\a\\b\\f.json", "C:\\a\\b"},
      {"C:\\a\\b\\", "C:\\a\\b"},
      {"C:", "C:"},
      {"C:\\", "C:"},
      {"f.json", ""},
      {"/usr/lib/x.so", "/usr/lib"},
      {"a/b/", "a/b"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(directoryOfPath(c.path), c.expected) << c.path;
}

TEST(ScenePathHelpers, ModuleFolderIsTheFolderOfThisProgram) {
  const std::string folder = moduleFolder();
  ASSERT_FALSE(folder.empty());
  // The folder comes without a trailing slash, so callers add one before a file name, as
  // CachedMetadataText does.
  EXPECT_NE(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "TarnPlugins.json"))
      << "the tests install the metadata fixture next to the program: " << folder;
}

TEST(ScenePathHelpers, CachedMetadataText) {
  std::ifstream file(moduleFolder() + "/TarnPlugins.json");
  std::stringstream expected;
  expected << file.rdbuf();

  // The preset must be replaced, not appended to.
  std::string text = "preset";
  ASSERT_TRUE(loadPluginsJsonText(text));
  EXPECT_EQ(text, expected.str());
  std::string again;
  ASSERT_TRUE(loadPluginsJsonText(again));
  EXPECT_EQ(again, text);
}

TEST(SceneFileHelpersTest, CanOpenForReading) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder folder{"scene-files"};
  const std::string file = folder.file("x.txt");
  // Asking the folder for a path does not create the file, so this first check must fail.
  EXPECT_FALSE(canOpenForReading(file));
  std::ofstream(file) << "x";
  EXPECT_TRUE(canOpenForReading(file));
  EXPECT_FALSE(canOpenForReading(folder.file("missing.txt")));
}

TEST(SceneFileHelpersTest, PushAndPopCurrentDirectory) {
  plat::testing::ScopedTempFolder folder{"scene-cwd"};
  const std::string before = currentDirectory();
  ASSERT_FALSE(before.empty());

  const std::string saved = pushCurrentDirectory(folder.path());
  EXPECT_EQ(saved, before);
  // Both sides are made canonical because the system may report the temporary folder under another
  // spelling, for example with links resolved.
  EXPECT_EQ(std::filesystem::canonical(currentDirectory()),
            std::filesystem::canonical(folder.path()));

  // A push to a missing folder leaves the current directory as it was. Its result can still be
  // handed to popCurrentDirectory, so callers can pair the two calls without checking for failure.
  const std::string unchanged = pushCurrentDirectory(folder.file("does-not-exist"));
  EXPECT_EQ(std::filesystem::canonical(currentDirectory()),
            std::filesystem::canonical(folder.path()));
  popCurrentDirectory(unchanged);

  popCurrentDirectory(saved);
  EXPECT_EQ(currentDirectory(), before);
}

TEST(SceneSystemErrorTextTest, LastErrorMessage) {
  plat::setLastError(plat::ERROR_FILE_NOT_FOUND);
  // The text keeps the line ending of the system message, so a caller that joins it into a line
  // has to allow for that.
  EXPECT_EQ(systemErrorText(), "The system cannot find the file specified.\r\n");
  plat::setLastError(plat::ERROR_ACCESS_DENIED);
  EXPECT_EQ(systemErrorText(), "Access is denied.\r\n");
  // A code with no known message gives an empty text.
  plat::setLastError(987654);
  EXPECT_EQ(systemErrorText(), "");
}

}  // namespace
}  // namespace TarnCef
