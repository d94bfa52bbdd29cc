// Engine errors and the report list.
#include <gtest/gtest.h>

#include <string>

#include "engine/testing/RecordingUI.h"
#include "engine/InstallerError.h"
#include "engine/NonFatalError.h"
#include "engine/ReportList.h"
#include "tutils/PathText.h"

namespace {

TEST(EngineErrors, MessageIsFormattedAndCutTo4095Bytes) {
  std::string longText(5000, 'x');
  InstallerError error("%s", longText.c_str());
  EXPECT_EQ(std::string(error.getMessage()), std::string(4095, 'x'));

  InstallerError formatted("ERROR: %s (%d)", "disk full", 112);
  EXPECT_STREQ(formatted.getMessage(), "ERROR: disk full (112)");
  EXPECT_STREQ(InstallerError().getMessage(), "");
}

TEST(EngineErrors, CutNeverSplitsACharacter) {
  // 4094 ASCII bytes and then a two-byte character: the character does not fit whole.
  std::string text(4094, 'a');
  text += "\xC3\xA9";
  GenericError error("%s", text.c_str());
  EXPECT_EQ(std::string(error.getMessage()), std::string(4094, 'a'));
}

TEST(EngineErrors, CopiesCarryTheMessageAndCatchBySubclass) {
  InstallerError original("ERROR: %s", "lost");
  InstallerError copy(original);
  EXPECT_STREQ(copy.getMessage(), "ERROR: lost");

  // Rethrows the error in hand and tells the subclasses apart the way the firewall code does.
  auto kind = []() {
    try {
      throw;
    } catch (const NonFatalError& e) {
      return std::string("warning: ") + e.getMessage();
    } catch (const GenericError& e) {
      return std::string("error: ") + e.getMessage();
    }
  };
  try {
    throw NonFatalError("firewall %s", "off");
  } catch (const GenericError& e) {
    EXPECT_EQ(kind(), "warning: firewall off");
    EXPECT_STREQ(e.getMessage(), "firewall off");
  }
  try {
    throw InstallerError("copy failed");
  } catch (const GenericError& e) {
    EXPECT_EQ(kind(), "error: copy failed");
    EXPECT_STREQ(e.getMessage(), "copy failed");
  }
}

TEST(EngineReportList, AddsLinesCutToAPathBufferAndIgnoresNull) {
  ReportList list;
  list.addLine(std::string(2000, 'r').c_str());
  list.addLine(nullptr);
  list.addLine("second");
  ASSERT_EQ(list.count(), 2);

  char buffer[TUtils::kPathBufferSize];
  int size = sizeof buffer;
  EXPECT_EQ(list.line(0, buffer, &size), 1);
  EXPECT_EQ(std::string(buffer), std::string(TUtils::kPathBufferSize - 1, 'r'));
  size = sizeof buffer;
  EXPECT_EQ(list.line(1, buffer, &size), 1);
  EXPECT_STREQ(buffer, "second");
}

TEST(EngineReportList, LineReportsTheLengthWhenTheBufferIsTooSmall) {
  ReportList list;
  list.addLine("0123456789");
  char buffer[32] = "untouched";

  struct Case {
    char* dest;
    int size;
    int result;
    int sizeAfter;
    const char* text;
  } cases[] = {
      {buffer, 10, 0, 10, "untouched"},   // size not above the length: only the length
      {nullptr, 50, 0, 10, "untouched"},  // no destination: only the length
      {buffer, 11, 1, 11, "0123456789"},  // room for the line and its NUL
  };
  for (const Case& c : cases) {
    int size = c.size;
    EXPECT_EQ(list.line(0, c.dest, &size), c.result) << c.size;
    EXPECT_EQ(size, c.sizeAfter) << c.size;
    EXPECT_STREQ(buffer, c.text) << c.size;
  }
  int size = 5;
  EXPECT_EQ(list.line(1, buffer, &size), 0);
  EXPECT_EQ(list.line(-1, buffer, &size), 0);
  EXPECT_EQ(size, 5);
}

TEST(EngineReportList, ShowInUiFlushesAtEvery32ndLineAndAtTheEnd) {
  ReportList list;
  for (int i = 0; i < 70; ++i) list.addLine(("line " + std::to_string(i)).c_str());
  RecordingUI ui;
  list.showInUi(&ui, "Encountered errors during installation:");

  std::vector<std::string> logLines = ui.callsStartingWith("addLogLine(");
  ASSERT_EQ(logLines.size(), 72u);
  EXPECT_EQ(logLines[0], "addLogLine(\"Encountered errors during installation:\", 0)");
  for (int i = 0; i < 70; ++i) {
    bool flush = i == 0 || i == 32 || i == 64;
    EXPECT_EQ(logLines[static_cast<size_t>(i) + 1],
              "addLogLine(\"line " + std::to_string(i) + "\", " + (flush ? "1" : "0") + ")");
  }
  EXPECT_EQ(logLines[71], "addLogLine(null, 1)");
  // Events are pumped before the header and before every line.
  EXPECT_EQ(ui.callsStartingWith("pumpEventsNow(").size(), 71u);
  EXPECT_EQ(ui.calls[0], "pumpEventsNow()");
}

TEST(EngineReportList, ShowInUiWithoutHeaderOrFrontEnd) {
  ReportList list;
  list.addLine("only");
  list.showInUi(nullptr, "header");  // nothing to show it on

  RecordingUI ui;
  list.showInUi(&ui, nullptr);
  EXPECT_EQ(ui.transcript(), "pumpEventsNow()\naddLogLine(\"only\", 1)\naddLogLine(null, 1)");

  // No heading stands above nothing: an empty list, or one of empty lines, shows only the flush.
  RecordingUI empty;
  ReportList().showInUi(&empty, "header");
  EXPECT_EQ(empty.transcript(), "addLogLine(null, 1)");
  RecordingUI blank;
  ReportList blanks;
  blanks.addLine("");
  blanks.showInUi(&blank, "header");
  EXPECT_EQ(blank.transcript(), "addLogLine(null, 1)");
}

// The lines a front end's log has shown already are not shown again by showUnshownInUi; what it
// shows counts as shown after it; showInUi shows every line whatever was shown before.
TEST(EngineReportList, ShowUnshownInUiNamesEachLineOnce) {
  ReportList list;
  list.addLine("FAILED to create C:\\a");
  list.addLine("Error during: copying", false);
  RecordingUI first;
  list.showUnshownInUi(&first, "header");
  EXPECT_EQ(first.callsStartingWith("addLogLine("),
            (std::vector<std::string>{"addLogLine(\"header\", 0)",
                                      "addLogLine(\"Error during: copying\", 0)",
                                      "addLogLine(null, 1)"}));
  RecordingUI again;
  list.showUnshownInUi(&again, "header");
  EXPECT_EQ(again.transcript(), "addLogLine(null, 1)");
  // A null front end shows nothing, so the lines stay unshown.
  list.addLine("FAILED to delete C:\\b", false);
  list.showUnshownInUi(nullptr, "header");
  RecordingUI later;
  list.showUnshownInUi(&later, "header");
  EXPECT_EQ(later.callsStartingWith("addLogLine("),
            (std::vector<std::string>{"addLogLine(\"header\", 0)",
                                      "addLogLine(\"FAILED to delete C:\\b\", 0)",
                                      "addLogLine(null, 1)"}));
  RecordingUI all;
  list.showInUi(&all, "header");
  EXPECT_EQ(all.callsStartingWith("addLogLine(").size(), 5u);
}

}  // namespace
