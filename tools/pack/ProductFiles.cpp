/*
 * Turns an install script into the ordered list of files to pack. The script itself is checked,
 * parsed and listed first; each FN text is then split into an alias, a bare name, a host path and
 * a kind. Two local containers live for one call: a set of alias and path pairs drops plain
 * repeats, and a map from alias to path catches clashes. A failure stops the walk at once and
 * leaves the entries gathered so far in the caller's vector.
 */
#include "ProductFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "engine/TextCut.h"
#include "tutils/PList.h"
#include "tutils/PXML.h"

namespace {

// Capacity of an alias in the installer's file records.
const int kAliasMaxBytes = 258;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The text behind the last separator, looking from the second-last character back (a separator
// in the last position stays in the name), as the installer names files.
std::string fileNameOf(const std::string& text) {
  // Starting at size - 2 keeps a closing separator in the name: "a/b/" gives "b/". For texts of
  // one character or none the index starts below zero, so they come back whole.
  for (int i = static_cast<int>(text.size()) - 2; i >= 0; --i) {
    if (isSeparator(text[static_cast<size_t>(i)])) return text.substr(static_cast<size_t>(i) + 1);
  }
  return text;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // A script directly under the root gives an empty folder, which still works because the caller
  // adds "/" before the relative path.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool isRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// True when both host paths name the same file (however they are spelled).
bool isSameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat first;
  struct stat second;
  // Device and inode together identify a file, so hard links to one file count as the same file
  // too.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

uint32_t entryKindOf(const std::string& name) {
  static const char* const kPictures[] = {"png", "jpg", "jpeg", "exr",  "bmp",
                                          "gif", "tga", "tif",  "tiff", "hdr"};
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return 0;
  std::string extension = name.substr(dot + 1);
  // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
  // above 127 may be as plain char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* picture : kPictures) {
    if (extension == picture) return 1;
  }
  return 0;
}

bool collectProductFiles(const std::string& scriptPath, std::vector<PackEntry>* entries,
                         std::vector<std::string>* notes, std::string* error) {
  PXML script;
  if (!isRegularFile(scriptPath) || script.loadFile(scriptPath.c_str()) != 0) {
    *error = "cannot read the install script " + scriptPath;
    return false;
  }
  entries->push_back({"install.xml", "install.xml", scriptPath, 0});
  // The installer finds a file by its alias alone, taking the last entry of that alias: a second
  // file under an alias already packed would be installed in place of the first one everywhere.
  std::map<std::string, std::string> sourceOfAlias{{"install.xml", scriptPath}};

  const std::string base = folderOf(scriptPath);
  std::set<std::pair<std::string, std::string>> packed;
  for (int set = script.findNext("FileSet", -1); set >= 0; set = script.findNext("FileSet", set)) {
    if (!script.getAttribute(set, "Name")) continue;
    PList<int> children(64);
    script.getChildren(set, children);
    for (int c = 0; c < children.count(); ++c) {
      const int index = children.at(c);
      const PXMLElement& element = script.elementAt(index);
      if (!element.name || std::strcmp(element.name, "FN") != 0 || !element.text ||
          !*element.text) {
        continue;
      }
      const std::string text = element.text;
      PackEntry entry;
      const char* alias = script.getAttribute(index, "Alias");
      if (alias) {
        entry.alias = cutText(alias, kAliasMaxBytes);
      } else {
        std::string joined;
        for (char ch : text) {
          if (!isSeparator(ch)) joined.push_back(ch);
        }
        // The limit applies after the separators are gone, so they use up none of the 258 bytes.
        entry.alias = cutText(joined, kAliasMaxBytes);
      }
      entry.name = fileNameOf(text);
      std::string relative = text;
      std::replace(relative.begin(), relative.end(), '\\', '/');
      // Reading the first character relies on the check above that skips empty texts.
      entry.source = relative[0] == '/' ? relative : base + "/" + relative;
      entry.kind = entryKindOf(entry.name);
      // This stands before the file check, so a repeated optional file that is missing is noted
      // only once.
      if (!packed.insert({entry.alias, entry.source}).second) continue;
      if (!isRegularFile(entry.source)) {
        if (script.getAttribute(index, "OkIfMissing")) {
          notes->push_back("left out (OkIfMissing): " + entry.source);
          continue;
        }
        *error = "missing file " + entry.source + " (alias " + entry.alias + ")";
        return false;
      }
      // emplace keeps the first path when the alias is taken: "a/bc.txt" and "ab/c.txt" both
      // become "abc.txt", and the second is refused.
      const auto known = sourceOfAlias.emplace(entry.alias, entry.source);
      if (!known.second) {
        // "tex/a.png" and "tex//a.png" differ as paths, so both pass the set, but they share the
        // alias "texa.png" and one inode; the second is skipped without an error.
        if (isSameFile(known.first->second, entry.source)) continue;
        *error = "files " + known.first->second + " and " + entry.source +
                 " would share the alias " + entry.alias +
                 " and only the last could be installed; give one of them an Alias";
        return false;
      }
      entries->push_back(std::move(entry));
    }
  }
  return true;
}
