// The front end's copy of one button of a page (a ButtonSpec of the dialog model) with its window.
#pragma once

#include "engine/DialogCodes.h"
#include "engine/FixedText.h"

class wxWindow;

struct PageButton {
  int id = 0;                  // window id: 100... main dialog, 150... sub-dialog
  wxWindow* window = nullptr;  // the button window, or null
  unsigned flags = 0;          // ButtonFlag bits
  int x = 0;                   // pixels
  int y = 0;
  int w = 0;
  int h = 0;
  int hAlign = kAlignNone;
  int vAlign = kAlignNone;
  NameText label;                 // '&' marks the mnemonic
  ConditionText condition;        // show condition
  ConditionText enableCondition;  // enable condition
  ConditionText action;           // the Action text handed to the engine
  int shift = 0;                  // the dialog shift count
};
