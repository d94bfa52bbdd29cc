// What the page lists showed, for the tests of the whole program: they read the window's lists
// (what failed, what a step did) without reading pixels.
//
// When the environment variable TARN_GUI_TEST_LISTS names a file of the machine, every page list
// that goes (its page is left, or the window ends) appends "== " and its page's name, a line end,
// and the list's text, to that file; every message box shown appends "== box ", its caption, a line
// end and its text the same way. Without the variable nothing is written. Builds without
// assertions never write.
#pragma once

#include <string>

void dumpListForTests(const std::string& page, const std::string& text);
