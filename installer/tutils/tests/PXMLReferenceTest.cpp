// The reader against Python's xml.etree on real XML files that Debian packages install.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "MachineFixture.h"
#include "ToolRun.h"
#include "plat/testing/ScopedTempFolder.h"
#include "tutils/PXML.h"

namespace fs = std::filesystem;

namespace {

// Folders where Debian packages put XML files (those of cmake-data are always there).
const char* kSearchRoots[] = {
    "/usr/share/cmake-3.25/Templates",
    "/usr/share/xml",
    "/usr/share/mime/packages",
    "/usr/share/dbus-1",
    "/usr/share/X11/xkb/rules",
    "/usr/share/metainfo",
    "/usr/share/polkit-1",
    "/usr/share/glib-2.0/schemas",
    "/usr/share/doc",
};
const int kFilesPerRoot = 6;
const uintmax_t kLargestFile = 3 * 1024 * 1024;

// Element count and the leaf texts (trimmed of blanks, tabs, CR and LF) as hex, one line each.
const char* kEtreeScript = R"(import sys, xml.etree.ElementTree as ET
for f in sys.argv[1:]:
    try:
        root = ET.parse(f).getroot()
    except Exception:
        print("FILE %s ERROR" % f)
        continue
    els = list(root.iter())
    print("FILE %s" % f)
    print("COUNT %d" % len(els))
    for e in els:
        if len(e) == 0:
            print("T " + (e.text or "").strip(" \t\r\n").encode("utf-8").hex())
)";

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Files the reader is meant for: no document type declaration and none of the features it leaves
// out on purpose (CDATA sections, character references), UTF-8.
bool suitable(const std::string& text) {
  if (text.find('\0') != std::string::npos) return false;  // UTF-16 or UTF-32
  if (text.find("<!DOCTYPE") != std::string::npos) return false;
  if (text.find("<![CDATA[") != std::string::npos) return false;
  if (text.find("&#") != std::string::npos) return false;
  size_t decl = text.find("encoding=");
  if (decl != std::string::npos && decl < 100) {
    std::string enc = text.substr(decl + 10, 5);
    std::transform(enc.begin(), enc.end(), enc.begin(), ::tolower);
    if (enc != "utf-8") return false;
  }
  return true;
}

std::vector<std::string> pickFiles() {
  std::vector<std::string> picked;
  for (const char* rootPath : kSearchRoots) {
    std::error_code ec;
    if (!fs::is_directory(rootPath, ec)) continue;
    std::vector<std::string> found;
    for (fs::recursive_directory_iterator
             it(rootPath, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec) || it->path().extension() != ".xml") continue;
      if (it->file_size(ec) > kLargestFile || ec) continue;
      found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());
    int taken = 0;
    for (const std::string& f : found) {
      if (taken == kFilesPerRoot) break;
      if (!suitable(slurp(f))) continue;
      picked.push_back(f);
      ++taken;
    }
  }
  return picked;
}

std::string hex(const char* text) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    out += digits[*p >> 4];
    out += digits[*p & 15];
  }
  return out;
}

std::string describe(const std::string& hostPath) {
  PXML x;
  EXPECT_EQ(x.loadFile(tutils_test::windowsPathOf(hostPath).c_str()), 0) << hostPath;
  std::string out = "FILE " + hostPath + "\nCOUNT " + std::to_string(x.elementCount()) + "\n";
  std::vector<bool> hasChildren(static_cast<size_t>(x.elementCount()), false);
  for (int i = 0; i < x.elementCount(); ++i) {
    int parent = x.elementAt(i).parent;
    if (parent >= 0) hasChildren[static_cast<size_t>(parent)] = true;
  }
  for (int i = 0; i < x.elementCount(); ++i) {
    if (hasChildren[static_cast<size_t>(i)]) continue;
    const char* t = x.elementAt(i).text;
    out += "T " + hex(t ? t : "") + "\n";
  }
  return out;
}

class TutilsXmlReference : public tutils_test::MachineTest {};

TEST_F(TutilsXmlReference, CountsAndLeafTextsEqualPythonsOnDebianFiles) {
  if (!tutils_test::haveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  std::vector<std::string> files = pickFiles();
  ASSERT_FALSE(files.empty()) << "no XML file of a Debian package found";

  plat::testing::ScopedTempFolder tmp("tutils-xml");
  std::string script = tutils_test::writeFile(tmp.file("etree.py"), kEtreeScript);
  std::string command = "python3 '" + script + "'";
  for (const std::string& f : files) command += " '" + f + "'";
  int status = -1;
  std::string reference = tutils_test::runTool(command, &status);
  ASSERT_EQ(status, 0) << reference;

  // Split Python's output per file.
  std::map<std::string, std::string> expected;
  std::istringstream lines(reference);
  std::string line, current;
  while (std::getline(lines, line)) {
    if (line.rfind("FILE ", 0) == 0) {
      current = line.substr(5);
      bool failed = current.size() > 6 && current.compare(current.size() - 6, 6, " ERROR") == 0;
      if (failed) {
        current.clear();  // not well-formed: Python has nothing to compare with
        continue;
      }
      expected[current] = line + "\n";
    } else if (!current.empty()) {
      expected[current] += line + "\n";
    }
  }

  int compared = 0;
  for (const std::string& f : files) {
    auto it = expected.find(f);
    if (it == expected.end()) continue;
    EXPECT_EQ(describe(f), it->second) << f;
    ++compared;
  }
  EXPECT_GE(compared, 1);
  std::cout << "compared " << compared << " files with xml.etree\n";
}

}  // namespace
