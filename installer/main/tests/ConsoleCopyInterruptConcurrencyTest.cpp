// CTRL-C while the copy step runs, through the program entry in this process: a real SIGINT
// reaches the program's console control handler on its own thread, which posts the request; the
// console takes it up at the copy's next event pump, refuses it, and the installation goes on to
// its end with every file in place. (A terminal cannot hold the copy at a known point, so the
// signal is raised from the copy's first log line.)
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

// The console front end that sends the process a SIGINT at the first file the copy creates, and
// goes on once the console control thread has posted the request (*posted tells whether it did).
class InterruptedConsole : public ConsoleUI {
 public:
  InterruptedConsole(int uninstall, int ignoreErrors, int quiet, bool* posted)
      : ConsoleUI(uninstall, ignoreErrors, quiet), posted_(posted) {}

  int addLogLine(const char* text, bool flush) override {
    if (!interrupted_ && text && std::strncmp(text, "Create ", 7) == 0) {
      interrupted_ = true;
      ::kill(::getpid(), SIGINT);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!cancelRequestPending() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
      }
      *posted_ = cancelRequestPending();
    }
    return ConsoleUI::addLogLine(text, flush);
  }

 private:
  bool* posted_;
  bool interrupted_ = false;
};

// The program's services with the interrupted console.
class Services : public EntryServices {
 public:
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
    return new InterruptedConsole(uninstall, ignoreErrors, quiet, &posted);
  }
  void setFrontEndEngine(InstallerUI& ui, Installer& engine) override {
    static_cast<GenericUI&>(ui).setEngine(&engine);
  }
  int createInputProvider(InstallerUI& ui, const char* word, bool* automated) override {
    return static_cast<GenericUI&>(ui).createInputProvider(word, automated);
  }
  void messageBox(const char*, const char*, unsigned) override {}
};

TEST(InstallerConsoleCopyInterrupt, CtrlCWhileFilesAreCopiedIsRefusedAndTheInstallationGoesOn) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("copy-interrupt");
  const std::string payload = temp.file("payload.bin");
  const plat::testing::HostToolRun packed = plat::testing::runHostTool(
      {PACK_TOOL_PATH, "--payload-only", "--out=" + payload, kSample + "/install.xml"});
  ASSERT_EQ(packed.exitCode, 0) << packed.out << packed.err;
  // Saved answers: the licence accepted, the rest as the script has it.
  {
    std::ofstream answers(root.hostPath("C:\\answers.xml"), std::ios::binary);
    answers << "<DefValues>\n <Value Name=\"ACCEPTED\" DataType=\"literal\">1</Value>\n"
               "</DefValues>\n";
  }

  Services services;
  std::vector<std::string> args{"installer", "-bin=" + payload, "-gui=0",
                                "-configFile=C:\\answers.xml"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  testing::internal::CaptureStdout();
  const int result = wmain(static_cast<int>(argv.size()), argv.data(), services);
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(result, 0) << out;
  ASSERT_TRUE(services.madeConsole);
  EXPECT_TRUE(services.posted) << out;
  EXPECT_NE(out.find("\n[CTRL-C] The installation is running and can not be aborted!\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Aborting installation"), std::string::npos) << out;
  EXPECT_NE(out.find("Automatic installation was successful!"), std::string::npos) << out;
  for (const char* name : {"licence.rtf", "notes.md"}) {
    const std::string installed = std::string("C:\\Program Files\\Tarn\\docs\\") + name;
    ASSERT_TRUE(plat::exists(installed)) << installed << "\n" << out;
    EXPECT_TRUE(readHostFile(root.hostPath(installed)) == readHostFile(kSample + "/" + name))
        << name;
  }
}

}  // namespace
