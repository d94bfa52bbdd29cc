// Entry of the graphical tests: starts wxWidgets on the display (a virtual X server, see
// xvfb-test.sh) and runs the tests inside it. Listing the tests starts nothing. A wxWidgets
// assertion fails the running test.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

class GuiTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
  ADD_FAILURE_AT(file.utf8_str().data(), line)
      << "wxWidgets assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data()
      << " " << msg.utf8_str().data();
}

}  // namespace

// The toolkit's libraries keep caches for the life of the process (fonts, the session bus, type
// registries) that the leak checker would report at exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
         "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libpango\nleak:libcairo.so\n";
}

// Under ThreadSanitizer: the toolkit's libraries are not instrumented and run threads of their own
// (file monitors, font loading) synchronised in ways the sanitizer cannot see. What those
// libraries do through the C library is therefore not checked (so a lock they take is not seen
// either, and releasing it from a toolkit frame of the wxWidgets library looks wrong); the
// instrumented code of the tests and of the front end is checked as everywhere.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libglib-2.0.so\ncalled_from_lib:libgobject-2.0.so\n"
         "called_from_lib:libgio-2.0.so\ncalled_from_lib:libfontconfig.so\n"
         "called_from_lib:libpango-1.0.so\ncalled_from_lib:libpangoft2-1.0.so\n"
         "called_from_lib:libgdk_pixbuf-2.0.so\nmutex:libwx_gtk3u_core-3.2.so\n"
         "mutex:libgdk-3.so\nmutex:libgtk-3.so\n";
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  // No accessibility bus and no settings daemon: the toolkit then starts no bus threads.
  setenv("NO_AT_BRIDGE", "1", 0);
  setenv("GSETTINGS_BACKEND", "memory", 0);
  wxApp::SetInstance(new GuiTestApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    fprintf(stderr, "cannot start wxWidgets (is there a display?)\n");
    return 1;
  }
  wxSetAssertHandler(failOnAssert);
  wxInitAllImageHandlers();
  wxLog::SetActiveTarget(new wxLogStderr);
  const int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
