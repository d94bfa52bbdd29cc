/*
 * Finds the answer by trying: it looks up the folder in the registry, then creates and deletes a
 * probe file there.
 */
#include "engine/CanWriteProgramFiles.h"

#include <cstdio>
#include <string>

#include "plat/FileHandle.h"
#include "plat/Registry.h"
#include "plat/RegistryText.h"
#include "tutils/FileOpen.h"
#include "tutils/FileSystem.h"

bool canWriteProgramFiles() {
  plat::HKEY key = nullptr;
  if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                       plat::KEY_READ, &key) != 0) {
    return false;
  }
  char16_t folder[260] = {};
  // Holds back one char16_t (518 of 520 bytes), so the zeroed buffer keeps a final NUL.
  uint32_t size = sizeof folder - sizeof(char16_t);
  uint32_t type = 0;
  const unsigned error = plat::regQueryValue(key, u"ProgramFilesDir", &type,
                                             reinterpret_cast<uint8_t*>(folder), &size);
  plat::regCloseKey(key);
  if (error != 0 || (type != plat::REG_SZ && type != plat::REG_EXPAND_SZ)) return false;

  // size now counts the bytes read, which may include the NUL: 34 bytes for "C:\Program Files"
  // give 17 units, and the loop drops the last.
  std::u16string text(folder, size / sizeof(char16_t));
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  const std::string probe = plat::utf8FromUtf16(text) + "\\test$$$1234ajgtr.tmp";
  // The temporary handle closes the file when the condition ends, before the delete below; Windows
  // can refuse to delete a file that is still open.
  if (!plat::FileHandle(TUtils::fopenUtf8(probe.c_str(), "wb"))) return false;
  TUtils::deleteFile(probe.c_str());
  return true;
}
