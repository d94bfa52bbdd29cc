// The dialog parsers of a dialog's elements: fields, static controls, buttons and triggers.
#include <string>
#include <utility>
#include <vector>

#include "engine/DialogScriptReader.h"
#include "engine/Installer.h"
#include "tutils/SmallText.h"

using namespace dialogscript;

namespace {

const struct {
  const char* word;
  int type;
} kFieldTypes[] = {
    {"Directory", kFieldDirectory},       {"CheckBox", kFieldCheckBox},
    {"RadioButtons", kFieldRadioButtons}, {"InstallParameter", kFieldInstallParameter},
    {"EditBox", kFieldEditBox},           {"Password", kFieldPassword},
};

const struct {
  const char* tag;
  int kind;
} kControlTags[] = {
    {"Text", kControlText},
    {"Image", kControlImage},
    {"HLine", kControlHLine},
    {"RichEditText", kControlRichEditText},
    {"Progress", kControlProgress},
    {"List", kControlList},
    {"TaskLB", kControlTaskLB},
    {"Border", kControlBorder},
    {"SlideShow", kControlSlideShow},
    {"HtmlEditText", kControlHtmlEditText},
    {"PlainEditText", kControlPlainEditText},
};

// The trigger types, and whether a trigger of the type needs a Value.
const struct {
  const char* word;
  int type;
  bool needsValue;
} kTriggerTypes[] = {
    {"VarChange", kTriggerVarChange, true}, {"RunActions", kTriggerRunActions, true},
    {"VarReset", kTriggerVarReset, false},  {"VarRecalculation", kTriggerVarRecalculation, false},
    {"FileCheck", kTriggerFileCheck, true}, {"DebugExpression", kTriggerDebugExpression, true},
};

const WordFlag kTriggerMoments[] = {
    {"Start", kTriggerStart}, {"Set", kTriggerStart},       {"Dynamic", kTriggerDynamic},
    {"End", kTriggerEnd},     {"DlgEval", kTriggerDlgEval}, {"EvalDlg", kTriggerDlgEval},
};

const char kUpdateWords[] = "Controls;Fields;Tasks;Buttons";

int fieldType(const char* word) {
  for (const auto& entry : kFieldTypes) {
    if (keywordIs(word, entry.word)) return entry.type;
  }
  return 0;  // no type the front ends know
}

int controlKind(const char* tag) {
  if (!tag) return 0;
  for (const auto& entry : kControlTags) {
    if (TUtils::equalsIgnoreCase(tag, entry.tag)) return entry.kind;
  }
  return 0;
}

// The element's text with each backslash-and-"n" pair replaced by CR LF; absent stays absent.
bool controlText(const char* text, std::string* out) {
  if (!text) return false;
  out->clear();
  for (const char* p = text; *p; ++p) {
    if (p[0] == '\\' && p[1] == 'n') {
      out->append("\r\n");
      ++p;
    } else {
      out->push_back(*p);
    }
  }
  return true;
}

bool readsAsOne(const PXML& script, int element, const char* name) {
  return intAttribute(script, element, name, 0) == 1;
}

// Gives the list room for the elements that pass the test, at once and no more: a dialog's lists
// hold a handful of records each, so growing by a fixed step reserved many times what they hold.
template <typename T, typename Test>
void reserveFor(PArray<T>& list, const std::vector<int>& elements, Test passes) {
  int n = list.count();
  for (int e : elements) n += passes(e) ? 1 : 0;
  list.reserve(n);
}

}  // namespace

int Installer::readFields(DialogSpec& dialog) {
  const std::vector<int> children = childrenOf(script, dialog.elementIndex);
  const auto isField = [this](int e) { return tagIs(script, e, "Field"); };
  reserveFor(dialog.fields, children, isField);
  for (int e : children) {
    if (!isField(e)) continue;
    auto attr = [&](const char* name) { return script.getAttribute(e, name); };
    auto colour = [&](const char* name) { return colourTheme.colourFromText(attr(name)); };
    dialog.fields.append(FieldSpec(
        attr("Label"), script.elementAt(e).text, fieldType(attr("Type")),
        intAttribute(script, e, "x", -1), intAttribute(script, e, "y", -1), attr("Content"),
        attr("Condition"), intAttribute(script, e, "w", -1), intAttribute(script, e, "h", -1),
        attr("Description"), attr("Enable"), attr("ValidationVariable"), attr("Tooltip"),
        attr("Style"), horizontalAlignment(attr("HAlign"), true),
        verticalAlignment(attr("VAlign"), true), colour("LabelColour"), colour("InputBkgColour"),
        colour("InputFgColour"), colour("ButtonBkgColour"), colour("ButtonFgColour"),
        colour("InvalidBkgColour"), colour("InvalidFgColour")));
  }
  return 0;
}

int Installer::readControls(DialogSpec& dialog) {
  // The static controls among the children, each with its kind.
  std::vector<std::pair<int, int>> controls;
  for (int e : childrenOf(script, dialog.elementIndex)) {
    const int kind = controlKind(tagOf(script, e));
    if (kind != 0 && script.getAttribute(e, "x") && script.getAttribute(e, "y"))
      controls.emplace_back(e, kind);
  }
  dialog.controls.reserve(dialog.controls.count() + static_cast<int>(controls.size()));
  for (const auto& control : controls) {
    const int e = control.first;
    const int kind = control.second;
    auto attr = [&](const char* name) { return script.getAttribute(e, name); };
    std::string text;
    const bool hasText = controlText(script.elementAt(e).text, &text);
    dialog.controls.append(ControlSpec(
        attr("Name"), kind, intAttribute(script, e, "x", 0), intAttribute(script, e, "y", 0),
        intAttribute(script, e, "w", 0), intAttribute(script, e, "h", 0), attr("Condition"),
        attr("Details"), hasText ? text.c_str() : nullptr,
        horizontalAlignment(attr("HAlign"), true), verticalAlignment(attr("VAlign"), true),
        colourTheme.colourFromText(attr("BkgColour")),
        colourTheme.colourFromText(attr("FgColour"))));
  }
  return 0;
}

int Installer::readButtons(DialogSpec& dialog) {
  const std::vector<int> children = childrenOf(script, dialog.elementIndex);
  const auto isButton = [this](int e) {
    const char* label = script.elementAt(e).text;
    return tagIs(script, e, "Button") && label && *label && script.getAttribute(e, "x") &&
           script.getAttribute(e, "y");
  };
  reserveFor(dialog.buttons, children, isButton);
  for (int e : children) {
    if (!isButton(e)) continue;
    const char* label = script.elementAt(e).text;
    auto attr = [&](const char* name) { return script.getAttribute(e, name); };

    unsigned flags = 0;
    int shift = 0;
    std::string action;
    if (const char* value = attr("Action")) {
      action = value;
      flags |= kButtonAction;
    }
    if (attr("DialogShift")) {
      shift = intAttribute(script, e, "DialogShift", 0);
      if (shift != 0) flags |= kButtonDialogShift;
    }
    if (readsAsOne(script, e, "Disableable")) flags |= kButtonDisableable;
    if (readsAsOne(script, e, "LinkStyle")) flags |= kButtonLinkStyle;
    if (readsAsOne(script, e, "Default")) flags |= kButtonDefault;

    // Names that imply a behaviour override DialogShift and Action.
    const char* name = attr("Name");
    if (keywordIs(name, "Next")) {
      flags |= kButtonDialogShift | kButtonDefault;
      shift = 1;
    } else if (keywordIs(name, "Back")) {
      flags |= kButtonDialogShift;
      shift = -1;
    } else if (keywordIs(name, "Cancel")) {
      flags |= kButtonAction;
      action = "Cancel";
    } else if (keywordIs(name, "Help")) {
      flags |= kButtonAction;
      action = "Help";
    } else if (keywordIs(name, "Customize")) {
      flags |= kButtonDialogShift | kButtonAction;
      shift = 1;
      action = "[CUSTOMIZE]='1'";
    } else if (keywordIs(name, "Express")) {
      flags |= kButtonDialogShift | kButtonAction;
      shift = -1;
      action = "[CUSTOMIZE]='0'";
    }

    dialog.buttons.append(ButtonSpec(
        label, attr("Condition"), attr("EnableCondition"), action.c_str(), shift, flags,
        intAttribute(script, e, "x", 0), intAttribute(script, e, "y", 0),
        intAttribute(script, e, "w", 80), intAttribute(script, e, "h", 30),
        horizontalAlignment(attr("HAlign"), false), verticalAlignment(attr("VAlign"), false),
        colourTheme.colourFromText(attr("BkgColour")), colourTheme.colourFromText(attr("FgColour")),
        colourTheme.colourFromText(attr("ActiveBkgColour")),
        colourTheme.colourFromText(attr("ActiveFgColour"))));
  }
  return dialog.buttons.count();
}

int Installer::readTriggers(DialogSpec& dialog) {
  const std::vector<int> children = childrenOf(script, dialog.elementIndex);
  const auto isTrigger = [this](int e) { return tagIs(script, e, "Trigger"); };
  // The triggers that are not kept are few; room for all of them is room enough.
  reserveFor(dialog.triggers, children, isTrigger);
  for (int e : children) {
    if (!isTrigger(e)) continue;
    auto attr = [&](const char* name) { return script.getAttribute(e, name); };
    const unsigned moments = wordFlags(attr("EvaluateOn"), kTriggerMoments);

    int type = kTriggerVarChange;
    bool needsValue = true;
    if (const char* word = attr("Type")) {
      bool known = false;
      for (const auto& entry : kTriggerTypes) {
        if (keywordIs(word, entry.word)) {
          type = entry.type;
          needsValue = entry.needsValue;
          known = true;
          break;
        }
      }
      if (!known) {
        logDebug("WARNING: Unrecognized trigger type = %s (Parent dlg name: %s)", word,
                 dialog.name.c_str());
      }
    }
    const unsigned updates =
        static_cast<unsigned>(tokenMask(attr("UpdateList"), kUpdateWords, ';'));

    if (moments != 0 && (!needsValue || attr("Value"))) {
      dialog.triggers.append(
          TriggerSpec(moments, type, attr("Variable"), attr("Value"), attr("Condition"), updates));
    } else {
      logDebug(
          "WARNING: Extracted a trigger with no type nor specified value (Parent dlg name: %s)",
          dialog.name.c_str());
    }
  }
  return dialog.triggers.count();
}
