/*
 * Builds the files an entry test needs inside the machine root, runs the program entry on them and
 * reads back what it left. Paths are given in Windows form; the streams here need the host path
 * from the root, while the plat calls take the Windows path as it is. A test usually installs the
 * product, runs with arguments, then looks at the files or the debug log.
 */
#include "engine/testing/EntryFixture.h"

#include <fstream>
#include <sstream>

#include "engine/ProgramEntry.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"

namespace {

const char kScript[] = R"(<QuillGroupInstallation>
  <ProductDesc>
    <Fullname>Tarn Demo</Fullname>
    <MajorVersion>1</MajorVersion><MinorVersion>2</MinorVersion><MinestVersion>3</MinestVersion>
  </ProductDesc>
  <DefValues>
    <Value Name="INSTALLDIR" DataType="value">C:\Product</Value>
  </DefValues>
  <Dialogs><Welcome/></Dialogs>
  <UninstallDialogs><Goodbye/></UninstallDialogs>
</QuillGroupInstallation>
)";

}  // namespace

void EntryFixture::writeFile(const std::string& windowsPath, const std::string& bytes) {
  const std::string host = root.hostPath(windowsPath);
  std::string folder = windowsPath.substr(0, windowsPath.find_last_of('\\'));
  std::vector<std::string> missing;
  while (!folder.empty() && !plat::exists(folder)) {
    missing.push_back(folder);
    folder = folder.substr(0, folder.find_last_of('\\'));
  }
  // The folders were gathered from the innermost outwards, so they are created in reverse, parent
  // before child: for C:\A\B\f.txt with neither folder present, C:\A comes first and then C:\A\B.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) plat::createDirectory(*it);
  // Binary mode keeps the CR LF pairs of the action log as written.
  std::ofstream out(host, std::ios::binary);
  out << bytes;
}

std::string EntryFixture::readFile(const std::string& windowsPath) const {
  std::ifstream in(root.hostPath(windowsPath), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string EntryFixture::installProduct() {
  writeFile("C:\\Product\\install.xml", kScript);
  // The number after NUMVARS must match the VAR lines that follow, here one.
  writeFile("C:\\Product\\install.log",
            "C:\\Product\\install.xml\r\nC:\\Product\\backup.bak\r\nNUMVARS\t1\r\n"
            "VAR\tINSTALLDIR\tC:\\Product\r\nFILE\tC:\\Product\\a.txt\r\n");
  return "C:\\Product\\install.xml";
}

int EntryFixture::run(const std::vector<std::string>& args) {
  std::vector<std::string> all{"installer"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `all`, which must not change or grow from here until
  // wmain returns.
  for (std::string& a : all) argv.push_back(&a[0]);
  // The closing null follows the argv convention and isn't counted in the argument count.
  argv.push_back(nullptr);
  return wmain(static_cast<int>(all.size()), argv.data(), services);
}

std::vector<std::string> EntryFixture::names(const std::string& folder,
                                             const char* wildcard) const {
  std::vector<plat::DirEntry> entries;
  plat::listDirectory(folder, wildcard, entries);
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

std::string EntryFixture::debugLog() const {
  const std::string temp = plat::tempFolder();
  std::vector<std::string> logs = names(temp, "installer_debug*.log");
  // Several matching logs also give an empty text, so a test that expects one log fails when a run
  // leaves two.
  return logs.size() == 1 ? readFile(temp + "\\" + logs[0]) : std::string();
}
