// Fuzzer of the .reg text reader and writer: any bytes are read or refused (refused: no blocks and
// the number of a line of the text); a text of one root loads into a tree that is the same as the
// parsed blocks applied one by one; and that tree, written as the registry writes its files and
// read again, also in its UTF-16 form, gives the same keys and values.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "plat/Errors.h"
#include "plat/RegistryFile.h"
#include "plat/RegistryPath.h"
#include "plat/RegistryText.h"
#include "plat/RegistryTree.h"

namespace {

// Larger texts only take longer; the reader is linear in the text.
constexpr size_t kMaxInput = 64 * 1024;

void check(bool ok) {
  if (!ok) std::abort();
}

// Two names the same in UTF-16, with their case: the registry's callers see names in UTF-16, and
// the UTF-16 form of an export joins the three-byte forms of a surrogate pair into one character.
bool sameName(const std::string& a, const std::string& b) {
  return plat::utf16FromUtf8(a) == plat::utf16FromUtf8(b);
}

// Same names, same values (name, type, bytes), same subkeys in the same order. The order of
// values is not compared: the writer puts the default value first.
bool sameTree(const plat::RegistryKey& a, const plat::RegistryKey& b) {
  if (!sameName(a.name(), b.name()) || a.values().size() != b.values().size() ||
      a.subkeys().size() != b.subkeys().size())
    return false;
  for (const plat::RegistryValue& v : a.values()) {
    const plat::RegistryValue* w = b.findValue(v.name);
    if (!w || !sameName(w->name, v.name) || w->type != v.type || w->data != v.data) return false;
  }
  for (size_t i = 0; i < a.subkeys().size(); ++i) {
    if (!sameTree(*a.subkeys()[i], *b.subkeys()[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  std::vector<plat::RegFileKey> keys;
  size_t line = 0;
  const unsigned parsed = plat::parseRegFile(bytes, keys, &line);
  if (parsed != plat::ERROR_SUCCESS) {
    check(parsed == plat::ERROR_BAD_FORMAT && keys.empty());
    check(line <= size + 1);
    return 0;
  }
  check(line == 0);
  if (keys.empty()) return 0;

  // The text as one root's file: it loads when every block is of that root.
  const plat::RegistryRoot root = keys.front().root;
  const bool oneRoot = std::all_of(keys.begin(), keys.end(),
                                   [root](const plat::RegFileKey& k) { return k.root == root; });
  const std::string rootName = plat::registryRootName(root);
  plat::RegistryKey loaded(rootName);
  const unsigned load = plat::loadRegFile(bytes, root, loaded, &line);
  check((load == plat::ERROR_SUCCESS) == oneRoot);
  if (!oneRoot) return 0;

  plat::RegistryKey applied(rootName);
  for (plat::RegFileKey& block : keys) plat::applyRegFileKey(applied, block);
  check(sameTree(loaded, applied));

  // Written as the registry writes a root's file, and read again.
  std::string text = plat::kRegFileHeader;
  text += "\r\n\r\n";
  plat::appendRegFileKeys(text, rootName, loaded);
  plat::RegistryKey again(rootName);
  check(plat::loadRegFile(text, root, again, &line) == plat::ERROR_SUCCESS);
  check(sameTree(loaded, again));
  // And in the UTF-16 form of an export.
  plat::RegistryKey wide(rootName);
  check(plat::loadRegFile(plat::regFileUtf16(text), root, wide, &line) == plat::ERROR_SUCCESS);
  check(sameTree(loaded, wide));
  return 0;
}
