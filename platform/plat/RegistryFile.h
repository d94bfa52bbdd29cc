// The ".reg" text format: "Windows Registry Editor Version 5.00", then one block per key (its path
// in brackets, then its values), CR LF line ends. Registry files on disk and import/export use it.
#pragma once

#include "plat/RegistryPath.h"
#include "plat/RegistryTree.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// One value line of a .reg text: a value to set, or ("name"=-) one to delete.
struct RegFileValue {
  std::string name;  // "" for the default value (@)
  bool remove = false;
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

// One key block: [path] creates the key and sets its values; [-path] deletes the key and
// everything below it.
struct RegFileKey {
  RegistryRoot root = RegistryRoot::LocalMachine;
  std::vector<std::string> path;
  bool remove = false;
  std::vector<RegFileValue> values;
};

// The first line of every .reg text this system writes.
extern const char kRegFileHeader[];
// The first line of the older form, whose text is in the Windows-1252 code page (string data in
// hex form too); it is read, never written.
extern const char kRegFileHeaderVersion4[];

// Parses .reg text given as UTF-8 (with or without a byte-order mark) or as UTF-16LE with its
// byte-order mark, with CR LF or LF line ends; a "REGEDIT4" text given as bytes is read in the
// Windows-1252 code page. 0, or ERROR_BAD_FORMAT with the number of the first bad line (1-based)
// in *errorLine; a line that is not UTF-8 (where UTF-8 is expected) is a bad line.
unsigned parseRegFile(std::string_view bytes, std::vector<RegFileKey>& keys,
                      size_t* errorLine = nullptr);

// Applies one parsed block to the tree of its root; the data of its values move into the tree.
void applyRegFileKey(RegistryKey& rootKey, RegFileKey& block);

// Reads .reg text of one root into its tree, as parseRegFile reads it; a block of another root is a
// bad line. On failure the tree holds what was read before the bad line.
unsigned loadRegFile(std::string_view bytes, RegistryRoot root, RegistryKey& tree,
                     size_t* errorLine = nullptr);

// Appends the blocks of a key and of every key below it, depth first in enumeration order, each
// followed by an empty line. `path` is the key's full path ("HKEY_LOCAL_MACHINE\...").
void appendRegFileKeys(std::string& out, const std::string& path, const RegistryKey& key);

// UTF-16LE with byte-order mark for UTF-8 text (the form Windows writes exports in).
std::string regFileUtf16(std::string_view utf8);

}  // namespace plat
