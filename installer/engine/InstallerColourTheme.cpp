// The colour theme's start-up step and the colours the front end reads.
#include "engine/Installer.h"

namespace {

// Sets a colour that is still unset.
void fill(int& colour, int value) {
  // Only an unset colour is replaced, so a colour the script gave a dialog or control wins over
  // the theme. If the theme's slot is unset too, kColourNone is written back and the colour stays
  // unset.
  if (colour == kColourNone) colour = value;
}

bool isSet(int colour) { return colour != kColourNone; }

}  // namespace

int Installer::getThemeColour(int slot) { return colourTheme.slot(slot); }

// A negative subDialog selects the dialog itself. An index out of range returns the pair as
// ColourPair constructs it.
ColourPair Installer::getDialogColours(int dialog, int subDialog) {
  ColourPair colours;
  if (dialog < 0 || dialog >= dialogs.count()) return colours;
  const DialogSpec* owner = &dialogs.at(dialog);
  if (subDialog >= 0) {
    if (subDialog >= owner->subDialogs.count()) return colours;
    owner = &owner->subDialogs.at(subDialog);
  }
  colours.background = owner->backgroundColour;
  colours.foreground = owner->foregroundColour;
  return colours;
}

// Needs readColourTheme to have run, since hasTheme decides the path. With a theme, every dialog
// gets its unset colours filled. Without one, the first top-level dialog with a colour of its own
// turns hasTheme on, and nothing is filled in this call.
void Installer::prepareColourTheme() {
  if (hasTheme) {
    for (DialogSpec& dialog : dialogs) applyThemeToDialog(dialog);
    return;
  }
  for (const DialogSpec& dialog : dialogs) {
    if (isSet(dialog.backgroundColour) || isSet(dialog.foregroundColour)) {
      hasTheme = 1;
      return;
    }
  }
}

// Fills one dialog, then its sub-dialogs by recursion, then its controls, fields and buttons. The
// dialog's own colours come first because later steps fall back on its background.
void Installer::applyThemeToDialog(DialogSpec& dialog) {
  const ColourTheme& theme = colourTheme;
  fill(dialog.backgroundColour, theme.slot(kSlotDialogBackground));
  fill(dialog.foregroundColour, theme.slot(kSlotDialogForeground));
  // Read after the fill, so this is the script's colour if it gave one, else the theme's. Text,
  // images and field labels sit on it.
  const int background = dialog.backgroundColour;

  // Sub-dialogs take the theme's colours, not their dialog's.
  if (dialog.hasSubDialogs()) {
    for (DialogSpec& sub : dialog.subDialogs) applyThemeToDialog(sub);
  }

  for (ControlSpec& control : dialog.controls) {
    switch (control.kind) {
      case kControlText:
        fill(control.backgroundColour, background);
        fill(control.foregroundColour, theme.slot(kSlotActiveText));
        break;
      case kControlImage:
      case kControlSlideShow:
        fill(control.backgroundColour, background);
        break;
      case kControlHLine:
      case kControlBorder:
        fill(control.foregroundColour, theme.slot(kSlotStaticElements));
        break;
      case kControlRichEditText:
      case kControlTaskLB:
      case kControlHtmlEditText:
      case kControlPlainEditText:
        // Only the background is themed for these kinds; their foregroundColour is left as it was.
        fill(control.backgroundColour, theme.slot(kSlotListBackground));
        break;
      case kControlProgress:
        fill(control.backgroundColour, theme.slot(kSlotProgressBarBackground));
        fill(control.foregroundColour, theme.slot(kSlotProgressBarForeground));
        break;
      case kControlList:
        fill(control.backgroundColour, theme.slot(kSlotListBackground));
        fill(control.foregroundColour, theme.slot(kSlotActiveText));
        break;
      default:
        break;
    }
  }

  for (FieldSpec& field : dialog.fields) {
    // A label takes FieldForeground when the theme sets it, else ActiveText; FieldBackground when
    // set, else the dialog's background.
    const int fieldForeground = theme.slot(kSlotFieldForeground);
    fill(field.labelColours.foreground,
         isSet(fieldForeground) ? fieldForeground : theme.slot(kSlotActiveText));
    const int fieldBackground = theme.slot(kSlotFieldBackground);
    fill(field.labelColours.background, isSet(fieldBackground) ? fieldBackground : background);
    fill(field.inputColours.background, theme.slot(kSlotInputBoxBackground));
    fill(field.inputColours.foreground, theme.slot(kSlotInputBoxText));
    fill(field.buttonColours.background, theme.slot(kSlotButtonsBackground));
    fill(field.buttonColours.foreground, theme.slot(kSlotButtonsText));
    fill(field.invalidColours.background, theme.slot(kSlotInvalidFieldBackground));
    fill(field.invalidColours.foreground, theme.slot(kSlotInvalidFieldForeground));
  }

  for (ButtonSpec& button : dialog.buttons) {
    const bool link = (button.flags & kButtonLinkStyle) != 0;
    // A link-style button differs from the others only in its text colour; both kinds take the
    // same background slots.
    fill(button.foregroundColour, theme.slot(link ? kSlotLinkButtons : kSlotButtonsText));
    fill(button.backgroundColour, theme.slot(kSlotButtonsBackground));
    const int activeText = theme.slot(kSlotActiveButtonsText);
    // The normal colours must be filled before the active ones, which fall back on them. For
    // example, if the script gives a button a red foreground and the theme has no
    // ActiveButtonsText, the active foreground becomes red too, not the theme's ButtonsText.
    fill(button.activeForegroundColour, isSet(activeText) ? activeText : button.foregroundColour);
    const int activeBackground = theme.slot(kSlotActiveButtonsBackground);
    fill(button.activeBackgroundColour,
         isSet(activeBackground) ? activeBackground : button.backgroundColour);
  }
}
