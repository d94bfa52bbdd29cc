// The questions of the dialog fields: what each asks, what it stores, unattended answers, aborted
// answers and fields whose condition is false.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ConsoleFixture.h"
#include "engine/FieldSpec.h"
#include "ui/console/Automated.h"
#include "ui/console/CheckboxField.h"
#include "ui/console/DirectoryField.h"
#include "ui/console/PasswordField.h"
#include "ui/console/PlainTextField.h"
#include "ui/console/RadioField.h"

namespace {

using namespace ConsoleInterface;

// A provider whose text questions are aborted (they answer 0).
class AbortingProvider : public ScriptedProvider {
 public:
  // Lets the base class handle the question as usual, then replaces its result with an abort. The
  // changed first byte would show up in the stored value if a caller used the buffer after a 0.
  int askString(const char* prompt, char* answer, int size, const char* current,
                const char* defaultValue, bool echo) override {
    ScriptedProvider::askString(prompt, answer, size, current, defaultValue, echo);
    answer[0] = 'x';  // whatever it left behind is not used
    return 0;
  }
};

// An engine with two variables: V, the one the fields ask about, and SHOW, which is 1 and serves
// the conditions. The script's C:/old is both the first value of V and its default; setVariable
// later changes the value and leaves the default alone.
struct FieldFixture : ScriptedEngine {
  FieldFixture() {
    load(script("<Fields/>",
                "<Value Name=\"V\" DataType=\"value\">C:/old</Value>"
                "<Value Name=\"SHOW\" DataType=\"value\">1</Value>"));
  }
  // A field of that type on the variable V (whose value is set first, when given).
  FieldSpec field(int type, const char* value, const char* content = "",
                  const char* description = "", const char* enable = "",
                  const char* condition = "") {
    // With a null value V keeps C:/old from the script; an empty string is a value and is set.
    if (value) engine.setVariable("V", value);
    // The condition comes before the description and the enable list here, unlike in the
    // parameters of this helper.
    return FieldSpec("Question", "V", type, 0, 0, content, condition, -1, -1, description, enable,
                     "", nullptr, nullptr, 0, 0, -1, -1, -1, -1, -1, -1, -1);
  }
};

// Each kind gets an answer with outer spaces, which shows its tidying. The folder loses them, its
// slashes turn into backslashes and the doubled one collapses, but the one at the end stays.
TEST(ConsoleFields, TextQuestionsStoreTheirAnswerTidiedByKind) {
  struct Case {
    const char* what;
    int type;
    const char* typed;
    const char* stored;
    // The provider's record of the question: "string" or "hidden" by the echo flag, then the label
    // and the current value as it was passed, not yet cleaned.
    const char* asked;
  };
  const Case cases[] = {
      {"directory: cleaned as a path", kFieldDirectory, "  D:/a//b/ ", "D:\\a\\b\\",
       "string Question [C:/old]"},
      {"edit box: trimmed", kFieldEditBox, "  two words  ", "two words",
       "string Question [C:/old]"},
      {"password: as typed, without echo", kFieldPassword, "  pass word ", "  pass word ",
       "hidden Question [C:/old]"},
  };
  for (const Case& c : cases) {
    FieldFixture f;
    ScriptedProvider provider;
    provider.answers = {c.typed};
    const FieldSpec spec = f.field(c.type, nullptr);
    std::unique_ptr<ConsoleField> question;
    if (c.type == kFieldDirectory) question = std::make_unique<DirectoryField>();
    if (c.type == kFieldEditBox) question = std::make_unique<PlainTextField>();
    if (c.type == kFieldPassword) question = std::make_unique<PasswordField>();
    EXPECT_EQ(question->ask(&spec, &provider, &f.engine), 1) << c.what;
    EXPECT_EQ(f.value("V"), c.stored) << c.what;
    EXPECT_EQ(provider.asked, std::vector<std::string>{c.asked}) << c.what;
  }
}

// The current value differs from the default on purpose: C:\old in the variable proves that the
// default was taken and not D:/changed. The result is still 1, because an abort with a usable
// default stores a value.
TEST(ConsoleFields, AnAbortedTextQuestionStoresTheDefault) {
  FieldFixture f;
  f.engine.setVariable("V", "D:/changed");
  AbortingProvider provider;
  const FieldSpec spec = f.field(kFieldDirectory, nullptr);
  EXPECT_EQ(DirectoryField().ask(&spec, &provider, &f.engine), 1);
  EXPECT_EQ(f.value("V"), "C:\\old");  // the default, cleaned
}

// A folder must be a full path: asked again at the console until it is one; given unattended (or
// left at a default that is not one when the question is aborted), nothing is stored and the run
// ends as a failure with the reason.
TEST(ConsoleFields, AFolderThatIsNotAFullPathIsAskedAgainOrEndsTheRun) {
  {
    // Two relative folders are refused and the third answer is accepted, so the provider is asked
    // three times and the run is not ended.
    FieldFixture f;
    ScriptedProvider provider;
    provider.answers = {"..\\x", "x", "D:/ok"};
    const FieldSpec spec = f.field(kFieldDirectory, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(DirectoryField().ask(&spec, &provider, &f.engine), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(f.value("V"), "D:\\ok");
    EXPECT_EQ(provider.asked.size(), 3u);
    EXPECT_EQ(out,
              "ERROR: The folder \"..\\x\" is not a full path (such as C:\\Folder): please enter "
              "another.\nERROR: The folder \"x\" is not a full path (such as C:\\Folder): please "
              "enter another.\n");
    EXPECT_EQ(f.engine.isFinished(), 0);
  }
  // Each folder lacks a part of a full path: "\x" has no drive, and "C:x" has one but is relative
  // to that drive's current folder. The unattended provider answers with the current value, so the
  // first refusal already ends the run.
  for (const char* folder : {"..\\..\\x", "\\x", "x", "C:x", ""}) {
    SCOPED_TRACE(folder);
    FieldFixture f;
    Automated automated(nullptr, false);
    const FieldSpec spec = f.field(kFieldDirectory, folder);
    EXPECT_EQ(DirectoryField().ask(&spec, &automated, &f.engine), -1);
    // The variable keeps its text exactly as set, since the refusal comes before anything is
    // stored.
    EXPECT_EQ(f.value("V"), folder);
    EXPECT_EQ(f.engine.isFinished(), 1);
    EXPECT_EQ(f.engine.getFailureSummary(),
              "ERROR: The folder \"" + std::string(folder) +
                  "\" is not a full path (such as C:\\Folder) for \"Question\"");
  }
  // Aborted, the default is taken: refused too when it is no full path.
  FieldFixture f;
  // The current value D:/typed is a full path, yet it does not rescue the aborted question: only
  // the default "relative" is tried, and it ends the run.
  f.engine.setVariableDefault("V", "relative");
  AbortingProvider provider;
  const FieldSpec spec = f.field(kFieldDirectory, "D:/typed");
  EXPECT_EQ(DirectoryField().ask(&spec, &provider, &f.engine), -1);
  EXPECT_EQ(f.value("V"), "D:/typed");
  EXPECT_EQ(f.engine.isFinished(), 1);
}

// SHOW is 1, so the condition is false: the result is 0, the provider is not called and V keeps
// its value.
TEST(ConsoleFields, AFieldWhoseConditionIsFalseIsNotAsked) {
  FieldFixture f;
  ScriptedProvider provider;
  const FieldSpec spec = f.field(kFieldCheckBox, "1", "", "", "", "[SHOW]==0");
  EXPECT_EQ(CheckboxField().ask(&spec, &provider, &f.engine), 0);
  EXPECT_TRUE(provider.asked.empty());
  EXPECT_EQ(f.value("V"), "1");
}

// A check box accepts 0 and 1. The list "a;b;c" has the indexes 0 to 2, so 3 is the first value
// beyond it. Other values are stored as -1, and ask still returns 1.
TEST(ConsoleFields, UnattendedCheckBoxesAndChoicesKeepOnlyValidValues) {
  struct Case {
    const char* what;
    int type;
    const char* value;
    const char* stored;
  };
  const Case cases[] = {
      {"check box 1", kFieldCheckBox, "1", "1"},
      {"check box 0", kFieldCheckBox, "0", "0"},
      {"check box 5 is no answer", kFieldCheckBox, "5", "-1"},
      {"check box text is no answer", kFieldCheckBox, "yes", "-1"},
      {"choice within the list", kFieldRadioButtons, "2", "2"},
      {"choice beyond the list", kFieldRadioButtons, "3", "-1"},
      {"negative choice", kFieldRadioButtons, "-2", "-1"},
  };
  for (const Case& c : cases) {
    FieldFixture f;
    // Captured only to keep it out of the test's own output; the text is not checked.
    testing::internal::CaptureStdout();
    Automated automated(nullptr, false);
    const FieldSpec spec = f.field(c.type, c.value, "a;b;c");
    if (c.type == kFieldCheckBox) {
      EXPECT_EQ(CheckboxField().ask(&spec, &automated, &f.engine), 1) << c.what;
    } else {
      EXPECT_EQ(RadioField().ask(&spec, &automated, &f.engine), 1) << c.what;
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(f.value("V"), c.stored) << c.what;
  }
}

// In the record '!' marks a disabled choice. The enable list "[SHOW]==0||[SHOW]==1" splits at '|'
// into a false, an empty and a true piece, and D has no piece at all, so only A is disabled.
TEST(ConsoleFields, ChoicesTakeTheirDescriptionsAndEnableConditions) {
  struct Case {
    const char* what;
    const char* content;
    const char* description;
    const char* enable;
    const char* asked;
  };
  const Case cases[] = {
      {"a description for each label", "Full;Viewer", "(all);(view)", "",
       "choice Question default 1 Full (all) Viewer (view)"},
      {"fewer descriptions", "Full;Viewer;Trial", "(all)", "",
       "choice Question default 1 Full (all) Viewer Trial"},
      {"more descriptions than labels: none is used", "Full", "(all);(view)", "",
       "choice Question default -1 Full"},
      {"conditions: false disables, empty or missing enables", "A;B;C;D", "",
       "[SHOW]==0||[SHOW]==1", "choice Question default 1 !A B C D"},
  };
  for (const Case& c : cases) {
    FieldFixture f;
    ScriptedProvider provider;
    // The provider picks index 1 whatever it is offered. In the case with a single label, V's
    // value 1 names no choice, so the default is -1, yet the picked 1 is still stored.
    provider.choice = 1;
    const FieldSpec spec = f.field(kFieldRadioButtons, "1", c.content, c.description, c.enable);
    EXPECT_EQ(RadioField().ask(&spec, &provider, &f.engine), 1) << c.what;
    EXPECT_EQ(provider.asked, std::vector<std::string>{c.asked}) << c.what;
    EXPECT_EQ(f.value("V"), "1") << c.what;
  }
}

// The words are passed as no, then yes, so the index of the answer equals the value to store and
// V's 1 makes yes the default. Unlike a text question, an aborted check box does not fall back to
// its default: -1 is stored.
TEST(ConsoleFields, CheckBoxesAskNoOrYesWithTheValueAsDefault) {
  FieldFixture f;
  ScriptedProvider provider;
  provider.yesNo = -1;  // aborted
  const FieldSpec spec = f.field(kFieldCheckBox, "1");
  EXPECT_EQ(CheckboxField().ask(&spec, &provider, &f.engine), 1);
  EXPECT_EQ(provider.asked, std::vector<std::string>{"yesno Question no/yes default 1"});
  EXPECT_EQ(f.value("V"), "-1");
}

}  // namespace
