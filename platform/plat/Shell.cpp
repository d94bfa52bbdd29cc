#include "plat/Shell.h"

#include "plat/Env.h"
#include "plat/Errors.h"
#include "plat/Paths.h"
#include "plat/Process.h"

namespace plat {

namespace {
bool isWindowsPath(std::string_view t) {
  bool drive = t.size() >= 3 && ((t[0] >= 'a' && t[0] <= 'z') || (t[0] >= 'A' && t[0] <= 'Z')) &&
               t[1] == ':' && (t[2] == '\\' || t[2] == '/');
  bool unc = t.size() >= 2 && t[0] == '\\' && t[1] == '\\';
  return drive || unc;
}
}  // namespace

bool shellOpen(std::string_view documentOrUrl) {
  std::string_view text = documentOrUrl.substr(0, documentOrUrl.find('\0'));
  if (text.empty()) {
    setLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::string opener = getEnv("PLAT_SHELL_OPEN").value_or("");
  if (opener.empty()) opener = "xdg-open";
  std::string target = isWindowsPath(text) ? toHostPath(text) : std::string(text);
  // A name that begins with "-" would be read as an option. xdg-open refuses every argument that
  // begins with "-" ("--" included), so the name is made to begin otherwise: "./" names the same
  // file.
  if (!target.empty() && target[0] == '-') target = "./" + target;
  ChildProcess child;
  return spawnProcess(std::vector<std::string>{opener, target}, SpawnOptions{}, child);
}

}  // namespace plat
