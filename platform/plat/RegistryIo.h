// Import and export of .reg text (RegistryFile.h), for fixtures and for looking at the registry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

enum class RegFileEncoding {
  Utf8,   // UTF-8 without byte-order mark
  Utf16,  // UTF-16LE with byte-order mark, as Windows exports
};

// Imports .reg text (UTF-8, or UTF-16LE with its byte-order mark) into the registry of the current
// machine root: keys are created, values set, "[-key]" and "name"=- delete. The text is checked
// whole before anything changes. 0, or ERROR_BAD_FORMAT with the first bad line in *errorLine, or
// the error of writing the registry.
unsigned importRegistryText(std::string_view bytes, size_t* errorLine = nullptr);

// importRegistryText on the content of a file (Windows path).
unsigned importRegistryFile(std::string_view windowsPath, size_t* errorLine = nullptr);

// The .reg text of a key and every key below it, the key given by its full path
// ("HKEY_LOCAL_MACHINE\SOFTWARE\Tarn" or "HKLM\..."; a root alone exports the whole root). 0, or
// ERROR_FILE_NOT_FOUND for a missing key, ERROR_BAD_PATHNAME for a path that names no key.
unsigned exportRegistryText(std::string_view keyPath, std::string& out,
                            RegFileEncoding encoding = RegFileEncoding::Utf8);

// exportRegistryText into a file (Windows path), which is replaced.
unsigned exportRegistryFile(std::string_view keyPath, std::string_view windowsPath,
                            RegFileEncoding encoding = RegFileEncoding::Utf8);

}  // namespace plat
