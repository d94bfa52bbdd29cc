/*
 * Tests the translation between Windows paths and host paths, and the choice of the machine root
 * under which drives and network shares live. Two tables hold the rules for each direction, with
 * "@" filled in by the root of the running test. Drives map to drive_x folders, network paths to
 * unc, and Z: is the host's own root. Other tests cover relative paths, a root reached through a
 * link, the environment variables that pick the root, and the folders made as a side effect of
 * mapping.
 */
#include "plat/Paths.h"

#include "plat/Env.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class PlatPathsTest : public ::testing::Test {
 protected:
  plat::testing::ScopedMachineRoot root;
  std::string r() const { return root.path(); }
};

struct Mapping {
  // HostToWindowsTable uses the fields the other way round: the host path stands here and the
  // expected Windows path in the second field.
  const char* windows;
  const char* hostUnderRoot;  // "@" stands for the machine root
};

// Replaces the first "@" only; a pattern without one, such as "/etc/hosts", comes back as it is.
std::string expand(const std::string& pattern, const std::string& root) {
  std::string out = pattern;
  if (size_t at = out.find('@'); at != std::string::npos) out.replace(at, 1, root);
  return out;
}

TEST_F(PlatPathsTest, WindowsToHostTable) {
  // A ".." with nothing left to remove is dropped in an absolute path: C:\a\..\..\x loses a,
  // ignores the second ".." and gives drive_c/x. A relative path keeps it, so a\..\..\x gives
  // ../x. For network paths the floor is the share, not the server.
  const Mapping cases[] = {
      {"C:\\a\\b", "@/drive_c/a/b"},
      {"c:/a/b", "@/drive_c/a/b"},
      {"C:\\a/b\\\\c\\", "@/drive_c/a/b/c"},
      {"D:\\data", "@/drive_d/data"},
      {"C:\\", "@/drive_c"},
      {"C:", "@/drive_c"},
      {"C:file.txt", "@/drive_c/file.txt"},
      {"Z:\\etc\\hosts", "/etc/hosts"},
      {"z:/tmp/x", "/tmp/x"},
      {"Z:\\", "/"},
      {"\\\\server\\share\\a", "@/unc/server/share/a"},
      {"//server/share/a", "@/unc/server/share/a"},
      {"\\a\\b", "@/drive_c/a/b"},
      {"/a/b", "/a/b"},  // a host path
      {"a\\b", "a/b"},
      {".\\a\\.\\b", "a/b"},
      {"..\\x", "../x"},
      {"a\\..\\..\\x", "../x"},
      {".", "."},
      // ".." never climbs out of the drive, the unc folder or the host root
      {"C:\\a\\..\\..\\x", "@/drive_c/x"},
      {"C:\\..\\..\\..\\etc\\passwd", "@/drive_c/etc/passwd"},
      {"C:..\\x", "@/drive_c/x"},
      {"\\\\server\\share\\..\\..\\..\\x", "@/unc/server/share/x"},
      {"\\\\server\\share\\a\\..\\..\\other\\y", "@/unc/server/share/other/y"},
      {"\\\\..\\..\\etc", "@/unc/etc"},
      {"\\\\.\\server\\..\\share\\x", "@/unc/server/share/x"},
      {"\\..\\..\\x", "@/drive_c/x"},
      {"\\", "@/drive_c"},
      {"\\tmp\\x", "@/drive_c/tmp/x"},
      {"\\a/b", "@/drive_c/a/b"},
      {"/../../x", "/x"},
      {"C:\\a\\b\\..\\c", "@/drive_c/a/c"},
      // blanks, quotes and UTF-8 pass unchanged
      {"C:\\Program Files (x86)\\Tarn \"Q\"\\f\xC3\xBCr.txt",
       "@/drive_c/Program Files (x86)/Tarn \"Q\"/f\xC3\xBCr.txt"},
      {"", ""},
  };
  for (const Mapping& m : cases) {
    EXPECT_EQ(plat::toHostPath(m.windows), expand(m.hostUnderRoot, r())) << "for " << m.windows;
  }
}

TEST_F(PlatPathsTest, TextAfterNulIsIgnored) {
  // The length is given because a plain literal would end at the NUL: 4 characters before it, the
  // NUL, and 8 after it. If the rest were read, the result would be drive_c/b.
  std::string withNul("C:\\a\0\\..\\..\\b", 13);
  EXPECT_EQ(plat::toHostPath(withNul), r() + "/drive_c/a");
}

TEST_F(PlatPathsTest, HostToWindowsTable) {
  // Z: already stands for the host root, so a folder drive_z is no drive. Like drive_cc and other
  // entries of the root, it is reached by its full host path under Z:.
  const Mapping cases[] = {
      {"@/drive_c/a/b", "C:\\a\\b"},
      {"@/drive_c", "C:\\"},
      {"@/drive_d/x y/\xC3\xA9", "D:\\x y\\\xC3\xA9"},
      {"@/unc/server/share/a", "\\\\server\\share\\a"},
      {"@/drive_c/a/../b", "C:\\b"},
      {"@/drive_z/a", "Z:@\\drive_z\\a"},
      {"@/drive_cc/a", "Z:@\\drive_cc\\a"},
      {"@/registry", "Z:@\\registry"},
      {"/etc/hosts", "Z:\\etc\\hosts"},
      {"/", "Z:\\"},
  };
  // The root as it looks inside a Windows path, for the rows whose result goes through Z:.
  std::string rootWin;
  for (char c : r()) rootWin += c == '/' ? '\\' : c;
  for (const Mapping& m : cases) {
    std::string expected = m.hostUnderRoot;
    if (size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, rootWin);
    EXPECT_EQ(plat::toWindowsPath(expand(m.windows, r())), expected) << "for " << m.windows;
  }
  EXPECT_EQ(plat::toWindowsPath(""), "");
}

TEST_F(PlatPathsTest, RelativeHostPathsUseTheCurrentFolder) {
  char buf[4096];
  ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
  std::string cwd = buf;
  // The current folder belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  ASSERT_EQ(::chdir(r().c_str()), 0);
  EXPECT_EQ(plat::toWindowsPath("drive_c/x"), "C:\\x");
  // The "." is dropped and b is cancelled by the ".."; none of these folders exists, so the work
  // is done on the text alone.
  EXPECT_EQ(plat::absoluteHostPath("a/./b/../c"), r() + "/a/c");
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
}

TEST_F(PlatPathsTest, RoundTripsBothWays) {
  // Only paths in their normal spelling come back unchanged; c:/a/b would return as C:\a\b.
  for (const char* w : {"C:\\Program Files\\Tarn\\bin\\a b.exe", "E:\\x", "\\\\srv\\sh\\d\\f.txt",
                        "Z:\\usr\\bin"}) {
    EXPECT_EQ(plat::toWindowsPath(plat::toHostPath(w)), w);
  }
}

TEST_F(PlatPathsTest, RootGivenThroughALinkStillMapsResolvedPaths) {
  std::string link = r() + "-link";
  ASSERT_EQ(::symlink(r().c_str(), link.c_str()), 0);
  // The root is now spelled with the link, while realpath below gives the same place without it.
  // Both spellings have to be recognised as drive C:.
  plat::setEnv("PLAT_ROOT", link);
  char* real = ::realpath(r().c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  std::string resolved = std::string(real) + "/drive_c/x";
  std::free(real);
  EXPECT_EQ(plat::toWindowsPath(resolved), "C:\\x");
  EXPECT_EQ(plat::toWindowsPath(link + "/drive_c/y"), "C:\\y");
  ::unlink(link.c_str());
}

TEST_F(PlatPathsTest, MachineRootFollowsTheEnvironment) {
  // Kept to be put back at the end, as the test overwrites both variables.
  auto home = plat::getEnv("HOME");
  auto xdg = plat::getEnv("XDG_DATA_HOME");
  EXPECT_EQ(plat::machineRoot(), r());
  // The slash at the end is not part of the root that comes back.
  plat::setEnv("PLAT_ROOT", r() + "/other/");
  EXPECT_EQ(plat::machineRoot(), r() + "/other");
  // An empty variable counts as not set: first PLAT_ROOT gives way to XDG_DATA_HOME, then that to
  // .local/share under HOME.
  plat::setEnv("PLAT_ROOT", "");
  plat::setEnv("XDG_DATA_HOME", r() + "/xdg");
  EXPECT_EQ(plat::machineRoot(), r() + "/xdg/plat-root");
  plat::setEnv("XDG_DATA_HOME", "");
  plat::setEnv("HOME", r() + "/home");
  EXPECT_EQ(plat::machineRoot(), r() + "/home/.local/share/plat-root");
  plat::setEnv("HOME", home.value_or(""));
  plat::setEnv("XDG_DATA_HOME", xdg.value_or(""));
}

TEST_F(PlatPathsTest, MappingADrivePathPreparesTheMachine) {
  // The mapping alone makes the known folders on the host; nothing else in this test creates any.
  std::string host = plat::toHostPath("C:\\Program Files\\Tarn");
  struct stat st;
  EXPECT_EQ(::stat((r() + "/drive_c/Program Files").c_str(), &st), 0);
  EXPECT_NE(::stat(host.c_str(), &st), 0) << "only the known folders are made";
}

}  // namespace
