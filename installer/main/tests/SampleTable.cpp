/*
 * Describes the sample products as one table and turns a row plus a front end into what a run of
 * the installer needs: its arguments, its console input and, for saved answers, the file's text. A
 * row's index and name also select and name the parameterised tests. Each front end draws on a
 * different column: console runs on the typed answers, unattended runs on the variables, saved
 * answers on the Value elements.
 */
#include "SampleTable.h"

#include "plat/FileOps.h"
#include "plat/Firewall.h"
#include "plat/RegistryIo.h"

namespace {

// Enter at every page and question: its default.
const std::string kDefaults(20, '\n');
// Enter at the licence's page and "yes" to its question, which has no default; then the defaults.
const std::string kAcceptThenDefaults = "\nyes\n" + kDefaults;

}  // namespace

// Run it before the machine's first snapshot, so that what it creates counts as the state an
// uninstallation must restore.
void prepareDesktop(ProgramMachine& m) {
  ASSERT_EQ(plat::importRegistryText(readHostFile(std::string(DESKTOP_SAMPLE) + "/machine.reg")),
            0u);
  ASSERT_TRUE(plat::createDirectory("C:\\Host App"));
  writeHostFile(m.root.hostPath("C:\\Host App\\host.ini"),
                "[General]\r\nName=Host\r\nLast=old\r\n\r\n[Paths]\r\nData=C:\\Data\r\n"
                "Empty=\r\n");
  ASSERT_EQ(plat::firewallAddPort(6000, plat::kFirewallProtocolTcp, "Other program", nullptr),
            plat::FW_S_OK);
}

// Built on the first call from the strings above, so no other file's static initialiser may call
// it: those strings might not be constructed yet.
const std::vector<Sample>& everySample() {
  static const std::vector<Sample> samples = {
      {"Console",
       CONSOLE_SAMPLE,
       "Tarn for SketchUp",
       "docs\\notes.md",
       {"-VARIABLE_ACCEPTED=1"},
       "\nyes\n\n\n2\nno\nAda\nkey\n" + kDefaults,
       " <Value Name=\"ACCEPTED\" DataType=\"literal\">1</Value>\r\n",
       "Press Enter to continue...",
       nullptr},
      {"Product",
       PRODUCT_SAMPLE,
       "Tarn for SketchUp",
       "docs\\readme.txt",
       {},
       kAcceptThenDefaults,
       "",
       "Press Enter to continue...",
       nullptr},
      {"Graphical",
       GUI_SAMPLE,
       "Tarn for SketchUp",
       "docs\\licence.rtf",
       {},
       kAcceptThenDefaults,
       "",
       "Press Enter to continue...",
       nullptr},
      {"Desktop",
       DESKTOP_SAMPLE,
       "Tarn Desktop Tools",
       "docs\\readme.txt",
       {},
       kDefaults,
       "",
       "",
       prepareDesktop},
  };
  return samples;
}

// The result becomes part of a GoogleTest test name, so it must hold letters and digits only.
std::string frontEndName(FrontEnd frontEnd) {
  switch (frontEnd) {
    case FrontEnd::Console:
      return "OnTheConsole";
    case FrontEnd::Unattended:
      return "Unattended";
    case FrontEnd::SavedAnswers:
      return "FromSavedAnswers";
  }
  return "";
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FrontEnd.
void PrintTo(FrontEnd frontEnd, std::ostream* out) { *out << frontEndName(frontEnd); }

// The values go in unescaped, so savedValues must be finished XML with its own line ends; the
// folder's bytes are UTF-8, as the declaration says.
std::string savedAnswers(const Sample& sample) {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<DefValues>\r\n") +
         " <Value Name=\"INSTALLDIR\" DataType=\"literal\">" + kChosenFolder + "</Value>\r\n" +
         sample.savedValues + "</DefValues>\r\n";
}

std::vector<std::string> installArguments(const Sample& sample, FrontEnd frontEnd) {
  switch (frontEnd) {
    case FrontEnd::Console:
      // The chosen folder is the console's proposal, which its answer takes.
      return {"-VARIABLE_INSTALLDIR=" + std::string(kChosenFolder)};
    // The Console sample gets three arguments, the last being -VARIABLE_ACCEPTED=1; Product, with
    // no variables, gets two.
    case FrontEnd::Unattended: {
      std::vector<std::string> args{"-auto", "-VARIABLE_INSTALLDIR=" + std::string(kChosenFolder)};
      args.insert(args.end(), sample.variables.begin(), sample.variables.end());
      return args;
    }
    case FrontEnd::SavedAnswers:
      return {"-configFile=" + std::string(kSavedAnswersFile)};
  }
  return {};
}

std::string installInput(const Sample& sample, FrontEnd frontEnd) {
  return frontEnd == FrontEnd::Console ? sample.consoleAnswers : std::string();
}
