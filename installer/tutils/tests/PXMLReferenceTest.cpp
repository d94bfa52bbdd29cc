// The reader against Python's xml.etree on the XML files of the repository: only files the tests
// own, never whatever the machine's packages installed.
#include <gtest/gtest.h>

#include <filesystem>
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

// XML files of the repository (paths from its top folder): the reader's own fixture of the features
// it reads, and the install scripts and saved answers that the system ships and tests.
const char* kRepositoryFiles[] = {
    "installer/tutils/tests/fixtures/xml/features.xml",
    "installer/tutils/tests/fixtures/defvalues.xml",
    "samples/product/install.xml",
    "samples/console/install.xml",
    "installer/main/tests/fixtures/install.xml",
};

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

// The repository's top folder, three levels above this file's folder.
std::string repositoryRoot() {
  fs::path here(__FILE__);
  return here.parent_path().parent_path().parent_path().parent_path().string();
}

std::vector<std::string> pickFiles() {
  std::vector<std::string> picked;
  for (const char* name : kRepositoryFiles) picked.push_back(repositoryRoot() + "/" + name);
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

class TUtilsXmlReference : public tutils_test::MachineTest {};

TEST_F(TUtilsXmlReference, CountsAndLeafTextsEqualPythonsOnRepositoryFiles) {
  if (!tutils_test::haveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  std::vector<std::string> files = pickFiles();
  for (const std::string& f : files) ASSERT_TRUE(fs::is_regular_file(f)) << f;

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
  EXPECT_EQ(compared, static_cast<int>(files.size()));
  std::cout << "compared " << compared << " files with xml.etree\n";
}

}  // namespace
