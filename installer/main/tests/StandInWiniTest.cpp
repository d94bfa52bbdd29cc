// The stand-in Windows engine of the installer program: its answers about installed products.
#include <gtest/gtest.h>

#include <string>

#include "../StandInWini.h"
#include "plat/RegistryIo.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

// Products are found in the registry view that bit 0 of the product flags names; the bit of
// another vendor's product (2) does not switch to the 32-bit view.
TEST(StandInWini, ProductFlagsChooseTheRegistryViewByBitZero) {
  plat::testing::ScopedMachineRoot root;
  ASSERT_EQ(plat::importRegistryText(
                "Windows Registry Editor Version 5.00\r\n\r\n"
                "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                "Other Viewer 2]\r\n\"Publisher\"=\"Other Ltd\"\r\n"),
            0u);
  StandInWini engine(0, 0, 0);
  struct Case {
    int flags;
    bool found;
  } cases[] = {{0, true}, {2, true}, {1, false}, {3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(engine.isAppInstalled("Other Viewer 2", c.flags), c.found);
    PArray<TUtils::CharString> names(100);
    EXPECT_EQ(engine.findInstalledApps(&names, "Viewer", "Other Ltd", c.flags), c.found ? 1 : 0);
  }
}

}  // namespace
