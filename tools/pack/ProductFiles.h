// The files a product's payload carries: the install script, then every FN entry of its named
// FileSet elements in document order, each under the alias the installer derives for it (the Alias
// attribute, or the FN text without its "/" and "\" characters, at most 258 bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PackEntry {
  std::string alias;   // the key the script names the file by
  std::string name;    // the file's own name, without folders
  std::string source;  // host path of the file to pack
  uint32_t kind = 0;   // 1 for pictures, 0 otherwise
};

// The entries of the script at scriptPath (a host path). FN texts are paths relative to the
// script's folder, with "/" or "\" between folders. An entry whose alias and source repeat an
// earlier one is packed once (also when the source is the same file spelled otherwise); an FN
// marked OkIfMissing whose file is missing is left out (and named in *notes). False with *error
// when the script cannot be read, a file is missing, or two different files would share an alias
// (the script's own alias "install.xml" included).
bool collectProductFiles(const std::string& scriptPath, std::vector<PackEntry>* entries,
                         std::vector<std::string>* notes, std::string* error);

// 1 for the picture extensions (PNG, JPEG, OpenEXR and the like, any letter case), else 0.
uint32_t entryKindOf(const std::string& name);
