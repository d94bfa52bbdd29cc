#include "ui/gui/GuiMessageBox.h"

#include <utility>

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "plat/MessageBox.h"
#include "ui/gui/TestListDump.h"

namespace {

GuiMessageBoxHandler& handler() {
  static GuiMessageBoxHandler h;
  return h;
}

// The platform's box for the same style, answered as wxMessageBox would answer.
int platformBox(const wxString& text, const wxString& caption, long style) {
  unsigned buttons = plat::MB_OK;
  if (style & wxYES_NO) {
    buttons = plat::MB_YESNO;
  } else if (style & wxCANCEL) {
    buttons = plat::MB_OKCANCEL;
  }
  if (style & wxICON_ERROR) buttons |= plat::MB_ICONERROR;
  if (style & wxICON_INFORMATION) buttons |= plat::MB_ICONINFORMATION;
  switch (plat::messageBox(text.utf8_string(), caption.utf8_string(), buttons)) {
    case plat::IDYES:
      return wxYES;
    case plat::IDNO:
      return wxNO;
    case plat::IDCANCEL:
      return wxCANCEL;
    default:
      return wxOK;
  }
}

}  // namespace

int showGuiMessageBox(const wxString& text, const wxString& caption, long style) {
  if (handler()) return handler()(text, caption, style);
  // The tests of the whole program read what a box said beside the page lists.
  dumpListForTests("box " + caption.utf8_string(), text.utf8_string());
  if (!wxTheApp || !wxTheApp->IsGUI()) return platformBox(text, caption, style);
  return wxMessageBox(text, caption, style, nullptr);
}

void setGuiMessageBoxHandler(GuiMessageBoxHandler h) { handler() = std::move(h); }
