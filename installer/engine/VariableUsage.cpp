// getVariableUsage: which parts of a page depend on a variable, so that a front end refreshes only
// those after the variable changed.
#include <cstring>
#include <string>
#include <vector>

#include "engine/Installer.h"

namespace {

// A text mentions a name when the name occurs anywhere inside it (case-sensitive).
bool mentions(const char* text, const char* name) { return std::strstr(text, name) != nullptr; }

}  // namespace

int Installer::getVariableUsage(const char* name, int dialog, int subDialog) {
  if (!name || dialog < 0 || dialog >= dialogs.count()) return 0;
  DialogSpec& d = dialogs.at(dialog);
  // A sub-dialog index that does not address a sub-dialog silently means the dialog itself.
  DialogSpec& r = subDialog >= 0 && d.hasSubDialogs() && subDialog < d.subDialogs.count()
                      ? d.subDialogs.at(subDialog)
                      : d;
  unsigned bits = 0;
  const std::string dollarName = std::string("$") + name;

  std::vector<const char*> validationNames;
  for (int i = 0; i < r.fields.count() && !(bits & kUpdateFields); ++i) {
    const FieldSpec& f = r.fields.at(i);
    if (mentions(f.condition, name) || mentions(f.enable, name)) bits |= kUpdateFields;
    if (!f.validationVariable.empty()) validationNames.push_back(f.validationVariable.c_str());
    if (bits & kUpdateFields) continue;
    int index = getVariable(f.variable, nullptr, 0);
    if (index >= 0) {
      const VariableRecord& v = variables.at(index);
      if (v.recalculate && mentions(v.templateText, dollarName.c_str())) bits |= kUpdateFields;
    }
  }

  for (int i = 0; i < r.controls.count() && !(bits & kUpdateControls); ++i) {
    const ControlSpec& c = r.controls.at(i);
    if (c.condition.empty()) continue;
    bool hit = mentions(c.condition, name);
    for (size_t k = 0; !hit && k < validationNames.size(); ++k) {
      hit = mentions(c.condition, validationNames[k]);
    }
    if (hit) bits |= kUpdateControls;
  }

  for (int i = 0; i < r.buttons.count(); ++i) {
    const ButtonSpec& b = r.buttons.at(i);
    if (!b.enableCondition.empty() && mentions(b.enableCondition, name)) bits |= kUpdateButtons;
  }

  for (int i = 0; i < d.tasks.count() && !(bits & kUpdateTasks); ++i) {
    const TaskSpec& t = d.tasks.at(i);
    if (!t.enableCondition.empty() && mentions(t.enableCondition, name)) bits |= kUpdateTasks;
  }

  for (int i = 0; i < r.triggers.count(); ++i) {
    const TriggerSpec& t = r.triggers.at(i);
    if (t.updateList != 0 && mentions(t.condition, name)) bits |= t.updateList;
  }
  return static_cast<int>(bits);
}
