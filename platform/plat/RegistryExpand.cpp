/*
 * Replaces %NAME% references in one pass from left to right. The UTF-8 function does the scanning
 * and asks variable for each name, which tries the emulated machine's own names before the process
 * environment; the UTF-16 function converts, calls it and copies the result out. Inserted values
 * are not scanned again, so a '%' inside a value starts no new reference.
 */
#include "plat/RegistryExpand.h"

#include "plat/Env.h"
#include "plat/Errors.h"
#include "plat/KnownFolders.h"
#include "plat/RegistryStore.h"
#include "plat/RegistryText.h"

#include <cstring>
#include <optional>

namespace plat {

namespace {

bool sameName(std::string_view a, std::string_view b) { return asciiEqualNoCase(a, b); }

std::optional<std::string> machineVariable(std::string_view name) {
  auto folder = [](KnownFolder f) { return knownFolder(f); };
  if (sameName(name, "SystemDrive") || sameName(name, "HOMEDRIVE")) return std::string("C:");
  if (sameName(name, "SystemRoot") || sameName(name, "windir")) return std::string("C:\\Windows");
  if (sameName(name, "ProgramFiles") || sameName(name, "ProgramW6432"))
    return folder(KnownFolder::ProgramFiles);
  if (sameName(name, "ProgramFiles(x86)")) return folder(KnownFolder::ProgramFilesX86);
  if (sameName(name, "ProgramData") || sameName(name, "ALLUSERSPROFILE"))
    return folder(KnownFolder::ProgramData);
  if (sameName(name, "PUBLIC")) return std::string("C:\\Users\\Public");
  if (sameName(name, "USERPROFILE")) return folder(KnownFolder::UserProfile);
  // Drops the two characters of the drive, which HOMEDRIVE supplies, so that %HOMEDRIVE%%HOMEPATH%
  // joins to the profile path again.
  if (sameName(name, "HOMEPATH")) return folder(KnownFolder::UserProfile).substr(2);
  if (sameName(name, "APPDATA")) return folder(KnownFolder::RoamingAppData);
  if (sameName(name, "LOCALAPPDATA")) return folder(KnownFolder::LocalAppData);
  if (sameName(name, "TEMP") || sameName(name, "TMP")) return folder(KnownFolder::Temp);
  if (sameName(name, "USERNAME")) return userName();
  if (sameName(name, "COMPUTERNAME")) return seedComputerName();
  return std::nullopt;
}

std::optional<std::string> variable(std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (auto v = machineVariable(name)) return v;
  if (auto v = getEnv(name)) return v;
  // Catches names that differ from the environment's spelling only in ASCII case; the first match
  // wins and entries without '=' are passed over.
  for (const auto& entry : environmentBlock()) {
    size_t eq = entry.find('=');
    if (eq != std::string::npos && sameName(std::string_view(entry).substr(0, eq), name))
      return entry.substr(eq + 1);
  }
  return std::nullopt;
}

}  // namespace

std::string expandEnvironmentStrings(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find('%', i);
    if (open == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, open - i));
    size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) {
      out.append(text.substr(open));
      break;
    }
    std::string_view name = text.substr(open + 1, close - open - 1);
    // An empty name has no value, so "%%" stays as two signs and both are used up: in "a%%TEMP%"
    // the last '%' then has no partner and the text comes out unchanged.
    if (auto v = variable(name)) {
      out += *v;
    } else {
      out.append(text.substr(open, close - open + 1));
    }
    i = close + 1;
  }
  return out;
}

uint32_t expandEnvironmentStrings(const char16_t* src, char16_t* dst, uint32_t size) {
  if (!src) {
    setLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string w = utf16FromUtf8(expandEnvironmentStrings(utf8FromUtf16(src)));
  uint32_t needed = uint32_t(w.size() + 1);
  // Nothing is cut short: "C:" needs 3, so a size of 2 leaves dst untouched. A null dst just asks
  // for the size.
  if (dst && needed <= size) {
    std::memcpy(dst, w.data(), w.size() * sizeof(char16_t));
    dst[w.size()] = 0;
  }
  return needed;
}

}  // namespace plat
