// The machine-wide environment variables: the values of the registry key
// HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment (native view), one value per
// variable, names compared ignoring case. Only this environment is read and changed; the user's
// own environment and the installer's process environment are not touched.
//
// Values are read and written whole, whatever their length (a long Path is read, never taken for a
// missing variable). A value keeps its registry type: REG_EXPAND_SZ values (%SystemRoot%...) stay
// expandable after a change.
#pragma once

#include <cstdint>
#include <string>

// The variable's value when it exists as REG_SZ or REG_EXPAND_SZ: true, with the value (UTF-8) and
// its type (may be null). False when the variable, or the key, does not exist or has another type.
bool getSystemEnvironmentVariable(const char* name, std::string* value, uint32_t* type);
// Sets the variable with that registry type (REG_SZ or REG_EXPAND_SZ): true on success; false
// leaves the registry's error number as the thread's last error (plat::lastError), as the deletion
// below does.
bool setSystemEnvironmentVariable(const char* name, const std::string& value, uint32_t type);
// The type for a variable that does not exist yet: REG_EXPAND_SZ when the value holds "%" (it
// names other variables), else REG_SZ.
uint32_t newEnvironmentValueType(const std::string& value);
// Deletes the variable: true on success and when it did not exist.
bool deleteSystemEnvironmentVariable(const char* name);
// True when the variable does not exist (neither it nor the key is there); false when it exists,
// whatever its type, or cannot be looked at.
bool systemEnvironmentVariableMissing(const char* name);

// Whether two directory texts name the same existing directory (spelled alike or not) into which
// this process may write; or, when neither exists, whether they are spelled alike (separators,
// trailing separators and ASCII case aside): a folder a product names before it makes it is listed
// once, not once more at every installation.
bool isSameDirectory(const char* a, const char* b);
