// The registry of the emulated machine, with the calls and numbers of the Windows registry API.
//
// Keys are opened below one of the four roots and used through handles; names are UTF-16
// (char16_t), value data are bytes in the Windows layout (REG_SZ is UTF-16LE with its NUL,
// REG_DWORD four bytes little-endian, ...). Every function returns 0 (ERROR_SUCCESS) or a Windows
// error number: ERROR_FILE_NOT_FOUND for a missing key or value, ERROR_ACCESS_DENIED for a denied
// key, a handle without the needed access or a key that still has subkeys, ERROR_MORE_DATA for a
// short buffer, ERROR_NO_MORE_ITEMS at the end of an enumeration, ERROR_INVALID_HANDLE for a bad
// handle.
//
// Key and value names ignore case and keep it (registryNameFold); subkeys enumerate in
// case-insensitive name order. The keys live in one file per root in the machine root (see
// RegistryStore.h); several processes may use them at once, and every change is on disk when
// the call returns.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

struct RegistryKeyHandle;
using HKEY = RegistryKeyHandle*;
using REGSAM = uint32_t;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(uintptr_t(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t(0x80000002u));
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(uintptr_t(0x80000003u));

// Access rights.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;  // the native view (the default)
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;  // the 32-bit view
constexpr REGSAM REG_DELETE = 0x00010000;   // the standard right DELETE
constexpr REGSAM READ_CONTROL = 0x00020000;
constexpr REGSAM WRITE_DAC = 0x00040000;
constexpr REGSAM WRITE_OWNER = 0x00080000;
constexpr REGSAM KEY_READ = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
constexpr REGSAM KEY_WRITE = READ_CONTROL | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Value types.
constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_EXPAND_SZ = 2;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;
constexpr uint32_t REG_DWORD_BIG_ENDIAN = 5;
constexpr uint32_t REG_LINK = 6;
constexpr uint32_t REG_MULTI_SZ = 7;
constexpr uint32_t REG_QWORD = 11;

// Dispositions of regCreateKey.
constexpr uint32_t REG_CREATED_NEW_KEY = 1;
constexpr uint32_t REG_OPENED_EXISTING_KEY = 2;

// Error numbers of the registry beside those of Errors.h.
constexpr unsigned ERROR_BADDB = 1009;        // a registry file that cannot be read
constexpr unsigned ERROR_KEY_DELETED = 1018;  // the key of a handle has been deleted

// Opens a key below an open key or a root (subKey null or empty: the key itself again). sam asks
// for access rights and may hold KEY_WOW64_32KEY for the 32-bit view.
unsigned regOpenKey(HKEY key, const char16_t* subKey, REGSAM sam, HKEY* result);

// Opens a key, creating it and any missing keys above it. disposition (may be null) receives
// REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY. Creating needs KEY_CREATE_SUB_KEY on `key`. A
// key more than 512 levels below its root cannot be made: ERROR_INVALID_PARAMETER.
unsigned regCreateKey(HKEY key, const char16_t* subKey, REGSAM sam, HKEY* result,
                      uint32_t* disposition);

// Closes a handle (closing a root does nothing).
unsigned regCloseKey(HKEY key);

// One value of regCreateKeyWithValues: its name and its data in the Windows layout.
struct RegistryValueWrite {
  const char16_t* name;
  uint32_t type;
  const uint8_t* data;
  uint32_t size;
};

// regCreateKey followed by regSetValue of every value, as one change: the key and all its values
// reach the registry file in one rewrite, or nothing changes (the values are checked first). No
// handle is kept. The rights are those the separate calls need (KEY_CREATE_SUB_KEY on `key` to
// create, KEY_SET_VALUE on the key).
unsigned regCreateKeyWithValues(HKEY key, const char16_t* subKey, REGSAM sam,
                                const RegistryValueWrite* values, size_t count,
                                uint32_t* disposition);

// Reads a value (valueName null or empty: the default value). With data null, *size receives the
// size of the data; with a buffer of *size bytes too small, ERROR_MORE_DATA and *size receives the
// needed size. type and size may be null when not wanted (size not with data). String data come
// as stored: a string set without its NUL is returned without one.
unsigned regQueryValue(HKEY key, const char16_t* valueName, uint32_t* type, uint8_t* data,
                       uint32_t* size);

// Sets a value of any type with size bytes of data. Needs KEY_SET_VALUE.
unsigned regSetValue(HKEY key, const char16_t* valueName, uint32_t type, const uint8_t* data,
                     uint32_t size);

// Deletes a value. Needs KEY_SET_VALUE.
unsigned regDeleteValue(HKEY key, const char16_t* valueName);

// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED while it has any); view may be
// KEY_WOW64_32KEY. subKey empty: the key of the handle itself.
unsigned regDeleteKey(HKEY key, const char16_t* subKey, REGSAM view = 0);

// The name of the subkey at an index, in enumeration order. *nameSize holds the buffer's size in
// characters and receives the name's length without the NUL; ERROR_MORE_DATA when the name and its
// NUL do not fit, ERROR_NO_MORE_ITEMS past the last subkey. Needs KEY_ENUMERATE_SUB_KEYS.
unsigned regEnumKey(HKEY key, uint32_t index, char16_t* name, uint32_t* nameSize);

// Counts of a key (each pointer may be null): subkeys, the longest subkey name (characters),
// values, the longest value name (characters) and the largest value data (bytes). Needs
// KEY_QUERY_VALUE.
unsigned regQueryInfoKey(HKEY key, uint32_t* subKeys, uint32_t* maxSubKeyLen, uint32_t* values,
                         uint32_t* maxValueNameLen, uint32_t* maxValueLen);

}  // namespace plat
