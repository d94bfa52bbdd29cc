// The dialog parsers of a dialog's elements: fields, static controls, buttons and triggers.
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "engine/DialogScriptReader.h"
#include "engine/Installer.h"
#include "tutils/SmallText.h"

using namespace dialogscript;

namespace {

// The Type words of a field and the kinds they stand for; fieldType searches the entries in order
// with keywordIs.
const struct {
  const char* word;
  int type;
} kFieldTypes[] = {
    {"Directory", kFieldDirectory},       {"CheckBox", kFieldCheckBox},
    {"RadioButtons", kFieldRadioButtons}, {"InstallParameter", kFieldInstallParameter},
    {"EditBox", kFieldEditBox},           {"Password", kFieldPassword},
};

// The tags of the children that a dialog's lists take, ASCII case ignored: the static controls'
// first (their kinds in the same order), then fields, buttons and triggers.
const char* const kChildTagList[] = {
    "Text",   "Image",     "HLine",        "RichEditText",  "Progress", "List",   "TaskLB",
    "Border", "SlideShow", "HtmlEditText", "PlainEditText", "Field",    "Button", "Trigger"};
// Must keep the order of the leading tags of kChildTagList, since readDialogElements uses a tag's
// place there as the index here: "HLine" is at place 2 in both, which gives kControlHLine.
const int kControlKinds[] = {kControlText,         kControlImage,        kControlHLine,
                             kControlRichEditText, kControlProgress,     kControlList,
                             kControlTaskLB,       kControlBorder,       kControlSlideShow,
                             kControlHtmlEditText, kControlPlainEditText};
constexpr size_t kControlTagCount = sizeof kControlKinds / sizeof kControlKinds[0];
// These places follow directly on the static controls': with eleven kinds, Field is 11, Button 12,
// Trigger 13, and 14 means no known tag. A new control kind therefore goes before "Field" in
// kChildTagList, and these move up by themselves.
enum : size_t { kFieldTag = kControlTagCount, kButtonTag, kTriggerTag, kChildTagCount };
static_assert(kChildTagCount < 256, "a child's tag place fits a byte");
// Catches a tag added without its kind, or the reverse, but only by number: two entries swapped in
// one of the lists still compile.
static_assert(sizeof kChildTagList / sizeof kChildTagList[0] == kChildTagCount,
              "a place for every child tag");
const NameIndex kChildTags(kChildTagList);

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

// Several words may set the same moment: "Set" counts as "Start", and "EvalDlg" as "DlgEval".
const WordFlag kTriggerMoments[] = {
    {"Start", kTriggerStart}, {"Set", kTriggerStart},       {"Dynamic", kTriggerDynamic},
    {"End", kTriggerEnd},     {"DlgEval", kTriggerDlgEval}, {"EvalDlg", kTriggerDlgEval},
};

const char kUpdateWords[] = "Controls;Fields;Tasks;Buttons";

// The attributes each reader takes, read in one pass over an element's pairs, and their places.
const char* const kFieldAttributeList[] = {"Label",
                                           "Type",
                                           "x",
                                           "y",
                                           "Content",
                                           "Condition",
                                           "w",
                                           "h",
                                           "Description",
                                           "Enable",
                                           "ValidationVariable",
                                           "Tooltip",
                                           "Style",
                                           "HAlign",
                                           "VAlign",
                                           "LabelColour",
                                           "InputBkgColour",
                                           "InputFgColour",
                                           "ButtonBkgColour",
                                           "ButtonFgColour",
                                           "InvalidBkgColour",
                                           "InvalidFgColour"};
namespace field {
// Each place is the index of its name in kFieldAttributeList, so a name added or moved there needs
// the same change here. For example "w" is the seventh name and kW is 6; a shift by one would make
// addField read the height as the width.
enum : size_t {
  kLabel,
  kType,
  kX,
  kY,
  kContent,
  kCondition,
  kW,
  kH,
  kDescription,
  kEnable,
  kValidationVariable,
  kTooltip,
  kStyle,
  kHAlign,
  kVAlign,
  kLabelColour,
  kInputBkgColour,
  kInputFgColour,
  kButtonBkgColour,
  kButtonFgColour,
  kInvalidBkgColour,
  kInvalidFgColour
};
}  // namespace field
const NameIndex kFieldAttributes(kFieldAttributeList);

const char* const kControlAttributeList[] = {"Name",   "x",         "y",       "w",
                                             "h",      "Condition", "Details", "HAlign",
                                             "VAlign", "BkgColour", "FgColour"};
namespace control {
// Same order as kControlAttributeList, as addControl reads its values by these places.
enum : size_t {
  kName,
  kX,
  kY,
  kW,
  kH,
  kCondition,
  kDetails,
  kHAlign,
  kVAlign,
  kBkgColour,
  kFgColour
};
}  // namespace control
const NameIndex kControlAttributes(kControlAttributeList);

const char* const kButtonAttributeList[] = {"Name",
                                            "x",
                                            "y",
                                            "w",
                                            "h",
                                            "Action",
                                            "DialogShift",
                                            "Disableable",
                                            "LinkStyle",
                                            "Default",
                                            "Condition",
                                            "EnableCondition",
                                            "HAlign",
                                            "VAlign",
                                            "BkgColour",
                                            "FgColour",
                                            "ActiveBkgColour",
                                            "ActiveFgColour"};
namespace button {
// Same order as kButtonAttributeList, as addButton reads its values by these places.
enum : size_t {
  kName,
  kX,
  kY,
  kW,
  kH,
  kAction,
  kDialogShift,
  kDisableable,
  kLinkStyle,
  kDefault,
  kCondition,
  kEnableCondition,
  kHAlign,
  kVAlign,
  kBkgColour,
  kFgColour,
  kActiveBkgColour,
  kActiveFgColour
};
}  // namespace button
const NameIndex kButtonAttributes(kButtonAttributeList);

const char* const kTriggerAttributeList[] = {"EvaluateOn", "Type",  "UpdateList",
                                             "Variable",   "Value", "Condition"};
namespace trigger {
// Same order as kTriggerAttributeList, as addTrigger reads its values by these places.
enum : size_t { kEvaluateOn, kType, kUpdateList, kVariable, kValue, kCondition };
}  // namespace trigger
const NameIndex kTriggerAttributes(kTriggerAttributeList);

// Linear search for the field's type. addField stores the result as it is, so a field with an
// unlisted Type word is still added, with type 0.
int fieldType(const char* word) {
  for (const auto& entry : kFieldTypes) {
    if (keywordIs(word, entry.word)) return entry.type;
  }
  return 0;  // no type the front ends know
}

// The place of the child's tag in kChildTagList; kChildTagCount for any other tag.
size_t childTag(const PXML& script, int element) {
  const char* tag = tagOf(script, element);
  return tag ? kChildTags.find(tag) : kChildTagCount;
}

// Whether the element has both an x and a y attribute (of two pairs with one name the later
// counts, as PXML::getAttribute finds them), in one pass over its pairs.
bool isPlaced(const PXML& script, int element) {
  const PXMLAttributes* list = script.elementAt(element).attributes;
  if (!list) return false;
  const char* x = nullptr;
  const char* y = nullptr;
  for (const PXMLAttribute& pair : list->pairs) {
    const char* name = pair.name;
    // Only names of exactly one character can match. The empty name is tested first, so that
    // name[1] is read only when there is a first character before it.
    if (name[0] == '\0' || name[1] != '\0') continue;
    const char letter = TUtils::asciiLower(name[0]);
    // There is no early exit once both are found, because a later pair with the same name has to
    // replace the earlier value. Through asciiLower, "X" and "Y" count as well.
    if (letter == 'x') x = pair.value;
    if (letter == 'y') y = pair.value;
  }
  // Tests only that the values are there, not what they hold. The answer has to agree with the x
  // and y tests in addControl and addButton, because the room for their records is counted with
  // it.
  return x && y;
}

// The element's text with each backslash-and-"n" pair replaced by CR LF.
void controlText(const char* text, std::string* out) {
  out->clear();
  out->reserve(std::strlen(text));  // a CR LF takes the room of the pair it replaces
  for (const char* p = text; *p;) {
    // Copies whole runs between the pairs. A backslash before any other character stays in the
    // run, and at the last character p[1] is the terminating zero. The text a\nb, with its pair
    // written out as two characters, becomes a, CR, LF, b: four characters before and after.
    const char* run = p;
    while (*p && !(p[0] == '\\' && p[1] == 'n')) ++p;
    out->append(run, static_cast<size_t>(p - run));
    // The run stopped at a pair and not at the end of the text, so both of its characters are
    // skipped.
    if (*p) {
      out->append("\r\n");
      p += 2;
    }
  }
}

}  // namespace

// Appends the elements of the kinds chosen by the mask `lists` to the dialog's lists. The first
// pass counts what will be kept, then room is made, and the second pass adds the records in script
// order. A kind that is not asked for keeps a count of zero, which also turns it off in the second
// pass.
void Installer::readDialogElements(DialogSpec& dialog, unsigned lists) {
  const ChildRange children = childrenOf(script, dialog.elementIndex);
  // What each list keeps is counted first, so that each gets room for exactly that at once: a
  // dialog's lists hold a handful of records each. The triggers that are not kept are few; room
  // for all of them is room enough.
  // The tags of the first children are kept for the second pass: a dialog has a handful.
  constexpr int kKeptTags = 64;
  // Filled only as far as there are children. Those from the 65th on have no entry here and are
  // looked up again in the second pass.
  unsigned char tags[kKeptTags];
  int fields = 0;
  int controls = 0;
  int buttons = 0;
  int triggers = 0;
  int child = 0;
  for (int e : children) {
    const size_t tag = childTag(script, e);
    if (child < kKeptTags) tags[child] = static_cast<unsigned char>(tag);
    ++child;
    if (tag < kControlTagCount) {
      // Counts by the same conditions under which addControl keeps an element; change both
      // together, or the room no longer fits the records.
      controls += (lists & kListControls) && isPlaced(script, e) ? 1 : 0;
    } else if (tag == kFieldTag) {
      fields += lists & kListFields ? 1 : 0;
    } else if (tag == kButtonTag) {
      // The same conditions as in addButton: a label that is not empty, and both x and y.
      const char* label = script.elementAt(e).text;
      buttons += (lists & kListButtons) && label && *label && isPlaced(script, e) ? 1 : 0;
    } else if (tag == kTriggerTag) {
      // Counted before addTrigger has looked at the moment and the Value, so this may exceed the
      // number of triggers kept.
      triggers += lists & kListTriggers ? 1 : 0;
    }
  }
  // With nothing to add, the lists and the store are left untouched.
  if (fields + controls + buttons + triggers == 0) return;
  // All four must be without room, since the slice is shared among them. A dialog whose lists were
  // read in separate calls, such as readFields and then readButtons, may already have room in one
  // of them and then takes the other branch.
  if (dialog.fields.capacity() == 0 && dialog.controls.capacity() == 0 &&
      dialog.buttons.capacity() == 0 && dialog.triggers.capacity() == 0) {
    // A dialog read for the first time: one slice of the store for all of its lists.
    const size_t fieldBytes = RecordStore::bytesFor<FieldSpec>(fields);
    const size_t controlBytes = RecordStore::bytesFor<ControlSpec>(controls);
    const size_t buttonBytes = RecordStore::bytesFor<ButtonSpec>(buttons);
    char* slice = static_cast<char*>(dialogRecords.allocate(
        fieldBytes + controlBytes + buttonBytes + RecordStore::bytesFor<TriggerSpec>(triggers)));
    // The lists lie one after another in the slice: fields, controls, buttons, triggers. The
    // pointer moves on by the same byte counts that went into the allocation, whether or not a
    // list is empty. With 2 fields, no controls and 3 buttons, the buttons begin at fieldBytes +
    // controlBytes.
    if (fields > 0) dialog.fields.useSlice(slice, fields);
    slice += fieldBytes;
    if (controls > 0) dialog.controls.useSlice(slice, controls);
    slice += controlBytes;
    if (buttons > 0) dialog.buttons.useSlice(slice, buttons);
    slice += buttonBytes;
    if (triggers > 0) dialog.triggers.useSlice(slice, triggers);
  } else {
    // Room for the records already there plus the new ones: reading adds to the lists and does not
    // clear them, so reading the same list twice gives its records twice.
    dialog.fields.reserve(dialog.fields.count() + fields);
    dialog.controls.reserve(dialog.controls.count() + controls);
    dialog.buttons.reserve(dialog.buttons.count() + buttons);
    dialog.triggers.reserve(dialog.triggers.count() + triggers);
  }

  child = 0;
  for (int e : children) {
    // `child` has to advance for every element, known tag or not, exactly as in the first pass;
    // otherwise the kept tags would be matched with the wrong elements.
    const size_t tag = child < kKeptTags ? tags[child] : childTag(script, e);
    ++child;
    if (tag < kControlTagCount) {
      // A count above zero means that the list was asked for and has something to take. Single
      // elements that were not counted still get here, and addControl turns them away itself.
      if (controls > 0) addControl(dialog, e, kControlKinds[tag]);
    } else if (tag == kFieldTag) {
      if (fields > 0) addField(dialog, e);
    } else if (tag == kButtonTag) {
      if (buttons > 0) addButton(dialog, e);
    } else if (tag == kTriggerTag) {
      if (triggers > 0) addTrigger(dialog, e);
    }
  }
}

// Returns 0 however many fields were found, unlike readButtons and readTriggers, which return a
// count.
int Installer::readFields(DialogSpec& dialog) {
  readDialogElements(dialog, kListFields);
  return 0;
}

int Installer::readControls(DialogSpec& dialog) {
  readDialogElements(dialog, kListControls);
  return 0;
}

// The result is the length of the whole list, including buttons that were there before this call.
int Installer::readButtons(DialogSpec& dialog) {
  readDialogElements(dialog, kListButtons);
  return dialog.buttons.count();
}

// The result is the length of the whole list, so triggers that addTrigger dropped are not in it.
int Installer::readTriggers(DialogSpec& dialog) {
  readDialogElements(dialog, kListTriggers);
  return dialog.triggers.count();
}

// Adds a field for any Field element, even one without x and y: missing numbers become -1 instead
// of keeping the field out, as they do for controls and buttons. The arguments go to the record by
// position, so their order matters.
void Installer::addField(DialogSpec& dialog, int e) {
  const AttributeValues a(script, e, kFieldAttributes);
  auto colour = [&](size_t name) { return colourTheme.colourFromText(a[name]); };
  dialog.fields.emplace(a[field::kLabel], script.elementAt(e).text, fieldType(a[field::kType]),
                        intValue(a[field::kX], -1), intValue(a[field::kY], -1), a[field::kContent],
                        a[field::kCondition], intValue(a[field::kW], -1),
                        intValue(a[field::kH], -1), a[field::kDescription], a[field::kEnable],
                        a[field::kValidationVariable], a[field::kTooltip], a[field::kStyle],
                        horizontalAlignment(a[field::kHAlign], true),
                        verticalAlignment(a[field::kVAlign], true), colour(field::kLabelColour),
                        colour(field::kInputBkgColour), colour(field::kInputFgColour),
                        colour(field::kButtonBkgColour), colour(field::kButtonFgColour),
                        colour(field::kInvalidBkgColour), colour(field::kInvalidFgColour));
}

// `kind` comes from the element's tag through kControlKinds. The record is made without a text,
// which is filled in afterwards.
void Installer::addControl(DialogSpec& dialog, int e, int kind) {
  // The static controls are the children of a known kind placed by x and y.
  const AttributeValues a(script, e, kControlAttributes);
  if (!a[control::kX] || !a[control::kY]) return;
  ControlSpec& spec = dialog.controls.emplace(
      a[control::kName], kind, intValue(a[control::kX], 0), intValue(a[control::kY], 0),
      intValue(a[control::kW], 0), intValue(a[control::kH], 0), a[control::kCondition],
      a[control::kDetails], nullptr, horizontalAlignment(a[control::kHAlign], true),
      verticalAlignment(a[control::kVAlign], true),
      colourTheme.colourFromText(a[control::kBkgColour]),
      colourTheme.colourFromText(a[control::kFgColour]));
  // The string is made inside the record and controlText writes straight into it, which spares a
  // copy. An element without text keeps the null given above.
  if (const char* text = script.elementAt(e).text) controlText(text, &spec.text.emplace());
}

// Adds a button if the element has a label and a place. Flags, shift and action are first taken
// from the attributes, then adjusted by the button's name, and only then stored.
void Installer::addButton(DialogSpec& dialog, int e) {
  const char* label = script.elementAt(e).text;
  if (!label || !*label) return;
  const AttributeValues a(script, e, kButtonAttributes);
  if (!a[button::kX] || !a[button::kY]) return;
  unsigned flags = 0;
  int shift = 0;
  const char* action = nullptr;
  if (const char* value = a[button::kAction]) {
    action = value;
    flags |= kButtonAction;
  }
  if (const char* value = a[button::kDialogShift]) {
    shift = readScriptInt(value);
    // A shift of 0 counts as no shift and leaves the flag clear; DialogShift="2" gives shift 2
    // with the flag set.
    if (shift != 0) flags |= kButtonDialogShift;
  }
  // For these three switches only the number 1 turns the flag on; Disableable="2" leaves it off.
  if (intValue(a[button::kDisableable], 0) == 1) flags |= kButtonDisableable;
  if (intValue(a[button::kLinkStyle], 0) == 1) flags |= kButtonLinkStyle;
  if (intValue(a[button::kDefault], 0) == 1) flags |= kButtonDefault;

  // Names that imply a behaviour override DialogShift and Action.
  const char* name = a[button::kName];
  // The names add flags and never clear any, and each replaces only the values it sets. A "Next"
  // button with DialogShift="3" and Action="X" ends up with shift 1, but keeps the action "X" and
  // its flag; a "Cancel" button keeps a DialogShift of its own.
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
    // "Customize" and "Express" are counterparts: one steps forward with CUSTOMIZE set to 1 in its
    // action text, the other steps back with 0.
    flags |= kButtonDialogShift | kButtonAction;
    shift = 1;
    action = "[CUSTOMIZE]='1'";
  } else if (keywordIs(name, "Express")) {
    flags |= kButtonDialogShift | kButtonAction;
    shift = -1;
    action = "[CUSTOMIZE]='0'";
  }

  // A button without an action gets an empty one, and kButtonAction tells whether there is one to
  // run. Missing sizes become 80 by 30, the size that addDefaultElements gives its buttons. The
  // alignments are read with false, where fields and controls pass true.
  dialog.buttons.emplace(
      label, a[button::kCondition], a[button::kEnableCondition], action ? action : "", shift, flags,
      intValue(a[button::kX], 0), intValue(a[button::kY], 0), intValue(a[button::kW], 80),
      intValue(a[button::kH], 30), horizontalAlignment(a[button::kHAlign], false),
      verticalAlignment(a[button::kVAlign], false),
      colourTheme.colourFromText(a[button::kBkgColour]),
      colourTheme.colourFromText(a[button::kFgColour]),
      colourTheme.colourFromText(a[button::kActiveBkgColour]),
      colourTheme.colourFromText(a[button::kActiveFgColour]));
}

// Adds a trigger only if it has at least one moment and, where its type needs one, a Value;
// otherwise it is logged and left out, and the rest of the dialog is read on.
void Installer::addTrigger(DialogSpec& dialog, int e) {
  const AttributeValues a(script, e, kTriggerAttributes);
  const unsigned moments = wordFlags(a[trigger::kEvaluateOn], kTriggerMoments);

  // The defaults for a trigger without a Type: a VarChange, which needs a Value.
  int type = kTriggerVarChange;
  bool needsValue = true;
  if (const char* word = a[trigger::kType]) {
    bool known = false;
    for (const auto& entry : kTriggerTypes) {
      if (keywordIs(word, entry.word)) {
        type = entry.type;
        needsValue = entry.needsValue;
        known = true;
        break;
      }
    }
    // An unknown word is only reported. The trigger goes on as a VarChange with the defaults
    // above, so it is still added if it has a moment and a Value.
    if (!known) {
      logDebug("WARNING: Unrecognized trigger type = %s (Parent dlg name: %s)", word,
               dialog.name.c_str());
    }
  }
  const unsigned updates =
      static_cast<unsigned>(tokenMask(a[trigger::kUpdateList], kUpdateWords, ';'));

  // For example, EvaluateOn="Start" with Type="VarReset" is kept without a Value, while the same
  // trigger with Type="VarChange" is dropped. Without a known word in EvaluateOn, `moments` is 0
  // and no type helps.
  if (moments != 0 && (!needsValue || a[trigger::kValue])) {
    dialog.triggers.emplace(moments, type, a[trigger::kVariable], a[trigger::kValue],
                            a[trigger::kCondition], updates);
  } else {
    logDebug("WARNING: Extracted a trigger with no type nor specified value (Parent dlg name: %s)",
             dialog.name.c_str());
  }
}
