// The end of an installation from saved answers (-configFile) that installed nothing.
//
// Saved answers run unattended: a run that ends on a page for the runs that install nothing (a
// BadFinish page) without a failure was led there by the answers. When the page's condition
// names a variable that neither the file nor the command line (VARIABLE_<name>) answers (the
// licence's acceptance left out of the file, say), the run could not go on without an answer the
// file lacks: it fails, and says which answers are missing. A page reached with every answer given
// is the saved choice: the front end says that nothing was installed.
#include <string>
#include <vector>

#include "engine/DialogSpec.h"
#include "engine/Installer.h"
#include "tutils/AsciiChars.h"
#include "tutils/ParamList.h"

namespace {

const char kVariablePrefix[] = "VARIABLE_";

// The names in square brackets of a condition, each once, in their order.
std::vector<std::string> conditionVariables(const std::string& condition) {
  std::vector<std::string> names;
  size_t at = 0;
  while ((at = condition.find('[', at)) != std::string::npos) {
    const size_t end = condition.find(']', at + 1);
    if (end == std::string::npos) break;
    const std::string name = condition.substr(at + 1, end - at - 1);
    bool known = name.empty();
    for (const std::string& n : names)
      known = known || TUtils::equalsIgnoreCase(n.c_str(), name.c_str());
    if (!known) names.push_back(name);
    at = end + 1;
  }
  return names;
}

}  // namespace

void Installer::checkSavedAnswersEnd() {
  char path[TUtils::kPathBufferSize] = {};
  getConfigFilePath(path, sizeof path);
  if (!path[0] || actionLog || ownUninstallation || runFailed()) return;
  const DialogSpec* last = getDialog(getCurrentDialog(), -1);
  if (!last || !(last->flags & kDialogBadFinish)) return;
  std::string missing;
  for (const std::string& name : conditionVariables(last->condition.c_str())) {
    bool answered = false;
    for (const std::string& saved : savedAnswers) {
      answered = answered || TUtils::equalsIgnoreCase(saved.c_str(), name.c_str());
    }
    for (const NameText& control : controlVariableNames) {
      answered = answered || TUtils::equalsIgnoreCase(control.c_str(), name.c_str());
    }
    for (int i = 0; parameters && i < parameters->count() && !answered; ++i) {
      const std::string param = parameters->at(i)->name.c_str();
      answered = param.size() > sizeof kVariablePrefix - 1 &&
                 TUtils::equalsIgnoreCase(param.substr(0, sizeof kVariablePrefix - 1).c_str(),
                                          kVariablePrefix) &&
                 TUtils::equalsIgnoreCase(param.c_str() + sizeof kVariablePrefix - 1, name.c_str());
    }
    if (answered) continue;
    if (!missing.empty()) missing += ", ";
    missing += name;
  }
  if (missing.empty()) return;
  logFailure(
      "ERROR: Nothing was installed: the saved answers in %s give no value for %s, which the "
      "installation needs to go on (add it to the file, or run the installer without -configFile "
      "to answer its questions)",
      path, missing.c_str());
}
