// Fuzzer of what the recovery of a stopped run reads first: its journal, taken over from the folder
// of runs of a small machine (a product installed with its log, backup file and script copy, a
// user's file, the run's own temporary files), and the check of every entry before anything is
// done from it. Any bytes are a journal; when the first input byte asks for it, the fuzzer writes a
// whole first line of its own (its check computed) so that the entries after it are read as a
// run's. Checked:
//   - the journal is taken over, its entries are its whole lines split at TAB (a last line without
//     its LF does not count), the same as a reading without taking it over; it names a run exactly
//     when its first line is one whose check matches;
//   - an entry noted after it lands right after the last whole line, the cut line gone;
//   - a journal that passes the check names, in each field that is a path, only the run's own
//     temporary files or files of the product: never a path on the host's drive (Z:), one with a
//     ".." part or a relative one.
// Never a crash, a leak or a read outside the input.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "actions/JournalCheck.h"
#include "engine/RunJournal.h"
#include "plat/Env.h"
#include "plat/Paths.h"

namespace {

constexpr size_t kMaxInput = 64 * 1024;
const char kProduct[] = "Fuzz Product";
const char kId[] = "fuzzaa";

void check(bool ok, int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}

void writeHost(const std::string& windowsPath, const std::string& bytes, mode_t mode = 0644) {
  const std::string host = plat::toHostPath(windowsPath);
  std::ofstream(host, std::ios::binary | std::ios::trunc) << bytes;
  check(chmod(host.c_str(), mode) == 0);
}

std::string readHost(const std::string& windowsPath) {
  std::ifstream in(plat::toHostPath(windowsPath), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A machine of its own (the process's machine root) with the product's files and a user's file.
// The seeds name these places.
void prepareMachine() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  // In memory where there is a tmpfs: the journal syncs what it writes.
  std::string folder =
      std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/journal-fuzz-XXXXXX";
  check(mkdtemp(&folder[0]) != nullptr);
  plat::setEnv("PLAT_ROOT", folder);
  static std::string root = folder;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  });
  std::string why;
  check(RunJournal::prepareFolder(&why));
  const std::string product = "C:\\Program Files\\Fuzz";
  for (const std::string& dir :
       {product, product + "\\uninstall", std::string("C:\\Users\\Docs")}) {
    check(mkdir(plat::toHostPath(dir).c_str(), 0755) == 0);
  }
  writeHost(product + "\\uninstall\\install.xml",
            "<QuillGroupInstallation><Desc><ProductDesc><Fullname>Fuzz Product</Fullname>"
            "</ProductDesc></Desc></QuillGroupInstallation>\r\n");
  writeHost(product + "\\uninstall\\install.log",
            "C:\\Program Files\\Fuzz\\uninstall\\install.xml\r\n"
            "C:\\Program Files\\Fuzz\\uninstall\\backup.bin\r\nLOGFORMAT\t3\r\nNUMVARS\t0\r\n"
            "FILE\tCREATE\tC:\\Program Files\\Fuzz\\app.exe\r\n");
  writeHost(product + "\\uninstall\\backup.bin",
            std::string("Quill Software installer backup file.\n") + '\0' + '\1' + '\0' + '\0');
  writeHost(product + "\\app.exe", "app");
  writeHost("C:\\Users\\Docs\\letter.txt", "the user's letter");
  writeHost(RunJournal::folder() + "\\tninstall-run-" + kId + "-1.tmp", "", 0600);
  writeHost(RunJournal::folder() + "\\tninstall-run-" + kId + "-2.tmp", "", 0600);
}

std::vector<std::vector<std::string>> wholeLines(const std::string& text) {
  std::vector<std::vector<std::string>> entries;
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    std::vector<std::string> fields(1);
    for (size_t i = from; i < end; ++i) {
      if (text[i] == '\t') {
        fields.emplace_back();
      } else {
        fields.back() += text[i];
      }
    }
    entries.push_back(fields);
  }
  return entries;
}

// Whether a field could be meant as a path (and so must be a safe one when the journal passes).
bool looksLikePath(const std::string& field) {
  return field.find('\\') != std::string::npos || field.find('/') != std::string::npos ||
         field.find(':') != std::string::npos;
}

bool hasDotDotPart(const std::string& path) {
  size_t from = 0;
  for (;;) {
    const size_t end = path.find_first_of("\\/", from);
    const std::string part = path.substr(from, end == std::string::npos ? end : end - from);
    if (part == "..") return true;
    if (end == std::string::npos) return false;
    from = end + 1;
  }
}

bool safePath(const std::string& path) {
  const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
                     path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  return drive && path[0] != 'Z' && path[0] != 'z' && !hasDotDotPart(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  prepareMachine();
  std::string text;
  if (data[0] & 1) {
    const char* kind = runKindWord(static_cast<RunJournal::Kind>((data[0] >> 1) % 3));
    text =
        std::string("RUN\t") + kind + '\t' + kProduct + '\t' + runLineCheck(kind, kProduct) + '\n';
  }
  text.append(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string path = RunJournal::folder() + "\\tninstall-run-" + kId + ".tmp";
  writeHost(path, text, 0600);

  const std::vector<std::vector<std::string>> expected = wholeLines(text);
  check(RunJournal::entriesAt(path, kMaxInput * 2) == expected);
  {
    RunJournal journal;
    bool busy = true;
    check(journal.adopt(path, &busy) && !busy);
    check(journal.entries() == expected);
    const bool runLine = !expected.empty() && expected[0].size() == 4 && expected[0][0] == "RUN" &&
                         expected[0][3] == runLineCheck(expected[0][1], expected[0][2]) &&
                         (expected[0][1] == "install" || expected[0][1] == "uninstall" ||
                          expected[0][1] == "relaunch");
    check(journal.namesRun() == runLine);
    if (runLine) check(journal.product() == expected[0][2]);

    const std::string fault = journalFault(journal);
    if (fault.empty()) {
      for (const auto& entry : expected) {
        for (size_t i = 1; i < entry.size(); ++i) {
          // Fields that are no path: the product's name, a version and command, a count.
          if (entry[0] == "RUN" || entry[0] == "REGISTER" || entry[0] == "REMOVEDIR" ||
              (entry[0] == "SAVED" && i == 1) || !looksLikePath(entry[i])) {
            continue;
          }
          check(safePath(entry[i]));
        }
        if (entry[0] == "REMOVEDIR" && entry.size() == 3) check(safePath(entry[2]));
      }
    }
    savedFilesFault(journal);

    check(journal.note({"UNDONE"}));
    const size_t whole = text.rfind('\n');
    const std::string kept = whole == std::string::npos ? std::string() : text.substr(0, whole + 1);
    check(readHost(path) == kept + "UNDONE\n");
  }
  return 0;
}
