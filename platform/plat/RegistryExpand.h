// Expansion of environment references (%NAME%), as REG_EXPAND_SZ values hold them.
//
// A reference is a name between two '%'. It is replaced by the variable's value; a name that is not
// set stays as written, '%' signs included, and scanning goes on after its closing '%'. A '%'
// without a closing one is kept. Names ignore case. Values come from the process environment,
// except the names of the machine's own folders and identity, which give the emulated machine's
// values (SystemDrive "C:", SystemRoot and windir "C:\Windows", ProgramFiles, ProgramFiles(x86),
// ProgramW6432, ProgramData, ALLUSERSPROFILE, PUBLIC, USERPROFILE, HOMEDRIVE, HOMEPATH, APPDATA,
// LOCALAPPDATA, TEMP, TMP, USERNAME, COMPUTERNAME), as a Windows process would see them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The expansion of src into dst, a buffer of size characters. Returns the characters the result
// needs with its NUL; when that is more than size, dst is left alone. 0 with lastError
// ERROR_INVALID_PARAMETER for a null src.
uint32_t expandEnvironmentStrings(const char16_t* src, char16_t* dst, uint32_t size);

// The same for UTF-8 text.
std::string expandEnvironmentStrings(std::string_view text);

}  // namespace plat
