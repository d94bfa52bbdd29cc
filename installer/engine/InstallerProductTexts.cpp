// Texts of the install script that the engine hands out: the product description, the uninstall
// paths and the installed path of a file-set entry.
#include <cstring>
#include <string>

#include "engine/Installer.h"
#include "engine/TextCut.h"
#include "tutils/PathClean.h"

namespace {

// Reads texts of the parsed script and copies them, cut to size, into buffers of the caller. The
// product getters go through productText, which copies the text as it stands, and the uninstall
// getters through uninstallPath, which expands variables; both look their element up with
// scriptText. getTitle falls back on getFullName and getVersionText, and getFileSetDest joins an
// entry's expanded Dest with its file name.
const char kProductDescPath[] = "QuillGroupInstallation/Desc/ProductDesc/";
const char kUninstallPath[] = "QuillGroupInstallation/Installation/Uninstall/";
// The getters compose titles from texts read into buffers of this size.
constexpr int kTitlePartSize = 200;

}  // namespace

// Null stands both for a missing element and for one without text. The pointer is the script
// element's own text and not a copy.
const char* Installer::scriptText(const char* path) {
  int index = script.findPath(path, -1, nullptr);
  if (index < 0) return nullptr;
  // An element without text has none; an empty element has the empty text.
  return script.elementAt(index).text;
}

int Installer::productText(const char* element, char* dest, int size) {
  if (!dest) return -1;
  if (size > 0) dest[0] = '\0';
  const char* text = scriptText((std::string(kProductDescPath) + element).c_str());
  // With no room in dest the result still tells whether the text exists: 0 if it does, -1 if not,
  // and nothing is written.
  if (!text || size < 1) return text ? 0 : -1;
  // These texts keep one byte less than the buffer could hold: at most size - 2.
  std::memset(dest, 0, static_cast<size_t>(size));
  // For a size of 200 the limit passed is 199, which leaves at most 198 bytes of text. A size of 1
  // passes 1 and not 0, so there is still room for the terminator.
  copyCut(dest, text, size > 1 ? size - 1 : 1);
  return 0;
}

int Installer::getFullName(char* dest, int size) { return productText("Fullname", dest, size); }
int Installer::getMajorVersion(char* dest, int size) {
  return productText("MajorVersion", dest, size);
}
int Installer::getWebsite(char* dest, int size) { return productText("Website", dest, size); }
int Installer::getSupportEmail(char* dest, int size) {
  return productText("Supportemail", dest, size);
}
int Installer::getInstallHelpUrl(char* dest, int size) {
  return productText("InstallHelpURL", dest, size);
}

int Installer::getVersionText(char* dest, int size) {
  if (!dest) return -1;
  // The parts are appended to what dest holds, so it has to start out empty.
  if (size > 0) std::memset(dest, 0, static_cast<size_t>(size));
  const char* parts[] = {"MajorVersion", ".", "MinorVersion", ".", "MinestVersion"};
  for (const char* part : parts) {
    const char* text =
        part[0] == '.' ? "." : scriptText((std::string(kProductDescPath) + part).c_str());
    // A missing part leaves the text begun so far in dest: with major version 3 and no minor
    // version that is "3.", so callers have to check the result.
    if (!text) return -1;
    appendCut(dest, text, size);
  }
  return 0;
}

int Installer::getTitle(char* dest, int size) {
  if (!dest) return -1;
  // A Title element wins even when it is empty; only one that is missing or has no text leads to
  // the composed title, such as "Name - ver. 3.1.4".
  if (const char* title = scriptText((std::string(kProductDescPath) + "Title").c_str())) {
    copyCut(dest, title, size);
    return 0;
  }
  char name[kTitlePartSize];
  if (getFullName(name, sizeof name) != 0) {
    copyCut(dest, "Unknown title", size);
    return -1;
  }
  copyCut(dest, name, size);
  char version[kTitlePartSize];
  // A missing version part is no failure here: the incomplete version text is dropped and the
  // plain name stays as the title.
  if (getVersionText(version, sizeof version) != 0) return 0;
  appendCut(dest, " - ver. ", size);
  appendCut(dest, version, size);
  return 0;
}

// Returns -1 when the script has no such text; otherwise 0 if expandVariables gives a nonzero
// result and 1 if it gives zero.
int Installer::uninstallPath(const char* element, char* dest, int size) {
  if (!dest) return -1;
  if (size > 0) dest[0] = '\0';
  const char* text = scriptText((std::string(kUninstallPath) + element).c_str());
  if (!text) return -1;
  return expandVariables(text, dest, size, false) != 0 ? 0 : 1;
}

int Installer::getInstallLogFile(char* dest, int size) {
  return uninstallPath("InstallLogFile", dest, size);
}
int Installer::getInstallBackupFile(char* dest, int size) {
  return uninstallPath("InstallBackupFile", dest, size);
}
int Installer::getUninstallCmd(char* dest, int size) {
  return uninstallPath("UninstallCmd", dest, size);
}
int Installer::getUninstallXmlFile(char* dest, int size) {
  return uninstallPath("UninstallXmlFile", dest, size);
}

int Installer::getFileSetDest(const char* alias, char* dest, int size) {
  if (!alias || !dest || size <= 0) return -1;
  // The first child of a FileSet, in document order, whose own Alias attribute names the entry.
  int entry = -1;
  // Testing entry in both loops ends the search at the first match, so a later entry with the same
  // alias is not considered. The comparison is case-sensitive.
  for (int set = script.findNext("FileSet", -1); set >= 0 && entry < 0;
       set = script.findNext("FileSet", set)) {
    PList<int> children;
    script.getChildren(set, children);
    for (int i = 0; i < children.count() && entry < 0; ++i) {
      const char* value = script.getAttribute(children.at(i), "Alias");
      if (value && std::strcmp(value, alias) == 0) entry = children.at(i);
    }
  }
  if (entry < 0) return -1;
  const char* destTemplate = script.getAttribute(entry, "Dest");
  const char* source = script.elementAt(entry).text;
  if (!destTemplate || !source || !*source) return -1;

  char path[PathText::kSize];
  expandVariables(destTemplate, path, sizeof path, false);
  const char* lastSlash = std::strrchr(source, '/');
  const char* lastBackslash = std::strrchr(source, '\\');
  // The separator further right wins, so mixed paths work: in "a/b\c.txt" the backslash at 3 beats
  // the slash at 1. The pointer stays on the separator itself.
  const char* fileName = lastSlash > lastBackslash ? lastSlash : lastBackslash;
  appendCut(path, "/", sizeof path);
  appendCut(path, fileName ? fileName : source, sizeof path);
  // This waits until the path is whole, because Dest, the added slash and the file name can each
  // bring their own kind of separator.
  TUtils::unifySeparators(path, 0);
  copyCut(dest, path, size);
  return -1;
}
