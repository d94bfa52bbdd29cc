// The script's CreateFile action: one payload file written into an existing folder.
#include <cstdio>
#include <vector>

#include "actions/ExpandedContent.h"
#include "actions/wini/Wini.h"
#include "engine/InstallerError.h"
#include "tutils/FileReplacement.h"
#include "tutils/FileSystem.h"
#include "tutils/PathClean.h"
#include "engine/TextCut.h"
#include "tutils/PathText.h"

namespace {

constexpr int kPathBuffer = TUtils::kPathBufferSize;

// Removes the extension of the last path component in place: from its last "." that does not follow
// a ".", "/" or "\". True when one was removed.
bool stripPathExtension(char* path) {
  char* dot = nullptr;
  for (char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/') {
      dot = nullptr;
    } else if (*p == '.' && p > path && p[-1] != '.' && p[-1] != '/' && p[-1] != '\\') {
      dot = p;
    }
  }
  if (!dot) return false;
  *dot = '\0';
  return true;
}

}  // namespace

std::string Wini::createFileFromAlias(const char* alias, const char* folder, bool expand,
                                      bool strip, int) {
  if (!alias || !*alias || !folder || !*folder) {
    throw InstallerError("ERROR: Alias and/or destingation are not specified!");
  }
  const int entry = findPayloadEntry(alias);
  if (entry < 0)
    throw InstallerError("WARNING: Alias \"%s\" is not included in the installation", alias);
  int length = 0;
  TUtils::RefBuffer<unsigned char> data = readPayloadFile(alias, &length);
  if (!data.data || length < 1) {
    throw InstallerError("ERROR: Could not decompress the specified alias (%s)!", alias);
  }
  if (!TUtils::isDirectory(folder)) {
    throw InstallerError("ERROR: Destination directory does NOT exist (%s)!", folder);
  }

  std::vector<char> path(kPathBuffer, '\0');
  copyCut(path.data(), folder, static_cast<int>(path.size()));
  const std::string name(payloadEntries.at(entry).name());
  TUtils::appendPathComponent(path.data(), name.c_str(), static_cast<int>(path.size()));
  if (strip) stripPathExtension(path.data());

  std::string content;
  if (expand) {
    content = expandedContent(*this, reinterpret_cast<const char*>(data.data));
  } else {
    content.assign(reinterpret_cast<const char*>(data.data), static_cast<size_t>(length));
  }
  // A file already there is replaced in one step once the new one is whole: a write that fails
  // half way leaves it as it was.
  TUtils::FileReplacement out;
  if (!out.open(path.data(), "wb")) {
    throw InstallerError("ERROR: Could not create file (%s)!", path.data());
  }
  if (std::fwrite(content.data(), 1, content.size(), out.stream()) != content.size() ||
      out.commit() != TUtils::FileReplacement::kCommitted) {
    throw InstallerError("ERROR: Could not create file (%s)!", path.data());
  }
  return std::string(path.data());
}
