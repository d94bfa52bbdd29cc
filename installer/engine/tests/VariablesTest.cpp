// Variables: lookup with modifiers, built-in and environment names, [NAME] and $NAME expansion,
// stores and recalculation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/testing/TestEngine.h"
#include "plat/Env.h"
#include "plat/Process.h"
#include "tutils/PathText.h"
#include "tutils/TempFolders.h"

namespace {

// An environment variable set for one test and removed afterwards.
struct ScopedEnv {
  std::string name;
  ScopedEnv(const char* n, const char* value) : name(n) { plat::setEnv(name, value); }
  ~ScopedEnv() { plat::setEnv(name, ""); }
};

TEST(EngineVariables, ModifiersSelectPartsOfTheValue) {
  TestEngine t;
  t.engine.setVariable("NAME", "C:/Program Files/App");
  t.engine.setVariable("SHORT", "abc");
  struct Case {
    const char* reference;
    const char* expected;
    const char* warning;  // a log line that must appear, or null
  } cases[] = {
      {"NAME", "C:/Program Files/App", nullptr},
      {"name", "C:/Program Files/App", nullptr},  // names ignore ASCII case
      {"NAME:", "C:/Program Files/App", nullptr},
      {"NAME:3", "Program Files/App", nullptr},
      {"NAME:0:2", "C:", nullptr},
      {"NAME:3:7", "Program", nullptr},
      {"NAME:#Program :#/", "Files", nullptr},
      {"NAME::#/", "C:", nullptr},
      {"NAME:#/:#/", "Program Files", nullptr},
      {"NAME:#missing", "C:/Program Files/App", nullptr},
      {"NAME:3:#missing", "Program Files/App", nullptr},
      {"NAME:100", "", nullptr},
      {"NAME:0:0", "", nullptr},
      {"NAME:5:-3", "", nullptr},
      {"NAME:-2", "C:/Program Files/App", nullptr},  // never reads before the value
      {"NAME:0:100", "C:/Program Files/App", nullptr},
      {"SHORT:5", "", nullptr},
      {"NAME:x", "C:/Program Files/App",
       "WARNING: Invalid modifier used for substring of a variable: [NAME:x]"},
      {"NAME:3:y", "Program Files/App",
       "WARNING: Invalid modifier used for length of a substring of variable: [NAME:3:y]"},
      {":NAME", "<undefined>", nullptr},
      {"MISSING", "<undefined>", nullptr},
  };
  for (const Case& c : cases) {
    t.log.clearLines();
    EXPECT_EQ(t.value(c.reference), c.expected) << c.reference;
    if (c.warning) {
      EXPECT_TRUE(t.log.hasLineContaining(c.warning)) << c.reference;
    } else {
      EXPECT_TRUE(t.log.lines().empty()) << c.reference;
    }
  }
}

TEST(EngineVariables, LookupResultsAndDestinations) {
  TestEngine t;
  t.engine.setVariable("FIRST", "1");
  t.engine.setVariable("SECOND", "two");
  EXPECT_EQ(t.engine.getVariable("SECOND", nullptr, 0), 1);
  EXPECT_EQ(t.engine.getVariable("first:0:1", nullptr, 0), 0);
  EXPECT_EQ(t.engine.getVariable("WX_PORT", nullptr, 0), -2);
  EXPECT_EQ(t.engine.getVariable("", nullptr, 0), -1);
  EXPECT_EQ(t.engine.getVariable(nullptr, nullptr, 0), -1);

  // An undefined name leaves the destination as it was; a found value is cut to size - 1.
  char buffer[3] = "xy";
  EXPECT_EQ(t.engine.getVariable("NOPE", buffer, sizeof buffer), -1);
  EXPECT_STREQ(buffer, "xy");
  EXPECT_EQ(t.engine.getVariable("SECOND", buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "tw");

  // A cut never splits a character: "é" does not fit after "a" in three bytes.
  t.engine.setVariable("WIDE", "a\xC3\xA9z");
  EXPECT_EQ(t.engine.getVariable("WIDE", buffer, sizeof buffer), 2);
  EXPECT_STREQ(buffer, "a");
}

TEST(EngineVariables, DefaultsOfStoredBuiltInAndEnvironmentNames) {
  TestEngine t;
  ScopedEnv env("ENGINE_TEST_DEFAULT_ENV", "from-env");
  t.engine.defineVariable("DIR", "C:/now", nullptr, 0, "C:/default");
  char buffer[64] = "untouched";
  EXPECT_EQ(t.engine.getVariableDefault("DIR:0:2", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "C:/default");  // the whole default: no modifiers
  EXPECT_EQ(t.engine.getVariableDefault("$ENGINE_TEST_DEFAULT_ENV:0:4", buffer, sizeof buffer), -2);
  EXPECT_STREQ(buffer, "from");
  EXPECT_EQ(t.engine.getVariableDefault("WX_PORT", buffer, sizeof buffer), -2);
  EXPECT_STREQ(buffer, "win");
  std::strcpy(buffer, "untouched");
  EXPECT_EQ(t.engine.getVariableDefault("NOPE", buffer, sizeof buffer), -1);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(t.engine.getVariableDefault(nullptr, buffer, sizeof buffer), -1);
  EXPECT_EQ(t.engine.getVariableDefault("DIR", nullptr, 0), -1);
}

TEST(EngineVariables, BuiltInNames) {
  TestEngine t;
  char temp[TUtils::kPathBufferSize];
  ASSERT_EQ(tempDirectory(temp, sizeof temp), 0);
  std::string program = plat::programPath();
  std::string programFolder = program.substr(0, program.find_last_of("\\/") + 1);
  std::string programName = program.substr(program.find_last_of("\\/") + 1);
  t.engine.payloadPath = "C:\\Downloads\\product-setup.bin";

  struct Case {
    const char* reference;
    std::string expected;
  } cases[] = {
      {"GUI_INSTALL", "0"},
      {"WX_PORT", "win"},
      {"OPERATING_SYSTEM", "win"},
      {"operating_system", "win"},
      {"TEMP_DIR", temp},
      {"INSTALLER_DIR", programFolder},
      {"INSTALLER_FILE_NAME", programName},
      {"INSTALLER_BINARY_NAME", "product-setup.bin"},
      {"INSTALLER_BINARY_NAME:0:7", "product"},
  };
  for (const Case& c : cases) EXPECT_EQ(t.value(c.reference), c.expected) << c.reference;
  EXPECT_EQ(programFolder.back(), '\\');

  t.engine.guiFlag = 1;
  EXPECT_EQ(t.value("GUI_INSTALL"), "1");
  t.engine.payloadPath = "";
  EXPECT_EQ(t.value("INSTALLER_BINARY_NAME"), "");

  // Built-in names cannot be stored, changed or reset.
  EXPECT_EQ(t.engine.setVariable("GUI_INSTALL", "0"), -1);
  EXPECT_EQ(t.engine.defineVariable("gui_install", "0", nullptr, 0, nullptr), -1);
  EXPECT_EQ(t.engine.setVariableDefault("TEMP_DIR", "x"), -1);
  EXPECT_EQ(t.engine.resetVariable("WX_PORT", 2), -1);
  EXPECT_EQ(t.engine.variables.count(), 0);
  EXPECT_EQ(t.value("GUI_INSTALL"), "1");
}

TEST(EngineVariables, EnvironmentNames) {
  TestEngine t;
  ScopedEnv path("ENGINE_TEST_PATH", "/usr/bin:/bin");
  EXPECT_EQ(t.value("$ENGINE_TEST_PATH"), "/usr/bin:/bin");
  EXPECT_EQ(t.value("$ENGINE_TEST_PATH:0:3"), "/us");
  // A "$" after "[" opens a reference as a name character does.
  char expanded[64] = {};
  EXPECT_EQ(t.engine.expandVariables("<[$ENGINE_TEST_PATH:0:4]>", expanded, sizeof expanded, true),
            7);
  EXPECT_STREQ(expanded, "</usr>");
  EXPECT_EQ(t.engine.getVariable("$ENGINE_TEST_PATH", nullptr, 0), -2);

  char buffer[16] = "untouched";
  EXPECT_EQ(t.engine.getVariable("$ENGINE_TEST_UNSET", buffer, sizeof buffer), -1);
  EXPECT_STREQ(buffer, "");
  EXPECT_TRUE(t.log.hasLineContaining(
      "WARNING: Environment variable \"ENGINE_TEST_UNSET\" is not defined!"));

  // Stores of "$" names set the process environment and store nothing.
  ScopedEnv cleanup("ENGINE_TEST_SET", "");
  EXPECT_EQ(t.engine.setVariable("$ENGINE_TEST_SET", "1"), -1);
  EXPECT_EQ(plat::getEnv("ENGINE_TEST_SET").value_or("<unset>"), "1");
  EXPECT_EQ(t.engine.defineVariable("$ENGINE_TEST_SET", nullptr, nullptr, 0, "dflt"), -1);
  EXPECT_EQ(plat::getEnv("ENGINE_TEST_SET").value_or("<unset>"), "dflt");
  EXPECT_EQ(t.engine.setVariable("$ENGINE_TEST_SET", nullptr), -1);  // empty removes it
  EXPECT_FALSE(plat::getEnv("ENGINE_TEST_SET").has_value());
  EXPECT_EQ(t.engine.variables.count(), 0);
  EXPECT_EQ(t.engine.resetVariable("$ENGINE_TEST_PATH", 2), -1);
}

TEST(EngineVariables, ExpandReferences) {
  TestEngine t;
  t.engine.setVariable("NAME", "abc");
  t.engine.setVariable("Q", "it's");
  struct Case {
    const char* text;
    bool stopOnMissing;
    const char* expected;
    int result;
    const char* warning;
  } cases[] = {
      {"x[NAME]y", false, "xabcy", 6, nullptr},
      {"[name:1][NAME:0:1]", false, "bca", 4, nullptr},
      {"[ NAME]", false, "[ NAME]", 8, nullptr},
      {"[#x]", false, "[#x]", 5, nullptr},
      {"[-1]", false, "[-1]", 5, nullptr},
      {"a[", false, "a[]", 4, "WARNING: Variable [] is not initialized in the expression: \"a[\""},
      {"[UNDEFINED]", false, "[UNDEFINED]", 12,
       "WARNING: Variable [UNDEFINED] is not initialized in the expression: \"[UNDEFINED]\""},
      {"a[UNDEFINED]b", true, "", 0, "WARNING: Variable [UNDEFINED] is not initialized"},
      {"[MISSING", false, "[MISSING]", 10, "WARNING: Variable [MISSING] is not initialized"},
      {"[NAME", false, "abc", 4, nullptr},
      {"[A[B]]", false, "[A[B]]", 7, "WARNING: Variable [A[B] is not initialized"},
      {"[Q][NAME]", false, "it'sabc", 8, nullptr},  // values are not expanded again
      {"", false, "", 0, nullptr},
  };
  for (const Case& c : cases) {
    t.log.clearLines();
    char buffer[64] = "garbage";
    EXPECT_EQ(t.engine.expandVariables(c.text, buffer, sizeof buffer, c.stopOnMissing), c.result)
        << c.text;
    EXPECT_STREQ(buffer, c.expected) << c.text;
    if (c.warning) {
      EXPECT_TRUE(t.log.hasLineContaining(c.warning)) << c.text;
    } else {
      EXPECT_TRUE(t.log.lines().empty()) << c.text;
    }
  }
  char buffer[8] = "garbage";
  EXPECT_EQ(t.engine.expandVariables(nullptr, buffer, sizeof buffer, false), 0);
  EXPECT_STREQ(buffer, "");
}

TEST(EngineVariables, ExpansionCountsTheWholeLengthWhateverTheDestination) {
  TestEngine t;
  t.engine.setVariable("NAME", "abc");
  t.engine.setVariable("E", "\xC3\xA9\xC3\xA9");  // two two-byte characters
  struct Case {
    const char* text;
    int size;
    const char* expected;
    int result;
  } cases[] = {
      {"x[NAME]y", 4, "xab", 6},    // a terminated prefix
      {"x[NAME]y", 6, "xabcy", 6},  // exactly fits
      {"x[NAME]y", 1, "", 6},
      {"ab[E]", 5, "ab\xC3\xA9", 7},  // cut before the second character, not inside it
      {"ab[E]", 4, "ab", 7},
      {"[E]z", 4, "\xC3\xA9", 6},
  };
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(t.engine.expandVariables(c.text, buffer, c.size, false), c.result) << c.text;
    EXPECT_STREQ(buffer, c.expected) << c.text << " " << c.size;
  }
  EXPECT_EQ(t.engine.expandVariables("x[NAME]y", nullptr, 0, false), 6);
}

TEST(EngineVariables, TooLongReferenceIsLookedUpCutReportedAndKeptWhole) {
  TestEngine t;
  std::string reference(1100, 'R');
  std::string text = "[" + reference + "]";
  char buffer[2048];
  EXPECT_EQ(t.engine.expandVariables(text.c_str(), buffer, sizeof buffer, false), 1100 + 2 + 1);
  EXPECT_EQ(std::string(buffer), text);
  // The log line itself is cut at 1023 bytes, inside the reference.
  ASSERT_EQ(t.log.lines().size(), 2u);
  EXPECT_EQ(t.log.lines()[0].rfind("WARNING: Variable [" + std::string(1000, 'R'), 0), 0u);

  // A file's long bracketed run (no variable) comes back as it was, beyond the lookup's 1023 bytes
  // and the 1560 bytes of a value, closed or not.
  std::string numbers = "[1";
  while (numbers.size() < 3000) numbers += ", " + std::to_string(numbers.size());
  for (const std::string& content :
       {"values = " + numbers + "]\nnext [NAME]\n", "tail " + numbers}) {
    t.engine.setVariable("NAME", "abc");
    std::string expected = content;
    const size_t name = expected.find("[NAME]");
    if (name != std::string::npos) expected.replace(name, 6, "abc");
    if (content.back() != '\n') expected += "]";
    std::vector<char> out(8192);
    EXPECT_EQ(
        t.engine.expandVariables(content.c_str(), out.data(), static_cast<int>(out.size()), false),
        static_cast<int>(expected.size()) + 1);
    EXPECT_EQ(std::string(out.data()), expected);
  }
}

TEST(EngineVariables, DollarTemplates) {
  TestEngine t;
  ScopedEnv home("ENGINE_TEST_HOME", "/home/q");
  t.engine.setVariable("B", "C:/dir");
  t.engine.setVariable("B_2", "x");
  struct Case {
    const char* templateText;
    int size;
    int result;
    const char* expected;  // checked on success only
  } cases[] = {
      {"$B/sub", 64, 1, "C:/dir/sub"},
      {"$b/sub", 64, 1, "C:/dir/sub"},
      {"$B_2/$B", 64, 1, "x/C:/dir"},
      {"$B_2$B", 64, 0, nullptr},  // "$" continues a name: B_2$B is undefined
      {"$$ENGINE_TEST_HOME/bin", 64, 1, "/home/q/bin"},
      {"$B:0:2", 64, 1, "C:/dir:0:2"},  // ":" ends the name
      {"$WX_PORT", 64, 1, "win"},
      {"", 64, 1, ""},
      {"no references", 64, 1, "no references"},
      {"$B/sub", 11, 1, "C:/dir/sub"},
      {"$B/sub", 10, 0, nullptr},  // no room for the NUL
      {"$UNDEFINED/x", 64, 0, nullptr},
      {"a$", 64, 0, nullptr},
      {"a$/b", 64, 0, nullptr},
  };
  for (const Case& c : cases) {
    char buffer[64];
    EXPECT_EQ(t.engine.expandDollarVariables(c.templateText, buffer, c.size), c.result)
        << c.templateText << " " << c.size;
    if (c.expected) {
      EXPECT_STREQ(buffer, c.expected) << c.templateText;
    }
  }
}

TEST(EngineVariables, StoresCollapseDoubledSeparatorsButKeepMeaningfulPairs) {
  TestEngine t;
  struct Case {
    const char* value;
    const char* stored;
  } cases[] = {
      {"a//b///c", "a/b/c"},
      {"x\\/y", "x/y"},  // a backslash and a slash: the slash alone
      {"C:\\dir\\\\sub\\", "C:\\dir\\sub\\"},
      {"https://host/a//b", "https://host/a/b"},
      {"file:///C:/x", "file:///C:/x"},
      {"ab://b", "ab://b"},
      {"a://b", "a:/b"},                     // one letter is a drive, not a scheme
      {"C:\\\\Tarn\\bin", "C:\\Tarn\\bin"},  // "C:\\" + "\\Tarn": the drive's run collapses
      {"D://x", "D:/x"},
      {"1://b", "1:/b"},        // not a letter before the colon
      {"see: //x", "see: /x"},  // not directly after the colon
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\\\x\\\\y", "\\\\\\x\\y"},  // only the run at the start is kept
      {"//server/share//x", "//server/share/x"},
      {"", ""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(t.engine.setVariable("V", c.value), 0) << c.value;
    EXPECT_EQ(t.value("V"), c.stored) << c.value;
  }
  t.engine.defineVariable("D", "a//b", "$V//x", 0, "c\\\\d");
  const VariableRecord* d = t.record("D");
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->value, "a/b");
  EXPECT_STREQ(d->templateText, "$V/x");
  EXPECT_STREQ(d->defaultValue, "c\\d");
}

TEST(EngineVariables, SetVariableCreatesOrChangesAStoredVariable) {
  TestEngine t;
  EXPECT_EQ(t.engine.setVariable("InstallDir", "C:/A"), 0);
  const VariableRecord* r = t.record("INSTALLDIR");
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->name, "InstallDir");
  EXPECT_STREQ(r->templateText, "");
  EXPECT_STREQ(r->defaultValue, "");
  EXPECT_EQ(r->recalculate, 0);

  t.engine.defineVariable("INSTALLDIR", nullptr, "$PROGRAMS/App", 1, nullptr);
  EXPECT_EQ(t.record("INSTALLDIR")->recalculate, 1);
  // A null value keeps the value; the name is written again as given; the flag is cleared.
  EXPECT_EQ(t.engine.setVariable("installdir", nullptr), 0);
  r = t.record("INSTALLDIR");
  EXPECT_STREQ(r->name, "installdir");
  EXPECT_STREQ(r->value, "C:/A");
  EXPECT_EQ(r->recalculate, 0);
  EXPECT_EQ(t.engine.variables.count(), 1);

  EXPECT_EQ(t.engine.setVariable("", "x"), -1);
  EXPECT_EQ(t.engine.setVariable(nullptr, "x"), -1);
  // A name holding ":" would be found as another variable by every lookup: refused.
  EXPECT_EQ(t.engine.setVariable("INSTALLDIR:0:1", "x"), -1);
  EXPECT_STREQ(t.record("INSTALLDIR")->value, "C:/A");
  EXPECT_EQ(t.engine.setVariable("NULLVALUE", nullptr), 0);
  EXPECT_EQ(t.value("NULLVALUE"), "");

  // Texts are cut to their fields: 1023 bytes of name, a path buffer of value.
  std::string longName(1100, 'n');
  std::string longValue(2000, 'v');
  EXPECT_EQ(t.engine.setVariable(longName.c_str(), longValue.c_str()), 0);
  const VariableRecord& last = t.engine.variables.at(t.engine.variables.count() - 1);
  EXPECT_EQ(last.name.length(), 1023);
  EXPECT_EQ(last.value.length(), TUtils::kPathBufferSize - 1);
}

TEST(EngineVariables, LookupsFollowTheTableAsItChanges) {
  TestEngine t;
  for (int i = 0; i < 500; ++i) {
    const std::string n = std::to_string(i);
    ASSERT_EQ(t.engine.setVariable(("Var" + n).c_str(), ("value " + n).c_str()), 0);
  }
  ASSERT_EQ(t.engine.variables.count(), 500);
  for (int i = 0; i < 500; i += 7)
    EXPECT_EQ(t.engine.getVariable(("VAR" + std::to_string(i)).c_str(), nullptr, 0), i);
  EXPECT_EQ(t.engine.getVariable("Var500", nullptr, 0), -1);
  EXPECT_EQ(t.engine.setVariable("vAR7", "changed"), 0);
  EXPECT_EQ(t.engine.variables.count(), 500);
  EXPECT_EQ(t.value("Var7"), "changed");

  // The table emptied, refilled, and a record renamed in place by hand.
  t.engine.variables.clear();
  EXPECT_EQ(t.engine.getVariable("Var7", nullptr, 0), -1);
  EXPECT_EQ(t.engine.setVariable("Var7", "again"), 0);
  EXPECT_EQ(t.engine.getVariable("VAR7", nullptr, 0), 0);
  t.engine.variables.at(0).name = "Renamed";
  EXPECT_EQ(t.engine.getVariable("Var7", nullptr, 0), -1);
  EXPECT_EQ(t.engine.getVariable("RENAMED", nullptr, 0), 0);
}

TEST(EngineVariables, DefineAndSetDefault) {
  TestEngine t;
  EXPECT_EQ(t.engine.defineVariable("A", nullptr, nullptr, 0, "dflt"), 0);
  EXPECT_STREQ(t.record("A")->value, "dflt");  // a new variable without value takes its default
  EXPECT_EQ(t.engine.defineVariable("B", nullptr, nullptr, 0, nullptr), 0);
  EXPECT_STREQ(t.record("B")->value, "");

  // Changing: only the texts given are replaced; the flag is set from the argument.
  EXPECT_EQ(t.engine.defineVariable("A", "v", nullptr, 1, nullptr), 0);
  EXPECT_STREQ(t.record("A")->value, "v");
  EXPECT_STREQ(t.record("A")->defaultValue, "dflt");
  EXPECT_EQ(t.record("A")->recalculate, 1);

  EXPECT_EQ(t.engine.setVariableDefault("A", "d2"), 0);
  EXPECT_STREQ(t.record("A")->value, "v");
  EXPECT_STREQ(t.record("A")->defaultValue, "d2");
  EXPECT_EQ(t.record("A")->recalculate, 0);
  EXPECT_EQ(t.engine.setVariableDefault("C", "c-default"), 0);
  EXPECT_STREQ(t.record("C")->value, "c-default");
  EXPECT_EQ(t.engine.setVariableDefault(nullptr, "x"), -1);
  EXPECT_EQ(t.engine.defineVariable("", "x", nullptr, 0, nullptr), -1);
}

TEST(EngineVariables, AssignVariable) {
  TestEngine t;
  struct Case {
    const char* text;
    int result;
    const char* name;
    const char* value;
  } cases[] = {
      {"[CUSTOMIZE]='1'", 0, "CUSTOMIZE", "1"},
      {"[A]='x'", 0, "A", "x"},
      {"  [B] = 'two words' ", 0, "B", "two words"},
      {"[EMPTY]=''", 0, "EMPTY", ""},
      {"[C]='it's'", 0, "C", "it's"},    // from the first to the last apostrophe
      {"[D]='x", -1, nullptr, nullptr},  // a single apostrophe
      {"[]='x'", -1, nullptr, nullptr},  // no name
      {"[GUI_INSTALL]='1'", -1, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.engine.assignVariable(c.text), c.result) << c.text;
    if (c.name) {
      EXPECT_EQ(t.value(c.name), c.value) << c.text;
    }
  }
  EXPECT_EQ(t.value("D"), "<undefined>");
  EXPECT_EQ(t.engine.assignVariable(nullptr), -1);
}

TEST(EngineVariables, ResetVariable) {
  TestEngine t;
  t.engine.setVariable("BASE", "C:/base");
  t.engine.defineVariable("DIR", "changed", "$BASE/app", 0, "C:/default");

  EXPECT_EQ(t.engine.resetVariable("DIR", 2), 0);
  EXPECT_STREQ(t.record("DIR")->value, "C:/default");
  EXPECT_EQ(t.record("DIR")->recalculate, 0);

  EXPECT_EQ(t.engine.resetVariable("DIR", 1), 0);
  EXPECT_STREQ(t.record("DIR")->value, "C:/base/app");
  EXPECT_EQ(t.record("DIR")->recalculate, 1);

  t.engine.setVariable("DIR", "manual");
  EXPECT_EQ(t.engine.resetVariable("DIR", 0), 0);
  EXPECT_STREQ(t.record("DIR")->value, "C:/base/app");
  EXPECT_EQ(t.record("DIR")->recalculate, 0);

  // A template naming an undefined variable keeps the old value; the flag still follows the mode.
  t.engine.defineVariable("BROKEN", "old", "$NOWHERE/x", 0, nullptr);
  EXPECT_EQ(t.engine.resetVariable("BROKEN", 1), 0);
  EXPECT_STREQ(t.record("BROKEN")->value, "old");
  EXPECT_EQ(t.record("BROKEN")->recalculate, 1);

  EXPECT_EQ(t.engine.resetVariable("UNDEFINED", 2), -1);
  EXPECT_EQ(t.engine.resetVariable(nullptr, 2), -1);
}

TEST(EngineVariables, RecalculationRebuildsFlaggedVariables) {
  TestEngine t;
  t.engine.defineVariable("A", "", "$B/sub", 1, nullptr);
  EXPECT_EQ(t.engine.setVariable("B", "C:/dir"), 0);  // a new variable: no recalculation yet
  EXPECT_EQ(t.value("A"), "");
  EXPECT_EQ(t.engine.setVariable("B", "C:/dir"), 0);
  EXPECT_EQ(t.value("A"), "C:/dir/sub");

  // A flagged variable with an empty template is emptied; one whose template fails keeps its value
  // and the pass goes on.
  t.engine.defineVariable("EMPTY", "was", "", 1, nullptr);
  t.engine.defineVariable("FAILS", "kept", "$NOWHERE", 1, nullptr);
  t.engine.setVariable("B", "D:/other");
  EXPECT_EQ(t.value("EMPTY"), "");
  EXPECT_EQ(t.value("FAILS"), "kept");
  EXPECT_EQ(t.value("A"), "D:/other/sub");

  // Nothing is recalculated while defaults are read.
  t.engine.readingDefaults = 1;
  t.engine.setVariable("B", "E:/x");
  EXPECT_EQ(t.value("A"), "D:/other/sub");
  t.engine.readingDefaults = 0;

  // Recalculated values hold at most 1023 bytes; a longer expansion keeps the old value.
  t.engine.setVariable("B", std::string(1500, 'b').c_str());
  EXPECT_EQ(t.value("A"), "D:/other/sub");
  t.engine.defineVariable("WHOLE", "", "$B", 1, nullptr);
  t.engine.setVariable("B", std::string(1500, 'c').c_str());
  EXPECT_EQ(t.value("WHOLE"), std::string(1023, 'c'));
}

TEST(EngineVariables, RecalculationFollowsDependencies) {
  // BIN, SUB and TOOL depend on each other in a chain that the table order does not follow.
  TestEngine t;
  t.engine.defineVariable("BIN", "", "$SUB\\bin", 1, nullptr);
  t.engine.defineVariable("SUB", "", "$INSTALLDIR\\sub", 1, nullptr);
  t.engine.defineVariable("TOOL", "", "$BIN\\tool", 1, nullptr);
  t.engine.defineVariable("INSTALLDIR", "C:\\Old", nullptr, 0, nullptr);

  t.engine.setVariable("INSTALLDIR", "C:\\Apps");
  EXPECT_EQ(t.value("SUB"), "C:\\Apps\\sub");
  EXPECT_EQ(t.value("BIN"), "C:\\Apps\\sub\\bin");
  EXPECT_EQ(t.value("TOOL"), "C:\\Apps\\sub\\bin\\tool");

  t.engine.setVariable("INSTALLDIR", "D:\\New");
  EXPECT_EQ(t.value("TOOL"), "D:\\New\\sub\\bin\\tool");
}

TEST(EngineVariables, RecalculationSurvivesCyclesAndMentionsByPrefix) {
  TestEngine t;
  t.engine.defineVariable("X", "x0", nullptr, 0, nullptr);
  t.engine.defineVariable("P", "p0", "$Q", 1, nullptr);
  t.engine.defineVariable("Q", "q0", "$P", 1, nullptr);
  t.engine.defineVariable("AB", "ab0", "$X-ab", 1, nullptr);
  // "$AB" also counts as a mention of A; the order still works out.
  t.engine.defineVariable("A", "a0", "$X-a", 1, nullptr);
  t.engine.defineVariable("USESAB", "", "$AB+", 1, nullptr);

  t.engine.setVariable("X", "x1");
  EXPECT_EQ(t.value("AB"), "x1-ab");
  EXPECT_EQ(t.value("A"), "x1-a");
  EXPECT_EQ(t.value("USESAB"), "x1-ab+");
  // The cycle members are rebuilt once each, in a fixed order: one takes the other's old value.
  std::string p = t.value("P");
  std::string q = t.value("Q");
  EXPECT_TRUE((p == "q0" && q == "q0") || (p == "p0" && q == "p0")) << p << " " << q;
}

}  // namespace
