// Shortcuts (read back by lnkinfo and crudini) and firewall rules: the Shortcuts and Firewall
// stages of a script, their records, and their undo.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

#include "ActionsTestSupport.h"
#include "actions/InstallLogWriter.h"
#include "actions/logs/BackupFile.h"
#include "actions/wini/FirewallOperations.h"
#include "engine/ReportList.h"
#include "engine/FirewallPortRecord.h"
#include "plat/FileOps.h"
#include "plat/Firewall.h"
#include "plat/Paths.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

using plat::testing::runHostTool;

// A Windows engine that runs one stage of a script into an action log of its own.
struct StageRun {
  plat::testing::ScopedTempFolder temp{"stage"};
  CapturingConsole debug;
  RecordingUI ui;
  TestWini engine;

  explicit StageRun(const std::string& script) {
    engine.setDebugLog(&debug, 3);
    EXPECT_EQ(engine.script.parse(script.c_str()), 0);
  }
  // The stage's result; the action log's text goes to *records, the files it saved into the
  // backup file backupPath().
  int run(int stage, std::string* records) {
    PFileConsole sink;
    InstallLogWriter log(sink);
    EXPECT_EQ(log.open(plat::toWindowsPath(temp.file("install.log")).c_str()), 0);
    BackupFile backup;
    EXPECT_EQ(backup.openWrite(backupPath().c_str()), 0);
    engine.installLog = &log;
    engine.installBackup = &backup;
    const int result = engine.runOwnStage(stage, &ui);
    engine.installLog = nullptr;
    engine.installBackup = nullptr;
    EXPECT_EQ(backup.close(), 0);
    EXPECT_TRUE(log.close());
    *records = readHostFile(temp.file("install.log"));
    return result;
  }
  std::string backupPath() const { return plat::toWindowsPath(temp.file("backup.bin")); }
  bool logged(const std::string& line) const {
    for (const std::string& call : ui.callsStartingWith("addLogLine(\"" + line + "\"")) {
      if (!call.empty()) return true;
    }
    return false;
  }
};

std::string lnkinfo(const std::string& windowsPath) {
  const auto run = runHostTool({"lnkinfo", plat::toHostPath(windowsPath)});
  EXPECT_EQ(run.exitCode, 0) << windowsPath << run.err;
  return run.out;
}

bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

const char kProductHead[] =
    "<QuillGroupInstallation><Desc><ProductDesc><Fullname>Tarn Tools</Fullname></ProductDesc>"
    "</Desc><Installation><Uninstall>"
    "<InstallLogFile>C:\\Tarn\\uninstall\\install.log</InstallLogFile>"
    "<UninstallCmd>C:\\Tarn\\uninstall\\setup.exe</UninstallCmd>"
    "</Uninstall></Installation>";

TEST(ActionsShortcuts, StageMakesLinksFoldersAndRecords) {
  plat::testing::ScopedMachineRoot root;
  writeMachineFile("C:\\Tarn\\bin\\tarnview.exe", "program");
  StageRun stage(
      std::string(kProductHead) +
      "<Shortcuts>"
      "<Add Type=\"File\" Dest=\"C:\\Menu\\Tarn\\Tools\" Target=\"C:\\Tarn\\bin\\tarnview.exe\""
      " Arguments=\"-open &quot;a b&quot;\" StartPath=\"C:\\Tarn\\bin\\\""
      " IconPath=\"C:\\Tarn\\bin\\tarnview.exe\" Description=\"Tarn viewer\">"
      "Tarn Viewer ☃.lnk</Add>"
      "<Add Type=\"file\" Dest=\"C:\\Menu\" Target=\"C:\\x.exe\">skipped.lnk</Add>"
      "<Add Type=\"URL\" Dest=\"C:\\Menu\\Tarn\" Target=\"www.tarn.example//docs\">"
      "Tarn Web.url</Add>"
      "<Add Type=\"Uninstall\" Dest=\"C:\\Menu\\Tarn\">Uninstall Tarn.lnk</Add>"
      "</Shortcuts><Shortcuts>"
      "<Add Type=\"Symlink\" Dest=\"C:\\Menu\" Target=\"C:\\x.exe\">link</Add>"
      "<Add Type=\"File\" Dest=\"C:\\Menu\" Target=\"C:\\x.exe\">never.lnk</Add>"
      "</Shortcuts></QuillGroupInstallation>");
  std::string records;
  EXPECT_EQ(stage.run(Wini::kStageShortcuts, &records), 1);  // the Symlink fails
  EXPECT_EQ(records,
            "DIR\t3\tC:\\Menu\\Tarn\\Tools\\\r\n"
            "SHORTCUT\tCREATE\tC:\\Menu\\Tarn\\Tools\\Tarn Viewer ☃.lnk\r\n"
            "SHORTCUT\tCREATE\tC:\\Menu\\Tarn\\Tarn Web.url\r\n"
            "SHORTCUT\tCREATE\tC:\\Menu\\Tarn\\Uninstall Tarn.lnk\r\n");

  const std::string viewer = lnkinfo("C:\\Menu\\Tarn\\Tools\\Tarn Viewer ☃.lnk");
  EXPECT_TRUE(holds(viewer, "Local path\t\t\t: C:\\Tarn\\bin\\tarnview.exe")) << viewer;
  EXPECT_TRUE(holds(viewer, "Description\t\t\t: Tarn viewer")) << viewer;
  EXPECT_TRUE(holds(viewer, "Command line arguments\t\t: -open \"a b\"")) << viewer;
  EXPECT_TRUE(holds(viewer, "Working directory\t\t: C:\\Tarn\\bin\\")) << viewer;
  EXPECT_TRUE(holds(viewer, "Icon location\t\t\t: C:\\Tarn\\bin\\tarnview.exe")) << viewer;

  const auto url =
      runHostTool({"crudini", "--get", plat::toHostPath("C:\\Menu\\Tarn\\Tarn Web.url"),
                   "InternetShortcut", "URL"});
  EXPECT_EQ(url.out, "http://www.tarn.example//docs\n");  // no path cleaning, protocol guessed

  const std::string uninstall = lnkinfo("C:\\Menu\\Tarn\\Uninstall Tarn.lnk");
  EXPECT_TRUE(holds(uninstall, "Local path\t\t\t: C:\\Tarn\\uninstall\\setup.exe")) << uninstall;
  EXPECT_TRUE(holds(uninstall,
                    "-uninstall=\"C:\\Tarn\\uninstall\\install.log\" "
                    "-uninstallApp=\"Tarn Tools\""))
      << uninstall;
  EXPECT_TRUE(holds(uninstall, "Description\t\t\t: Quill Group installer shortcut")) << uninstall;

  EXPECT_FALSE(plat::exists("C:\\Menu\\skipped.lnk"));
  EXPECT_FALSE(plat::exists("C:\\Menu\\never.lnk"));
  EXPECT_TRUE(stage.logged(
      "FAILED to create shortcut C:\\Menu\\link: a shortcut of its type cannot be made"));
  EXPECT_TRUE(stage.debug.hasLineContaining("ERROR: Creating shortcut: \"C:\\Menu\\link\""));

  // Removing: the link goes; a link already gone fails and is reported.
  TestWini engine;
  RecordingUI ui;
  EXPECT_TRUE(engine.removeShortcut("CREATE\tC:\\Menu\\Tarn\\Tarn Web.url", &ui));
  EXPECT_FALSE(plat::exists("C:\\Menu\\Tarn\\Tarn Web.url"));
  EXPECT_FALSE(engine.removeShortcut("CREATE\tC:\\Menu\\Tarn\\Tarn Web.url", &ui));
  EXPECT_EQ(ui.callsStartingWith("addLogLine(\"FAILED to remove shortcut C:\\Menu\\Tarn\\Tarn "
                                 "Web.url: The system cannot find the file specified (error 2)\"")
                .size(),
            1u);
  EXPECT_EQ(engine.reportList->count(), 1);
  // The run keeps the same event, with the same verb and reason, as why it failed.
  EXPECT_EQ(engine.getFailureSummary(),
            "ERROR: Could not remove the shortcut C:\\Menu\\Tarn\\Tarn Web.url: The system cannot "
            "find the file specified (error 2)");
  EXPECT_TRUE(engine.removeShortcut("OTHER\tC:\\whatever", &ui));
}

// A link that is there where the stage makes one (an earlier version's, or the user's) is saved
// into the backup file and recorded as a file installed over a saved one, before it is replaced;
// the restore of that backup gives its bytes back. A link that is not there is recorded as made.
TEST(ActionsShortcuts, ALinkThatIsThereIsSavedAndRecordedAsReplaced) {
  plat::testing::ScopedMachineRoot root;
  ASSERT_TRUE(plat::createDirectory("C:\\Menu"));
  const std::string earlier = "[InternetShortcut]\r\nURL=https://old.example/\r\n";
  writeHostFile(root.hostPath("C:\\Menu\\Web.url"), earlier);
  StageRun stage(
      "<QuillGroupInstallation><Shortcuts>"
      "<Add Type=\"URL\" Dest=\"C:\\Menu\" Target=\"https://new.example/\">Web.url</Add>"
      "<Add Type=\"URL\" Dest=\"C:\\Menu\" Target=\"https://new.example/\">New.url</Add>"
      "</Shortcuts></QuillGroupInstallation>");
  std::string records;
  EXPECT_EQ(stage.run(Wini::kStageShortcuts, &records), 0);
  EXPECT_EQ(records,
            "FILE\tOVER\tC:\\Menu\\Web.url\r\n"
            "SHORTCUT\tCREATE\tC:\\Menu\\New.url\r\n");
  EXPECT_TRUE(stage.logged("Back up C:\\Menu\\Web.url"));
  EXPECT_EQ(readHostFile(root.hostPath("C:\\Menu\\Web.url")),
            "[InternetShortcut]\r\nURL=https://new.example/\r\n");

  BackupFile backup;
  ASSERT_EQ(backup.openRead(stage.backupPath().c_str()), 0);
  EXPECT_EQ(backup.restore(nullptr, nullptr), 0);
  backup.close();
  EXPECT_EQ(readHostFile(root.hostPath("C:\\Menu\\Web.url")), earlier);
}

TEST(ActionsShortcuts, UninstallLinkFailsWithoutAnUninstallCommand) {
  plat::testing::ScopedMachineRoot root;
  StageRun stage(
      "<QuillGroupInstallation><Shortcuts><Add Type=\"Uninstall\" Dest=\"C:\\Menu\">Uninstall.lnk"
      "</Add></Shortcuts></QuillGroupInstallation>");
  std::string records;
  EXPECT_EQ(stage.run(Wini::kStageShortcuts, &records), 1);
  EXPECT_EQ(records, "DIR\t1\tC:\\Menu\\\r\n");
  EXPECT_FALSE(plat::exists("C:\\Menu\\Uninstall.lnk"));
}

// A shortcut or a firewall rule the system refuses is told with the system's reason on the step's
// line, and the run keeps the same event (the same verb) with that reason: its last line and its
// box say why. The fixtures: a folder where the link goes, the firewall's store file a folder.
TEST(ActionsShortcuts, ALinkOrARuleTheSystemRefusesTellsWhy) {
  struct Case {
    const char* name;
    int stage;
    const char* script;
    std::function<void()> fault;  // what the machine holds before
    std::string line;             // the step's line, before its reason
    std::string failure;          // the run's reason, before the system's
    std::string why;              // the system's reason
  };
  // A link's name longer than a name may be; a rule's name with a TAB, which the firewall refuses.
  const std::string name(300, 'n');
  const std::string link = "C:\\Menu\\" + name + ".url";
  const std::string linkScript =
      "<S><Shortcuts><Add Type=\"URL\" Dest=\"C:\\Menu\" "
      "Target=\"www.tarn.example\">" +
      name + ".url</Add></Shortcuts></S>";
  const Case cases[] = {
      {"a link's name too long", Wini::kStageShortcuts, linkScript.c_str(),
       [] { ASSERT_TRUE(plat::createDirectory("C:\\Menu")); }, "FAILED to create shortcut " + link,
       "Could not create the shortcut " + link,
       "The filename or extension is too long (error 206)"},
      {"a rule the firewall refuses", Wini::kStageFirewall,
       "<S><Firewall><Port Port=\"5000\" Protocol=\"TCP\">Tarn&#9;render</Port></Firewall></S>",
       [] {}, "Firewall: FAILED to add port 5000", "Could not add the port 5000 to the firewall",
       "The parameter is incorrect (error 87)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::testing::ScopedMachineRoot root;
    c.fault();
    StageRun stage(c.script);
    std::string records;
    EXPECT_NE(stage.run(c.stage, &records), 0);
    EXPECT_EQ(records, "");
    EXPECT_TRUE(stage.logged(c.line + ": " + c.why)) << testing::PrintToString(stage.ui.calls);
    EXPECT_EQ(stage.engine.getFailureSummary(), "ERROR: " + c.failure + ": " + c.why);
  }
}

// Port and application rules: only the rules this installation added are recorded, so a rule
// another program made survives the uninstallation.
TEST(ActionsFirewall, StageRecordsOnlyWhatItAdded) {
  plat::testing::ScopedMachineRoot root;
  ASSERT_EQ(plat::firewallAddPort(6000, plat::kFirewallProtocolTcp, "Other program", nullptr),
            plat::FW_S_OK);
  ASSERT_EQ(plat::firewallAddApplication("C:\\Tarn\\shared.exe", "Other program", nullptr),
            plat::FW_S_OK);
  StageRun stage(
      "<S><Firewall>"
      "<Port Port=\"5000\">Tarn render</Port>"
      "<Port Port=\"6000\" Protocol=\"UDP;TCP\">Tarn both</Port>"
      "<Port Port=\"7000\" Protocol=\"UDP\">Tarn udp</Port>"
      "<Port Port=\"8000\" Protocol=\"tcp\">Tarn lower</Port>"
      "<Port Port=\"9000\" Condition=\"1==2\">Tarn never</Port>"
      "<Application Target=\"C:\\Tarn\\\\bin\\tarnview.exe\">Tarn viewer</Application>"
      "<Application Target=\"C:\\Tarn\\shared.exe\">Tarn shared</Application>"
      "</Firewall><Firewall><Port Port=\"9100\">second element</Port></Firewall></S>");
  std::string records;
  EXPECT_EQ(stage.run(Wini::kStageFirewall, &records), -1);  // the lower-case protocol
  EXPECT_EQ(records,
            "FIREWALL\tPORT\t5000\tTCP;UDP\tTarn render\r\n"
            "FIREWALL\tPORT\t6000\tUDP\tTarn both\r\n"
            "FIREWALL\tPORT\t7000\tUDP\tTarn udp\r\n"
            "FIREWALL\tAPP\tC:\\Tarn\\bin\\tarnview.exe\r\n");
  plat::FirewallPort port;
  ASSERT_EQ(plat::firewallFindPort(5000, plat::kFirewallProtocolTcp, &port), plat::FW_S_OK);
  EXPECT_EQ(port.name, "Tarn render TCP");
  ASSERT_EQ(plat::firewallFindPort(5000, plat::kFirewallProtocolUdp, &port), plat::FW_S_OK);
  EXPECT_EQ(port.name, "Tarn render UDP");
  ASSERT_EQ(plat::firewallFindPort(7000, plat::kFirewallProtocolUdp, &port), plat::FW_S_OK);
  EXPECT_EQ(port.name, "Tarn udp");
  EXPECT_EQ(plat::firewallFindPort(8000, plat::kFirewallProtocolTcp, nullptr),
            plat::FW_E_NOT_FOUND);
  EXPECT_EQ(plat::firewallFindPort(9100, plat::kFirewallProtocolTcp, nullptr),
            plat::FW_E_NOT_FOUND);
  EXPECT_TRUE(stage.logged("Firewall: Added port 5000"));
  EXPECT_TRUE(
      stage.logged("Firewall: FAILED to add port 8000: the rule names no protocol the "
                   "firewall knows (TCP, UDP)"));
  EXPECT_TRUE(stage.debug.hasLineContaining(
      "WARNING: (Firewall): Unrecognized attribute token for protocol specification"));
  EXPECT_TRUE(stage.debug.hasLineContaining("ERROR: Adding firewall port: 8000 (Tarn lower)"));
  EXPECT_EQ(stage.engine.reportList->count(), 1);

  // The undo of each record removes exactly its rules.
  TestWini engine;
  for (const char* record : {"PORT\t5000\tTCP;UDP\tTarn render", "PORT\t6000\tUDP\tTarn both",
                             "PORT\t7000\tUDP\tTarn udp", "APP\tC:\\Tarn\\bin\\tarnview.exe"}) {
    EXPECT_TRUE(engine.undoFirewallLine(record, nullptr)) << record;
  }
  EXPECT_EQ(readHostFile(plat::firewallStorePath()),
            "APP\t1\tC:\\Tarn\\shared.exe\tOther program\n"
            "PORT\t6000\t6\t1\tOther program\n");
  EXPECT_EQ(engine.undoFirewallAction("5000"), 2);  // a port without protocols
  EXPECT_EQ(engine.undoFirewallAction("5000\tFTP\tname"), 2);
}

// A record is undone whole: a program path cut at a record limit would name another program,
// whose rule would go instead.
// An engine whose port rules of both protocols fail after their TCP rule was added, as when the
// firewall refuses the UDP rule.
class UdpRefusingWini : public TestWini {
 public:
  int addFirewallPort(FirewallPortRecord* rule) override {
    if (rule->protocols != (kFirewallTcp | kFirewallUdp)) return TestWini::addFirewallPort(rule);
    rule->added = 0;
    if (plat::firewallFindPort(rule->port, plat::kFirewallProtocolTcp, nullptr) ==
            plat::FW_E_NOT_FOUND &&
        plat::firewallAddPort(rule->port, plat::kFirewallProtocolTcp,
                              std::string(rule->name.c_str()) + " TCP", nullptr) == plat::FW_S_OK) {
      rule->added = kFirewallTcp;
    }
    return 2;
  }
};

// The part of a port rule added before the rest failed is removed again: no record names it, so
// no uninstallation would ever close it. A rule another program had made stays.
TEST(ActionsFirewall, APortRuleThatFailsHalfWayLeavesNothingOpen) {
  plat::testing::ScopedMachineRoot root;
  ASSERT_EQ(plat::firewallAddPort(6000, plat::kFirewallProtocolTcp, "Other program", nullptr),
            plat::FW_S_OK);
  CapturingConsole debug;
  UdpRefusingWini engine;
  engine.setDebugLog(&debug, 3);
  ASSERT_EQ(engine.script.parse("<S><Firewall><Port Port=\"5000\">Tarn render</Port>"
                                "<Port Port=\"6000\">Tarn both</Port>"
                                "<Port Port=\"7000\" Protocol=\"UDP\">Tarn udp</Port>"
                                "</Firewall></S>"),
            0);
  plat::testing::ScopedTempFolder temp("firewall");
  PFileConsole sink;
  InstallLogWriter log(sink);
  ASSERT_EQ(log.open(plat::toWindowsPath(temp.file("install.log")).c_str()), 0);
  engine.installLog = &log;
  EXPECT_EQ(engine.runOwnStage(Wini::kStageFirewall, nullptr), -1);
  engine.installLog = nullptr;
  ASSERT_TRUE(log.close());
  EXPECT_EQ(readHostFile(temp.file("install.log")), "FIREWALL\tPORT\t7000\tUDP\tTarn udp\r\n");
  EXPECT_EQ(plat::firewallFindPort(5000, plat::kFirewallProtocolTcp, nullptr),
            plat::FW_E_NOT_FOUND);
  plat::FirewallPort port;
  ASSERT_EQ(plat::firewallFindPort(6000, plat::kFirewallProtocolTcp, &port), plat::FW_S_OK);
  EXPECT_EQ(port.name, "Other program");
  EXPECT_TRUE(debug.hasLineContaining(
      "ERROR: The firewall rule added before the failure is removed (PORT\t5000\tTCP\tTarn "
      "render)"));
}

TEST(ActionsFirewall, TheUndoOfALongProgramPathRemovesThatProgramsRuleOnly) {
  plat::testing::ScopedMachineRoot root;
  const std::string program = "C:\\Tarn\\" + std::string(2700, 'a') + ".exe";
  const std::string prefix = program.substr(0, 2598);
  ASSERT_EQ(plat::firewallAddApplication(prefix, "Other program", nullptr), plat::FW_S_OK);
  ASSERT_EQ(plat::firewallAddApplication(program, "Tarn", nullptr), plat::FW_S_OK);
  TestWini engine;
  EXPECT_TRUE(engine.undoFirewallLine(("APP\t" + program).c_str(), nullptr));
  EXPECT_EQ(readHostFile(plat::firewallStorePath()), "APP\t1\t" + prefix + "\tOther program\n");
}

TEST(ActionsFirewall, ServiceOffIsShownAndReportedButFailsNothing) {
  plat::testing::ScopedMachineRoot root;
  writeHostFile(plat::firewallSwitchPath(), "");
  StageRun stage(
      "<S><Firewall><Port Port=\"5000\">Tarn</Port>"
      "<Application Target=\"C:\\Tarn\\tarn.exe\">Tarn</Application></Firewall></S>");
  std::string records;
  EXPECT_EQ(stage.run(Wini::kStageFirewall, &records), 0);
  EXPECT_EQ(records, "");
  EXPECT_EQ(stage.ui
                .callsStartingWith("addLogLine(\"Firewall: Service is NOT switched on and no "
                                   "exceptions can be added!\"")
                .size(),
            2u);
  EXPECT_EQ(stage.engine.reportList->count(), 2);
  EXPECT_TRUE(stage.debug.hasLineContaining("WARNING: (Firewall Port) CoCreateInstance failed"));

  FirewallPortRecord rule;
  rule.clear();
  rule.port = 1;
  rule.name = "x";
  TestWini engine;
  EXPECT_EQ(engine.addFirewallPort(&rule), 2);  // no protocol bit
  EXPECT_EQ(engine.addFirewallApp(nullptr, "x", nullptr), 2);
  EXPECT_EQ(engine.removeFirewallApp("C:\\Tarn\\tarn.exe"), 1);
}

}  // namespace
