// The bridge's functions of the C interface leave tarncefapi.so.
#include "plat/testing/HostTool.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace {

// Collects the symbols that nm finds in the built library. A function that is compiled but not
// exported, or that lost its C linkage and so has a mangled name, fails here.
TEST(BridgeExportsTest, TheSharedLibraryExportsTheBridgeFunctions) {
  // -D reads the dynamic symbol table, the one a program loading the library sees; --defined-only
  // leaves out what the library merely imports.
  auto nm = plat::testing::runHostTool({"nm", "-D", "--defined-only", TARNCEF_LIBRARY});
  ASSERT_EQ(nm.exitCode, 0) << nm.err;
  std::set<std::string> defined;
  std::istringstream lines(nm.out);
  // Reads three fields per symbol: address, kind letter and name. Undefined symbols have no
  // address and would put this reading out of step, so the filter above is needed here too.
  for (std::string address, kind, name; lines >> address >> kind >> name;) defined.insert(name);
  // Only presence is checked, so further exports do not fail the test.
  for (const char* name : {"TarnCef_registerEvent",
                           "TarnCef_eventRespond",
                           "TarnCef_handlerCall1",
                           "TarnCef_handlerCall2",
                           "TarnCef_handlerCall3",
                           "TarnCef_windowLoadURL",
                           "TarnCef_windowShow",
                           "TarnCef_windowShowInactive",
                           "TarnCef_windowHide",
                           "TarnCef_windowSendMessage",
                           "TarnCef_windowShowDevTools",
                           "TarnCef_sceneSelectPlugin",
                           "TarnCef_refreshUI",
                           "TarnCef_launchRender",
                           "TarnCef_drManagerGetMode",
                           "TarnCef_drManagerGetEnabledHosts",
                           "TarnCef_init",
                           "TarnCef_shutdown",
                           "TarnCef_previewStartup",
                           "TarnCef_previewShutdown",
                           "TarnCef_getPreviewRenderer",
                           "TarnCef_setParentWindow",
                           "TarnCef_reparentWindow"}) {
    EXPECT_EQ(defined.count(name), 1u) << name;
  }
}

}  // namespace
