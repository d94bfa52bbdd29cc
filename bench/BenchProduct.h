// The products the installer's benchmarks install: text files of words in folders of a hundred
// (files/dKKK/fNNNNN.txt), an install script that installs them all into kInstallDir (with an
// uninstallation), the installer packed from it by the packing tool of this build
// (PACK_TOOL_PATH, INSTALLER_PATH), and the tar of the same files for the reference; and the
// machine root of its own that each run installs into.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "ChildRun.h"
#include "plat/KnownFolders.h"
#include "plat/Registry.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "plat/testing/ScopedTempFolder.h"

namespace benchproduct {

constexpr int kFilesPerFolder = 100;
constexpr char kInstallDir[] = "C:\\Program Files\\Bench";

inline bool makeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; }

struct Random {
  uint64_t x = 0x9E3779B97F4A7C15ull;
  uint64_t next() {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  }
};

inline std::string folderName(long file) {
  char name[32];
  std::snprintf(name, sizeof name, "d%03ld", file / kFilesPerFolder);
  return name;
}

inline std::string fileName(long file) {
  char name[32];
  std::snprintf(name, sizeof name, "f%05ld.txt", file);
  return name;
}

// A product: its files (files/dKKK/fNNNNN.txt, text of minBytes to minBytes + spanBytes - 1
// bytes), its install script (with the clean-up section given) and its installer; and the tar of
// the same files.
struct Product {
  std::string folder, setup, tar;
  long files = 0;
  // The payload as the installer holds it: the compressed block it reads, and the cabinet it
  // inflates that into (each entry's 608-byte header and bytes, and the end header).
  long long compressedBytes = 0, cabinetBytes = 0;
};

constexpr long long kCabinetHeaderBytes = 608;
// The installer program as the packing tool writes it into a setup (stripped of its symbols): what
// a setup holds before its payload (the self-check's few bytes after the payload aside).
long long g_programBytes = 0;

inline long long sizeOnDisk(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

// How a product differs from the plain one: its files marked BackupExisting, their bytes drawn
// from another seed (salt), the full name of another product (empty: its own), and a script that
// removes the installed product before its copy step (ShouldUninstall, as the samples' scripts do;
// otherwise the new installation's log carries the earlier one's records forward).
struct Variant {
  bool backupExisting = false;
  uint64_t salt = 0;
  std::string fullName;
  bool removeEarlier = false;
};

// With fileBytes, every file has that size.
inline bool makeProduct(plat::testing::ScopedTempFolder& temp, const std::string& name, long files,
                        const std::string& cleanup, Product* product, size_t fileBytes = 0,
                        size_t minBytes = 64, size_t spanBytes = 1984,
                        const Variant& variant = Variant()) {
  product->folder = temp.file(name);
  product->setup = temp.file(name + "-setup");
  product->tar = temp.file(name + ".tar");
  product->files = files;
  if (!makeFolder(product->folder) || !makeFolder(product->folder + "/files")) return false;
  static const char* const kWords[] = {"render", "scene",  "light",   "material", "texture",
                                       "camera", "sample", "install", "frame",    "the"};
  Random random;
  random.x ^= variant.salt;
  std::string fileSet;
  std::string text;
  product->cabinetBytes = kCabinetHeaderBytes;  // the end header
  for (long i = 0; i < files; ++i) {
    const std::string folder = folderName(i);
    if (i % kFilesPerFolder == 0 && !makeFolder(product->folder + "/files/" + folder)) return false;
    // Written a megabyte at a time at most: the benchmark's own memory stays small.
    size_t left = fileBytes > 0 ? fileBytes : minBytes + random.next() % spanBytes;
    product->cabinetBytes += kCabinetHeaderBytes + static_cast<long long>(left);
    std::ofstream file(product->folder + "/files/" + folder + "/" + fileName(i), std::ios::binary);
    while (left > 0) {
      text.clear();
      while (text.size() < std::min<size_t>(left, 1 << 20)) {
        text += kWords[random.next() % 10];
        text += random.next() % 9 == 0 ? "\r\n" : " ";
      }
      text.resize(std::min(text.size(), left));
      file << text;
      left -= text.size();
    }
    if (!file.flush()) return false;
    fileSet += "    <FN Dest=\"[INSTALLDIR]\\" + folder + "\"" +
               (variant.backupExisting ? " BackupExisting=\"1\"" : "") + ">files/" + folder + "/" +
               fileName(i) + "</FN>\n";
  }
  std::ofstream(product->folder + "/install.xml")
      << "<QuillGroupInstallation>\n"
         "  <Desc><ProductDesc><Fullname>Bench "
      << (variant.fullName.empty() ? name : variant.fullName)
      << "</Fullname><MajorVersion>1</MajorVersion><MinorVersion>0</MinorVersion>"
         "<MinestVersion>0</MinestVersion><Website>https://bench.example/</Website>"
         "</ProductDesc></Desc>\n"
         "  <Installation>\n"
         "    <Uninstall>\n"
         "      <InstallLogFile>[INSTALLDIR]\\uninstall\\install.log</InstallLogFile>\n"
         "      <InstallBackupFile>[INSTALLDIR]\\uninstall\\backup.bin</InstallBackupFile>\n"
         "      <UninstallXmlFile>[INSTALLDIR]\\uninstall\\install.xml</UninstallXmlFile>\n"
         "      <UninstallCmd>[INSTALLDIR]\\uninstall\\setup.exe</UninstallCmd>\n"
         "    </Uninstall>\n"
         "    <UninstallWildcards>\n"
         "      <Files Dest=\"[INSTALLDIR]\\uninstall\" DeleteDirs=\"1\">install.log</Files>\n"
         "      <Files Dest=\"[INSTALLDIR]\\uninstall\" DeleteDirs=\"1\">backup.bin</Files>\n"
         "    </UninstallWildcards>\n"
      << cleanup
      << "  </Installation>\n"
         "  <FileSet Name=\"Core\" Desc=\"core\">\n"
      << fileSet
      << "    <FN Dest=\"[INSTALLDIR]\\uninstall\" Alias=\"install.xml\">install.xml</FN>\n"
         "  </FileSet>\n"
         "  <InstallerControlVariables>\n"
         "    <InstallError>INSTALL_ERROR</InstallError>\n"
         "    <UninstallError>UNINSTALL_ERROR</UninstallError>\n"
      << (variant.removeEarlier ? "    <ShouldUninstall>SHOULD_UNINSTALL</ShouldUninstall>\n" : "")
      << "  </InstallerControlVariables>\n"
         "  <DefValues>\n"
         "    <Value Name=\"INSTALLDIR\" DataType=\"value\">"
      << kInstallDir
      << "</Value>\n"
         "    <Value Name=\"INSTALL_ERROR\" DataType=\"value\">0</Value>\n"
         "    <Value Name=\"UNINSTALL_ERROR\" DataType=\"value\">0</Value>\n"
         "  </DefValues>\n"
         "  <Dialogs>\n"
         "    <Install Special=\"HasSubDialogs\">\n"
         "      <TaskList><CopyProgress CurrentLabel=\"Copying files\"/>"
         "<RegisterApplication CurrentLabel=\"Registering\"/></TaskList>\n"
         "      <SubDialogs><CopyProgress/><RevertInstallation Condition=\"[INSTALL_ERROR]==1\"/>"
         "<RegisterApplication Condition=\"[INSTALL_ERROR]!=1\"/></SubDialogs>\n"
         "    </Install>\n"
         "    <Finish Special=\"Finish\"/>\n"
         "  </Dialogs>\n"
         "  <UninstallDialogs>\n"
         "    <Removal Special=\"HasSubDialogs\">\n"
         "      <TaskList><CopyProgress CurrentLabel=\"Removing files\"/>"
         "<UnregisterApplication CurrentLabel=\"Unregistering\"/></TaskList>\n"
         "      <SubDialogs><CopyProgress/><UnregisterApplication/></SubDialogs>\n"
         "    </Removal>\n"
         "    <Finish Special=\"Finish\"/>\n"
         "  </UninstallDialogs>\n"
         "</QuillGroupInstallation>\n";
  if (runChild({PACK_TOOL_PATH, "--out=" + product->setup,
                "--installer=" + std::string(INSTALLER_PATH), product->folder + "/install.xml"},
               ChildOutput::kNone)
          .status != 0) {
    return false;
  }
  // The script is packed too.
  product->cabinetBytes += kCabinetHeaderBytes + sizeOnDisk(product->folder + "/install.xml");
  product->compressedBytes = sizeOnDisk(product->setup) - g_programBytes;
  return runChild({"tar", "-cf", product->tar, "-C", product->folder, "files"}, ChildOutput::kNone)
             .status == 0;
}

// A machine root of its own for one run, with its known folders and registry made.
inline std::unique_ptr<plat::testing::ScopedMachineRoot> freshMachine() {
  auto root = std::make_unique<plat::testing::ScopedMachineRoot>();
  plat::ensureMachine();
  plat::HKEY key = nullptr;
  if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, &key) == 0) plat::regCloseKey(key);
  return root;
}

}  // namespace benchproduct
