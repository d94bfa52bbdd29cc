// Value codes of the dialog model, shared by the engine and both front ends.
#pragma once

// A colour is a 32-bit signed value: kColourNone, or 0x00BBGGRR (red in the low byte).
constexpr int kColourNone = -1;

// Alignment codes of fields, controls and buttons; 0 when the script gives none.
enum AlignmentCode {
  kAlignNone = 0,
  kAlignLeft = 20,    // "left": measured from the left edge
  kAlignTop = 21,     // "top": measured from the top edge
  kAlignCenter = 22,  // "center" (fields and controls only)
  kAlignRight = 23,   // "right": measured from the right edge
  kAlignBottom = 24,  // "bottom": measured from the bottom edge
};

// Bits of DialogSpec::flags, from the words of the dialog's Special attribute.
enum DialogFlag : unsigned {
  kDialogBadFinish = 1,       // not a regular dialog
  kDialogHasSubDialogs = 2,   // has a task list and sub-dialogs
  kDialogAutoNext = 4,        // its activation passes over it
  kDialogFinish = 8,          // leaving it ends the run
  kDialogWeakCondition = 16,  // a false run-time condition does not hold navigation
  kDialogBusy = 32,           // activated with the busy run state
  kDialogAutomated = 64,      // the console waits until its run-time condition holds
};

// FieldSpec::type.
enum FieldType {
  kFieldDirectory = 30,
  kFieldCheckBox = 31,
  kFieldRadioButtons = 32,
  kFieldInstallParameter = 34,
  kFieldEditBox = 36,
  kFieldPassword = 37,
};

// ControlSpec::kind, named by the control's tag.
enum ControlKind {
  kControlText = 10,
  kControlImage = 11,
  kControlHLine = 12,
  kControlRichEditText = 13,
  kControlProgress = 14,
  kControlList = 15,
  kControlTaskLB = 16,
  kControlBorder = 17,
  kControlSlideShow = 18,
  kControlHtmlEditText = 19,
  kControlPlainEditText = 20,
};

// Bits of ButtonSpec::flags.
enum ButtonFlag : unsigned {
  kButtonDialogShift = 1,  // moves through the dialogs by dialogShift
  kButtonAction = 2,       // runs its action
  kButtonLinkStyle = 4,    // drawn in link style
  kButtonDisableable = 8,  // can be disabled
  kButtonDefault = 16,     // the default button of its dialog
};

// Bits of TriggerSpec::evaluateOn.
enum TriggerMoment : unsigned {
  kTriggerStart = 1,    // Start or Set
  kTriggerDynamic = 2,  // Dynamic
  kTriggerEnd = 4,      // End
  kTriggerDlgEval = 8,  // DlgEval or EvalDlg
};

// TriggerSpec::type.
enum TriggerType {
  kTriggerVarChange = 0,
  kTriggerRunActions = 1,
  kTriggerVarReset = 2,
  kTriggerVarRecalculation = 3,
  kTriggerFileCheck = 4,
  kTriggerDebugExpression = 5,
};

// Update bits: what a front end refreshes (TriggerSpec::updateList, variable usage).
enum UpdateBit : unsigned {
  kUpdateControls = 1,
  kUpdateFields = 2,
  kUpdateTasks = 4,
  kUpdateButtons = 8,
};

// TaskSpec::state.
enum TaskState {
  kTaskUnreached = 0,
  kTaskCurrent = 1,
  kTaskDone = 2,
  kTaskDoneWithErrors = 3,
  kTaskDisabled = 4,
};
