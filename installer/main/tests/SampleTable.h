// The sample products of samples/ as the program tests run them: each sample, the product it
// registers, a file it installs, what its console pages take, and what the machine holds before
// it; and the three ways a user installs one without the window (on the console with answers
// typed, unattended, from saved answers), each into the folder the user chose.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ProgramMachine.h"

// The folder the user chooses (blanks and non-ASCII letters in its name, not a script's default).
inline constexpr char kChosenFolder[] = "C:\\Andere Programme\\T\xC3\xA4rn \xC3\x98 3";

// Where the tests keep a user's saved answers (a file of the user's: no run removes it).
inline constexpr char kSavedAnswersFile[] = "C:\\answers.xml";

// A sample, its product, what it installs, the answers its console pages take (their defaults but
// where a page needs a choice), and what the machine holds before it.
struct Sample {
  const char* name;
  std::string folder;                  // the sample's folder (host path)
  const char* product;                 // its registered full name
  const char* installedFile;           // a file it installs, relative to its folder
  std::vector<std::string> variables;  // what an unattended run needs on its command line
  std::string consoleAnswers;          // what a console run needs on its input
  std::string savedValues;  // the Value elements its saved answers need beside the folder
  // What the console shows at its first page that waits for the user, before the copy step; empty
  // when the sample has no such page.
  const char* firstPrompt;
  std::function<void(ProgramMachine&)> prepare;  // the machine before it (may be empty)
};

// Every sample of samples/ (console, product, gui, desktop), in that order.
const std::vector<Sample>& everySample();

// What the machine-wide actions sample needs before it installs: its variables, the host program's
// INI file and another program's firewall rule.
void prepareDesktop(ProgramMachine& m);

enum class FrontEnd { Console, Unattended, SavedAnswers };

// The name of a front end in a test's name ("OnTheConsole", "Unattended", "FromSavedAnswers").
std::string frontEndName(FrontEnd frontEnd);
// The same for GoogleTest's listing of a test's parameters.
void PrintTo(FrontEnd frontEnd, std::ostream* out);

// The saved answers that install the sample into kChosenFolder, in the documented format.
std::string savedAnswers(const Sample& sample);

// The arguments an installation of the sample through the front end takes (the installer's own
// "-gui=0" aside: ProgramMachine::install adds it), into kChosenFolder; from saved answers, those
// of kSavedAnswersFile (savedAnswers, which the test writes there).
std::vector<std::string> installArguments(const Sample& sample, FrontEnd frontEnd);
// The input an installation of the sample through the front end takes.
std::string installInput(const Sample& sample, FrontEnd frontEnd);
