// The message boxes of the graphical front end: wxMessageBox without parent window at the default
// position, on the GUI thread.
//
// Before wxWidgets runs (or after it has ended) there is no window to show: the message then goes
// to the platform's message box (standard error, answered with the first button). Tests put a
// handler of their own in place of the boxes.
#pragma once

#include <functional>

#include <wx/string.h>

// wxMessageBox's result: wxOK, wxCANCEL, wxYES or wxNO.
int showGuiMessageBox(const wxString& text, const wxString& caption, long style);

// A handler that answers every box instead of showing it; an empty function restores the boxes.
using GuiMessageBoxHandler = std::function<int(const wxString&, const wxString&, long)>;
void setGuiMessageBoxHandler(GuiMessageBoxHandler handler);
