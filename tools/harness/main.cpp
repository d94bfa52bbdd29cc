// installer_harness: loads an install script against the engine's test doubles (a fake OS engine
// and a recording front end) and prints what the engine decides, so that engine behaviour can be
// checked from the command line and compared with golden files.
//
//   installer_harness [--reg REGFILE]... [--config CONFIG] [--startup] SCRIPT [CHECKS] [-- ARG...]
//
// SCRIPT is an install.xml; it reaches the engine as the payload entry "install.xml", as it would
// from an installer's payload. The product texts and uninstall paths are printed first. CHECKS is a
// text file of commands, one per line, run in order; each prints one result line, followed by the
// debug-log lines it caused ("  log: ..."):
//
//   # text               echoed as it stands (blank lines too)
//   set NAME=VALUE       setVariable; "set NAME" alone passes a null value
//   define NAME|VALUE|TEMPLATE|RECALCULATE|DEFAULT
//                        defineVariable; a field of "-" passes null
//   default NAME=VALUE   setVariableDefault
//   assign TEXT          assignVariable of a [NAME]='value' text
//   reset NAME MODE      resetVariable
//   env NAME=VALUE       sets a process environment variable (an empty value removes it)
//   gui 0|1              the graphical-front-end flag of the engine
//   var REFERENCE        getVariable: its result and the value
//   expand TEXT          expandVariables: the needed length and the expansion
//   cond TEXT            evaluateCondition: 1, 0 or -1
//   product              prints the product texts and uninstall paths again
//   dialogs [uninstall]  readDialogs (of UninstallDialogs with "uninstall") into an emptied dialog
//                        list, then prints every dialog, sub-dialog, field, control, button,
//                        trigger and task with codes and colours
//   slot INDEX HEX       ColourTheme::setColour of the hexadecimal colour for a slot index
//   group NAME HEX       the same for a custom group
//   theme 0|1            the engine's theme flag, as reading a ColourTheme element sets it
//   colour TEXT          ColourTheme::colourFromText
//   prepare              prepareColourTheme, then prints the dialogs again
//
// Navigation commands drive the engine as a front end does. Each prints its result line, then the
// ordered trace of what it caused: the front end's calls ("ui: "), the fake engine's
// operating-system calls and installation steps ("os: "), each dialog activation with its result
// ("engine: ") and the debug log's lines ("log: "):
//
//   load [uninstall]     reads the product description, the dialogs (UninstallDialogs with
//                        "uninstall"), the control variables, the exclusions and the default values
//                        as the start-up does, and makes dialog 0 current
//   goto D | gosub D S   goToDialog | goToSubDialog
//   next [N] | back [N]  goNext | goBack (1 step by default)
//   shift N              shiftDialog
//   action TEXT          doButtonAction
//   click LABEL          presses the page's button with that label ("&" ignored): its Action, then
//                        its DialogShift
//   cancel | dlgcond | refresh
//                        requestCancel | evaluateDialogCondition | refreshTaskStates
//   taskstate D T S      setTaskState
//   triggers MASK D S    runTriggers
//   walk [MAX]           the console front end's loop: the current dialog entered, then goNext by
//                        one until the run is finished or aborted or a step fails (MAX steps, 50)
//   position | reports   the position and run flags | the report list
//   answer cancel|ignore 0|1
//                        the front end's confirmCancel and ignoreErrors answers
//   fake install|uninstall|legacy RESULT
//                        the scripted result of install, uninstall and uninstallLegacyApps
//   fake report LINE     a report line that a failing install adds
//   fake throw STEP [std] MESSAGE
//                        that step throws an InstallerError (a std::runtime_error with "std")
//   running NAME [FOLDER] | stopapp NAME
//                        a program of the fake machine starts running | stops
//   installed VIEW32 PUBLISHER|NAME
//                        an installed product of the fake machine
//   installerdir PATH    setInstallerDir (where config.xml is written)
//   uninstallrun PATH    opens that action log as the engine's: the run uninstalls from now on
//
// --reg imports a .reg file into the machine's registry first (the registry value sources read it);
// --config names a configuration file of saved answers; the arguments after "--" are the
// installer's command line (-VARIABLE_ arguments, cmdlinearg values). With --startup the engine
// runs its whole start-up (Installer::run) with a console front end that shows no dialog, at debug
// level 2, and the start-up's log lines are printed after "== start-up ==", among them the
// variables listing
// ("Installation variables used (n):"); the product texts and checks follow.
//
// Paths given on the command line are host paths. The exit code is 0, or 2 for a usage or file
// error (an output that cannot be written included).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/testing/CapturingConsole.h"
#include "DialogPrinter.h"
#include "engine/testing/FakeOsInstaller.h"
#include "NavigationCommands.h"
#include "engine/testing/RecordingUI.h"
#include "plat/Env.h"
#include "plat/FileHandle.h"
#include "plat/Paths.h"
#include "plat/RegistryIo.h"
#include "tutils/ParamList.h"
#include "tutils/PathText.h"

namespace {

bool readHostFile(const std::string& path, std::string* bytes) {
  // A folder opens as a stream that reads nothing: it would pass for an empty file.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *bytes = text.str();
  return true;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Prints the debug-log lines written since the last call.
class LogPrinter {
 public:
  explicit LogPrinter(CapturingConsole& log) : log_(log) {}
  void flush() {
    std::vector<std::string> lines = log_.lines();
    for (size_t i = printed_; i < lines.size(); ++i) std::cout << "  log: " << lines[i] << "\n";
    printed_ = lines.size();
  }
  // Counts the lines written so far as printed (a navigation trace printed them).
  void skip() { printed_ = log_.lines().size(); }

 private:
  CapturingConsole& log_;
  size_t printed_ = 0;
};

void printProductTexts(FakeOsInstaller& engine) {
  struct Getter {
    const char* label;
    int (Installer::*get)(char*, int);
  } getters[] = {
      {"Fullname", &Installer::getFullName},
      {"Title", &Installer::getTitle},
      {"MajorVersion", &Installer::getMajorVersion},
      {"VersionText", &Installer::getVersionText},
      {"Website", &Installer::getWebsite},
      {"Supportemail", &Installer::getSupportEmail},
      {"InstallHelpURL", &Installer::getInstallHelpUrl},
      {"InstallLogFile", &Installer::getInstallLogFile},
      {"InstallBackupFile", &Installer::getInstallBackupFile},
      {"UninstallCmd", &Installer::getUninstallCmd},
      {"UninstallXmlFile", &Installer::getUninstallXmlFile},
  };
  std::cout << "== product ==\n";
  for (const Getter& g : getters) {
    char buffer[TUtils::kPathBufferSize] = {};
    int result = (engine.*g.get)(buffer, sizeof buffer);
    std::cout << g.label << ": " << result << " " << quoted(buffer) << "\n";
  }
}

// Splits "NAME=VALUE"; false without "=".
bool splitAssignment(const std::string& text, std::string* name, std::string* value) {
  size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  *name = text.substr(0, eq);
  *value = text.substr(eq + 1);
  return true;
}

std::vector<std::string> splitFields(const std::string& text, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
    fields.push_back(text.substr(start, at - start));
  }
  fields.push_back(text.substr(start));
  return fields;
}

const char* orNull(const std::string& field) { return field == "-" ? nullptr : field.c_str(); }

// The text with CR, LF and TAB written as \r, \n and \t, so that each trace entry stays one line.
std::string visible(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out;
}

// Runs a navigation command with the trace attached to the engine, the front end and the debug log,
// then prints the trace.
bool runTraced(FakeOsInstaller& engine, RecordingUI& ui, CapturingConsole& log, LogPrinter& printer,
               const std::string& command, const std::string& rest) {
  CallTrace trace;
  engine.trace = &trace;
  ui.trace = &trace;
  log.trace = &trace;
  NavigationHarness harness{engine, ui, trace, std::cout};
  const bool ok = runNavigationCommand(harness, command, rest);
  engine.trace = nullptr;
  ui.trace = nullptr;
  log.trace = nullptr;
  for (const std::string& line : trace.takeNew()) std::cout << "  " << visible(line) << "\n";
  printer.skip();
  return ok;
}

// Runs one command line; false for a line it does not understand.
bool runCommand(FakeOsInstaller& engine, RecordingUI& ui, CapturingConsole& log,
                LogPrinter& printer, const std::string& line) {
  size_t space = line.find(' ');
  const std::string command = line.substr(0, space);
  const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
  std::string name;
  std::string value;

  if (isNavigationCommand(command)) {
    return runTraced(engine, ui, log, printer, command, rest);
  } else if (command == "set") {
    bool hasValue = splitAssignment(rest, &name, &value);
    if (!hasValue) name = rest;
    int result = engine.setVariable(name.c_str(), hasValue ? value.c_str() : nullptr);
    std::cout << "set " << name << ": " << result << "\n";
  } else if (command == "define") {
    std::vector<std::string> f = splitFields(rest, '|');
    if (f.size() != 5) return false;
    int result = engine.defineVariable(f[0].c_str(), orNull(f[1]), orNull(f[2]),
                                       static_cast<uint8_t>(std::atoi(f[3].c_str())), orNull(f[4]));
    std::cout << "define " << f[0] << ": " << result << "\n";
  } else if (command == "default") {
    if (!splitAssignment(rest, &name, &value)) return false;
    int result = engine.setVariableDefault(name.c_str(), value.c_str());
    std::cout << "default " << name << ": " << result << "\n";
  } else if (command == "assign") {
    std::cout << "assign " << rest << ": " << engine.assignVariable(rest.c_str()) << "\n";
  } else if (command == "reset") {
    std::vector<std::string> f = splitFields(rest, ' ');
    if (f.size() != 2) return false;
    int result = engine.resetVariable(f[0].c_str(), std::atoi(f[1].c_str()));
    std::cout << "reset " << f[0] << " " << f[1] << ": " << result << "\n";
  } else if (command == "env") {
    if (!splitAssignment(rest, &name, &value)) return false;
    plat::setEnv(name, value);
    std::cout << "env " << name << "\n";
  } else if (command == "gui") {
    engine.guiFlag = std::atoi(rest.c_str());
    std::cout << "gui " << engine.guiFlag << "\n";
  } else if (command == "var") {
    char buffer[TUtils::kPathBufferSize] = {};
    int result = engine.getVariable(rest.c_str(), buffer, sizeof buffer);
    std::cout << "var " << rest << ": " << result << " " << quoted(buffer) << "\n";
  } else if (command == "expand") {
    char buffer[4096] = {};
    int result = engine.expandVariables(rest.c_str(), buffer, sizeof buffer, false);
    std::cout << "expand " << quoted(rest) << ": " << result << " " << quoted(buffer) << "\n";
  } else if (command == "product") {
    printProductTexts(engine);
  } else if (command == "dialogs") {
    if (!rest.empty() && rest != "uninstall") return false;
    engine.dialogs.clear();
    std::cout << "dialogs" << (rest.empty() ? "" : " uninstall") << ": "
              << engine.readDialogs(!rest.empty()) << "\n";
    printDialogs(std::cout, engine);
  } else if (command == "slot" || command == "group") {
    std::vector<std::string> f = splitFields(rest, ' ');
    if (f.size() != 2) return false;
    const int colour = parseHexColour(f[1].c_str());
    if (command == "slot") {
      engine.colourTheme.setColour(colour, std::atoi(f[0].c_str()), nullptr);
    } else {
      engine.colourTheme.setColour(colour, kThemeCustomGroup, f[0].c_str());
    }
    std::cout << command << " " << f[0] << ": " << colourText(colour) << "\n";
  } else if (command == "theme") {
    engine.hasTheme = static_cast<uint8_t>(std::atoi(rest.c_str()));
    std::cout << "theme " << static_cast<int>(engine.hasTheme) << "\n";
  } else if (command == "colour") {
    std::cout << "colour " << quoted(rest) << ": "
              << colourText(engine.colourTheme.colourFromText(rest.c_str())) << "\n";
  } else if (command == "prepare") {
    engine.prepareColourTheme();
    std::cout << "prepare\n";
    printDialogs(std::cout, engine);
  } else if (command == "cond") {
    std::cout << "cond " << quoted(rest) << ": " << engine.evaluateCondition(rest.c_str()) << "\n";
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> regFiles;
  std::string configFile;
  bool startup = false;
  std::vector<std::string> positional;
  std::vector<std::string> commandLine;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      commandLine.assign(argv + i + 1, argv + argc);
      break;
    } else if (arg == "--reg" && i + 1 < argc) {
      regFiles.push_back(argv[++i]);
    } else if (arg == "--config" && i + 1 < argc) {
      configFile = argv[++i];
    } else if (arg == "--startup") {
      startup = true;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty() || positional.size() > 2) {
    std::cerr << "usage: installer_harness [--reg REGFILE]... [--config CONFIG] [--startup] SCRIPT "
                 "[CHECKS] [-- ARG...]\n";
    return 2;
  }
  std::string scriptBytes;
  if (!readHostFile(positional[0], &scriptBytes)) {
    std::cerr << "installer_harness: cannot read " << positional[0] << "\n";
    return 2;
  }
  std::string checks;
  const bool hasChecks = positional.size() == 2;
  if (hasChecks && !readHostFile(positional[1], &checks)) {
    std::cerr << "installer_harness: cannot read " << positional[1] << "\n";
    return 2;
  }
  for (const std::string& reg : regFiles) {
    if (plat::importRegistryFile(plat::toWindowsPath(reg)) != 0) {
      std::cerr << "installer_harness: cannot import " << reg << "\n";
      return 2;
    }
  }

  CapturingConsole log;
  FakeOsInstaller engine;
  engine.setDebugLog(&log, startup ? 2 : 1);
  LogPrinter printer(log);
  TUtils::ParamList parameters;
  PArray<TUtils::CharString> arguments(100);
  for (const std::string& a : commandLine) arguments.append(TUtils::CharString(a.c_str()));
  if (parameters.parseArgs(arguments) != 0) {
    std::cerr << "installer_harness: cannot parse the command line\n";
    return 2;
  }
  engine.setParameterList(&parameters);
  if (!configFile.empty()) engine.configFilePath = plat::toWindowsPath(configFile);

  // The script comes from the payload, as in an installer.
  engine.payload["install.xml"] = scriptBytes;
  if (startup) {
    std::cout << "== start-up ==\n";
    RecordingUI ui;
    int result = engine.run(&ui, &log);
    printer.flush();
    std::cout << "result: " << result << "\n";
  } else {
    int size = 0;
    TUtils::RefBuffer<unsigned char> script = engine.readPayloadFile("install.xml", &size);
    engine.script.parse(reinterpret_cast<const char*>(script.data));
  }

  printProductTexts(engine);
  printer.flush();

  RecordingUI navigationUi;
  if (hasChecks) {
    std::cout << "== checks ==\n";
    std::istringstream lines(checks);
    std::string line;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') {
        std::cout << line << "\n";
        continue;
      }
      if (!runCommand(engine, navigationUi, log, printer, line)) {
        std::cerr << "installer_harness: cannot run: " << line << "\n";
        return 2;
      }
      printer.flush();
    }
  }
  engine.actionLog.reset();
  // The output is what the harness is run for: one that does not reach its file whole (a full
  // disk) is a file error.
  if (!std::cout.flush()) {
    std::cerr << "installer_harness: cannot write the output\n";
    return 2;
  }
  return 0;
}
