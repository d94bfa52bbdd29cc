/*
 * Turns .reg text into registry changes and registry keys back into .reg text. Import parses the
 * whole text into blocks, then applies them in one write transaction; export walks from a root to
 * the named key in a read transaction and appends its blocks. The file variants wrap the text
 * variants with byte reading and writing.
 */
#include "plat/RegistryIo.h"

#include "plat/Errors.h"
#include "plat/File.h"
#include "plat/FileHandle.h"
#include "plat/Paths.h"
#include "plat/RegistryFile.h"
#include "plat/RegistryStore.h"

#include <cstdio>
#include <vector>

namespace plat {

unsigned importRegistryText(std::string_view bytes, size_t* errorLine) {
  std::vector<RegFileKey> blocks;
  unsigned r = parseRegFile(bytes, blocks, errorLine);
  if (r != ERROR_SUCCESS) return r;
  return withRegistry(machineRoot(), true, [&](RegistryTransaction& tx) {
    // Every root the text names is read before anything changes, so that an unreadable root
    // leaves the others as they were.
    RegistryKey* hives[kRegistryRootCount] = {};
    for (const auto& b : blocks) {
      RegistryKey*& hive = hives[int(b.root)];
      if (hive) continue;
      unsigned e = tx.hive(b.root, hive);
      if (e != ERROR_SUCCESS) return e;
    }
    // The blocks are not const because applying one moves its value data into the tree.
    for (auto& b : blocks) {
      applyRegFileKey(*hives[int(b.root)], b);
      // Only marked roots are saved, once the callback returns success.
      tx.changed(b.root);
    }
    return ERROR_SUCCESS;
  });
}

unsigned importRegistryFile(std::string_view windowsPath, size_t* errorLine) {
  if (errorLine) *errorLine = 0;
  FileHandle f(openFile(windowsPath, "rb"));
  if (!f) return lastError();
  std::string bytes;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) bytes.append(buf, n);
  // fread returns 0 at the end of the file and on an error alike; without this check a cut-off
  // text could be imported as if complete.
  if (std::ferror(f.get()) != 0) return ERROR_GEN_FAILURE;
  return importRegistryText(bytes, errorLine);
}

unsigned exportRegistryText(std::string_view keyPath, std::string& out, RegFileEncoding encoding) {
  RegistryRoot root;
  std::vector<std::string> names;
  if (!parseRegistryKeyPath(keyPath, root, names)) return ERROR_BAD_PATHNAME;
  std::string text = kRegFileHeader;
  text += "\r\n\r\n";
  unsigned r = withRegistry(machineRoot(), false, [&](RegistryTransaction& tx) {
    RegistryKey* hive = nullptr;
    unsigned e = tx.hive(root, hive);
    if (e != ERROR_SUCCESS) return e;
    RegistryKey* k = hive;
    std::string path = registryRootName(root);
    for (const auto& n : names) {
      k = k->findSubkey(n);
      if (!k) return ERROR_FILE_NOT_FOUND;
      // Takes the stored spelling, not the caller's, so a key stored as SOFTWARE is exported that
      // way even when asked for as "HKLM\software".
      path += "\\" + k->name();
    }
    appendRegFileKeys(text, path, *k);
    return ERROR_SUCCESS;
  });
  if (r != ERROR_SUCCESS) return r;
  out = encoding == RegFileEncoding::Utf16 ? regFileUtf16(text) : text;
  return ERROR_SUCCESS;
}

unsigned exportRegistryFile(std::string_view keyPath, std::string_view windowsPath,
                            RegFileEncoding encoding) {
  std::string text;
  // The text is built before the file is opened, since "wb" empties an existing file: a missing
  // key leaves the old export intact.
  unsigned r = exportRegistryText(keyPath, text, encoding);
  if (r != ERROR_SUCCESS) return r;
  FileHandle f(openFile(windowsPath, "wb"));
  if (!f) return lastError();
  bool ok = std::fwrite(text.data(), 1, text.size(), f.get()) == text.size();
  // close comes first so that it runs even after a short write; buffered bytes may fail to reach
  // the disk only then.
  ok = f.close() && ok;
  return ok ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
}

}  // namespace plat
