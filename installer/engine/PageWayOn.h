// Every page of the window has a way on.
//
// The window moves on only when the user presses a button that shifts the dialogs (a Next, an
// Install, a Close), or by itself when the page's activation passes over it (Special="AutoNext",
// the "PostInstall" dialog). A page that has neither would keep the user for ever: a sub-dialog is
// one page with the buttons of its dialog, a dialog without sub-dialogs is one page, and a dialog
// with sub-dialogs that has none is a page by itself. Such a page gets a button of the window's
// own: "&Next", or "&Close" on a Finish page, at the place of the default Next button (80 × 30, 100
// units from the right edge and 50 from the bottom), the page's default button.
#pragma once

#include <string>
#include <vector>

#include "tutils/PArray.h"

struct DialogSpec;

// Gives each page of the dialogs that has no way on its button. Returns the pages given one, each
// named "Dialog" or "Dialog/SubDialog", in the order of the dialogs.
std::vector<std::string> giveEveryPageAWayOn(PArray<DialogSpec>& dialogs);
