// What a fresh Windows machine has in its registry, as far as the system looks.
#include "plat/Registry.h"
#include "plat/RegistryData.h"
#include "plat/RegistryStore.h"

#include <unistd.h>

namespace plat {

namespace {

// Walks down from root, relying on subkey to create what is missing, so two lists with a common
// start share those keys.
RegistryKey& keyAt(RegistryKey& root, std::initializer_list<const char*> names) {
  RegistryKey* k = &root;
  for (const char* n : names) k = &k->subkey(n);
  return *k;
}

void setString(RegistryKey& k, const char* name, const std::string& text, uint32_t type = REG_SZ) {
  k.setValue(name, type, regSzData(text));
}

// Fills the machine-wide keys, with CurrentVersion written twice: mapRegistryPathTo32BitView sends
// 32-bit paths below WOW6432Node, so that branch needs its own values.
void seedLocalMachine(RegistryKey& hklm) {
  RegistryKey& cv = keyAt(hklm, {"SOFTWARE", "Microsoft", "Windows", "CurrentVersion"});
  setString(cv, "ProgramFilesDir", "C:\\Program Files");
  setString(cv, "ProgramFilesDir (x86)", "C:\\Program Files (x86)");
  setString(cv, "ProgramW6432Dir", "C:\\Program Files");
  cv.subkey("Uninstall");

  RegistryKey& cv32 =
      keyAt(hklm, {"SOFTWARE", "WOW6432Node", "Microsoft", "Windows", "CurrentVersion"});
  // Differs from the 64-bit branch, so a 32-bit program asking for ProgramFilesDir gets the x86
  // folder; ProgramW6432Dir names the 64-bit folder in both.
  setString(cv32, "ProgramFilesDir", "C:\\Program Files (x86)");
  setString(cv32, "ProgramFilesDir (x86)", "C:\\Program Files (x86)");
  setString(cv32, "ProgramW6432Dir", "C:\\Program Files");
  cv32.subkey("Uninstall");

  RegistryKey& control = keyAt(hklm, {"SYSTEM", "CurrentControlSet", "Control"});
  setString(keyAt(control, {"ComputerName", "ComputerName"}), "ComputerName", seedComputerName());
  RegistryKey& env = keyAt(control, {"Session Manager", "Environment"});
  // Values holding %...% are stored unexpanded as REG_EXPAND_SZ, which tells readers to expand
  // them; plain texts such as OS stay REG_SZ.
  setString(env, "ComSpec", "%SystemRoot%\\system32\\cmd.exe", REG_EXPAND_SZ);
  setString(env, "OS", "Windows_NT");
  setString(env, "Path", "%SystemRoot%\\system32;%SystemRoot%;%SystemRoot%\\System32\\Wbem",
            REG_EXPAND_SZ);
  setString(env, "PATHEXT", ".COM;.EXE;.BAT;.CMD");
  setString(env, "TEMP", "%SystemRoot%\\TEMP", REG_EXPAND_SZ);
  setString(env, "TMP", "%SystemRoot%\\TEMP", REG_EXPAND_SZ);
  setString(env, "windir", "%SystemRoot%", REG_EXPAND_SZ);
}

void seedCurrentUser(RegistryKey& hkcu) {
  hkcu.subkey("Software");
  RegistryKey& env = hkcu.subkey("Environment");
  setString(env, "TEMP", "%USERPROFILE%\\AppData\\Local\\Temp", REG_EXPAND_SZ);
  setString(env, "TMP", "%USERPROFILE%\\AppData\\Local\\Temp", REG_EXPAND_SZ);
}

}  // namespace

// Derives the name from the host name: up to the first dot, upper case, only A-Z, 0-9 and '-', at
// most 15 characters. "my_host-7.lan" gives "MYHOST-7"; dropped characters do not count towards
// the 15.
std::string seedComputerName() {
  char host[256] = {0};
  std::string name;
  // One byte less than the zeroed buffer is offered, so the text stays terminated even if a long
  // host name is cut.
  if (::gethostname(host, sizeof host - 1) == 0) {
    for (const char* p = host; *p && *p != '.' && name.size() < 15; ++p) {
      char c = *p;
      if (c >= 'a' && c <= 'z') c = char(c - 32);
      if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') name += c;
    }
  }
  // Reached with an empty name when gethostname fails or the first label has no usable character,
  // as in "___".
  return name.empty() ? std::string("TARN-PC") : name;
}

// Fills the new tree of a root that has no file yet. ClassesRoot stays empty but is still a valid
// tree, and is saved like the others.
void seedRegistryHive(RegistryRoot root, RegistryKey& tree) {
  switch (root) {
    case RegistryRoot::LocalMachine:
      seedLocalMachine(tree);
      break;
    case RegistryRoot::CurrentUser:
      seedCurrentUser(tree);
      break;
    case RegistryRoot::Users:
      tree.subkey(".DEFAULT");
      break;
    case RegistryRoot::ClassesRoot:
      break;
  }
}

}  // namespace plat
