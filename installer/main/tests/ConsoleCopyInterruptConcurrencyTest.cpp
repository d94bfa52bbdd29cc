// CTRL-C while the copy step runs, through the program entry in this process: a real SIGINT
// reaches the program's console control handler on its own thread, which posts the request; the
// console takes it up at the copy's next event pump, refuses it, and the installation goes on to
// its end with every file in place. Two CTRL-C in quick succession are refused twice. (A terminal
// cannot hold the copy at a known point, so the signals are raised from the copy's first log
// line.)
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "actions/wini/Wini.h"
#include "engine/CancelRequest.h"
#include "engine/EntryServices.h"
#include "engine/ProgramEntry.h"
#include "plat/FileOps.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "plat/testing/ScopedTempFolder.h"
#include "ui/console/ConsoleUI.h"

namespace {

const std::string kSample = CONSOLE_SAMPLE;

std::string readHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The console front end that sends the process SIGINTs at the first file the copy creates, each
// once the console control thread has posted the one before, and goes on once all are posted
// (*posted tells whether they were).
class InterruptedConsole : public ConsoleUI {
 public:
  InterruptedConsole(int uninstall, int ignoreErrors, int quiet, int interrupts, bool* posted)
      : ConsoleUI(uninstall, ignoreErrors, quiet), interrupts_(interrupts), posted_(posted) {}

  int addLogLine(const char* text, bool flush) override {
    if (!interrupted_ && text && std::strncmp(text, "Create ", 7) == 0) {
      interrupted_ = true;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      for (int i = 1; i <= interrupts_; ++i) {
        ::kill(::getpid(), SIGINT);
        while (pendingCancelRequests() < i && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::yield();
        }
      }
      *posted_ = pendingCancelRequests() == interrupts_;
    }
    return ConsoleUI::addLogLine(text, flush);
  }

 private:
  int interrupts_;
  bool* posted_;
  bool interrupted_ = false;
};

// The program's services with the interrupted console.
class Services : public EntryServices {
 public:
  explicit Services(int interrupts) : interrupts_(interrupts) {}
  bool madeConsole = false;
  bool posted = false;

  std::unique_ptr<Installer> createEngine(int debugLevel, int graphical,
                                          int ignoreErrors) override {
    return std::make_unique<Wini>(debugLevel, graphical, ignoreErrors);
  }
  void setConfigFile(Installer& engine, const char* path) override {
    static_cast<Wini&>(engine).setConfigFile(path);
  }
  int loadPayload(Installer& engine, const char* path, int64_t offset,
                  unsigned modeFlags) override {
    return engine.loadPayload(path, offset, modeFlags);
  }
  void closeActionLog(Installer& engine) override { static_cast<Wini&>(engine).closeActionLog(); }
  int64_t payloadOffset() override { return 0; }
  InstallerUI* createGraphicalFrontEnd(int, WxGUI** asWxGUI) override {
    if (asWxGUI) *asWxGUI = nullptr;
    return nullptr;
  }
  InstallerUI* createConsoleFrontEnd(int uninstall, int ignoreErrors, int quiet) override {
    madeConsole = true;
    return new InterruptedConsole(uninstall, ignoreErrors, quiet, interrupts_, &posted);
  }
  void setFrontEndEngine(InstallerUI& ui, Installer& engine) override {
    static_cast<GenericUI&>(ui).setEngine(&engine);
  }
  int createInputProvider(InstallerUI& ui, const char* word, bool* automated) override {
    return static_cast<GenericUI&>(ui).createInputProvider(word, automated);
  }
  void messageBox(const char*, const char*, unsigned) override {}

 private:
  int interrupts_;
};

const char kRefusal[] =
    "\n[CTRL-C] The installation of Tarn for SketchUp is running and cannot be stopped now: it "
    "will run to its end. To remove Tarn for SketchUp afterwards, uninstall it from the list of "
    "installed programs.\n";

size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The sample installed from saved answers with the given number of CTRL-C during its copy; the
// program's standard output.
struct InterruptedRun {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp{"copy-interrupt"};
  Services services;
  int result = -1;
  std::string out;

  explicit InterruptedRun(int interrupts) : services(interrupts) {
    const std::string payload = temp.file("payload.bin");
    const plat::testing::HostToolRun packed = plat::testing::runHostTool(
        {PACK_TOOL_PATH, "--payload-only", "--out=" + payload, kSample + "/install.xml"});
    EXPECT_EQ(packed.exitCode, 0) << packed.out << packed.err;
    {
      std::ofstream answers(root.hostPath("C:\\answers.xml"), std::ios::binary);
      answers << "<DefValues>\n <Value Name=\"ACCEPTED\" DataType=\"literal\">1</Value>\n"
                 "</DefValues>\n";
    }
    std::vector<std::string> args{"installer", "-bin=" + payload, "-gui=0",
                                  "-configFile=C:\\answers.xml"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    testing::internal::CaptureStdout();
    result = wmain(static_cast<int>(argv.size()), argv.data(), services);
    out = testing::internal::GetCapturedStdout();
  }
};

// Every CTRL-C was posted and refused, none aborted, and every file of the sample is in place.
void expectRefusedAndInstalled(const InterruptedRun& run, size_t refusals) {
  const std::string& out = run.out;
  EXPECT_EQ(run.result, 0) << out;
  ASSERT_TRUE(run.services.madeConsole);
  EXPECT_TRUE(run.services.posted) << out;
  EXPECT_EQ(countOf(out, kRefusal), refusals) << out;
  EXPECT_EQ(out.find("Aborting installation"), std::string::npos) << out;
  EXPECT_NE(out.find("Automatic installation was successful!"), std::string::npos) << out;
  for (const char* name : {"licence.rtf", "notes.md"}) {
    const std::string installed = std::string("C:\\Program Files\\Tarn\\docs\\") + name;
    ASSERT_TRUE(plat::exists(installed)) << installed << "\n" << out;
    EXPECT_TRUE(readHostFile(run.root.hostPath(installed)) == readHostFile(kSample + "/" + name))
        << name;
  }
}

TEST(InstallerConsoleCopyInterrupt, CtrlCWhileFilesAreCopiedIsRefusedAndTheInstallationGoesOn) {
  expectRefusedAndInstalled(InterruptedRun(1), 1);
}

TEST(InstallerConsoleCopyInterrupt, TwoCtrlCInQuickSuccessionAreEachRefused) {
  expectRefusedAndInstalled(InterruptedRun(2), 2);
}

}  // namespace
