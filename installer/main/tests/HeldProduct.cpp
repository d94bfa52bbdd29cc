/*
 * Builds the script of a small test product as text and turns it into an installer with the host's
 * packing tool. The script and the readme it lists are written side by side in one folder, and the
 * tool is then given the script's path. The script's file set names install.xml as well, so the
 * script is itself one of the installed files.
 */
#include "HeldProduct.h"

#include <filesystem>

#include "ProgramMachine.h"
#include "plat/Paths.h"
#include "plat/testing/HostTool.h"

// The text is fixed but for two values: the program to run, turned into its Windows form, and
// holdPath, passed on as a host path. The &quot; pair keeps a holdPath with spaces one argument;
// it enters the XML attribute unescaped, so it must hold no markup characters such as & or <.
// INSTALL_ERROR starts at 0, which selects RegisterApplication and Finish; at 1 the conditions
// select RevertInstallation and Failed instead.
std::string heldProductScript(const std::string& holdPath) {
  return "<QuillGroupInstallation>\n"
         "  <Desc><ProductDesc><Fullname>Held Product</Fullname><MajorVersion>1</MajorVersion>"
         "<MinorVersion>0</MinorVersion><MinestVersion>0</MinestVersion>"
         "<Website>https://held.example/</Website></ProductDesc></Desc>\n"
         "  <Installation>\n"
         "    <Uninstall>\n"
         "      <InstallLogFile>[INSTALLDIR]\\uninstall\\install.log</InstallLogFile>\n"
         "      <InstallBackupFile>[INSTALLDIR]\\uninstall\\backup.bin</InstallBackupFile>\n"
         "      <UninstallXmlFile>[INSTALLDIR]\\uninstall\\install.xml</UninstallXmlFile>\n"
         "      <UninstallCmd>[INSTALLER_DIR][INSTALLER_FILE_NAME]</UninstallCmd>\n"
         "    </Uninstall>\n"
         "    <UninstallWildcards>\n"
         "      <Files Dest=\"[INSTALLDIR]\\uninstall\" DeleteDirs=\"1\">install.log</Files>\n"
         "      <Files Dest=\"[INSTALLDIR]\\uninstall\" DeleteDirs=\"1\">backup.bin</Files>\n"
         "    </UninstallWildcards>\n"
         "    <FileSet Name=\"Files\">\n"
         "      <FN Dest=\"[INSTALLDIR]\\docs\">readme.txt</FN>\n"
         "      <FN Dest=\"[INSTALLDIR]\\uninstall\" Alias=\"install.xml\">install.xml</FN>\n"
         "    </FileSet>\n"
         "  </Installation>\n"
         "  <AdditionalInstall>\n"
         "    <RunProgram Arguments=\"&quot;" +
         holdPath + "&quot;\" Wait=\"1\" Asynchronous=\"1\" ProgressUpdate=\"2\">" +
         plat::toWindowsPath(HOLD_PROGRAM_PATH) +
         "</RunProgram>\n"
         "  </AdditionalInstall>\n"
         "  <InstallerControlVariables>\n"
         "    <InstallError>INSTALL_ERROR</InstallError>\n"
         "    <UninstallError>UNINSTALL_ERROR</UninstallError>\n"
         "  </InstallerControlVariables>\n"
         "  <DefValues>\n"
         "    <Value Name=\"INSTALLDIR\" DataType=\"value\">C:\\Program Files\\Held</Value>\n"
         "    <Value Name=\"INSTALL_ERROR\" DataType=\"value\">0</Value>\n"
         "    <Value Name=\"UNINSTALL_ERROR\" DataType=\"value\">0</Value>\n"
         "  </DefValues>\n"
         "  <Dialogs>\n"
         "    <Install Special=\"HasSubDialogs\">\n"
         "      <TaskList><CopyProgress/><RevertInstallation/><RegisterApplication/></TaskList>\n"
         "      <SubDialogs>\n"
         "        <CopyProgress/>\n"
         "        <RevertInstallation Condition=\"[INSTALL_ERROR]==1\"/>\n"
         "        <RegisterApplication Condition=\"[INSTALL_ERROR]!=1\"/>\n"
         "      </SubDialogs>\n"
         "    </Install>\n"
         "    <Finish Special=\"Finish\" Condition=\"[INSTALL_ERROR]!=1\"/>\n"
         "    <Failed Special=\"Finish;BadFinish\" Condition=\"[INSTALL_ERROR]==1\"/>\n"
         "  </Dialogs>\n"
         "</QuillGroupInstallation>\n";
}

bool packHeldProduct(const std::string& folder, const std::string& holdPath,
                     const std::string& setupPath) {
  const std::filesystem::path product = std::filesystem::path(folder) / "held-product";
  // Makes missing parents too and accepts a folder that is already there; a failure throws instead
  // of returning false.
  std::filesystem::create_directories(product);
  // Both file names must match the FN entries of the script's file set.
  writeHostFile((product / "install.xml").string(), heldProductScript(holdPath));
  writeHostFile((product / "readme.txt").string(), "The held product.\n");
  const plat::testing::HostToolRun packed =
      plat::testing::runHostTool({PACK_TOOL_PATH, "--installer=" + std::string(INSTALLER_PATH),
                                  "--out=" + setupPath, (product / "install.xml").string()});
  // Only the exit code reaches the caller; the tool's output is dropped.
  return packed.exitCode == 0;
}
