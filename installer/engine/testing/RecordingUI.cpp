/*
 * Turns each front-end call into one line of text and returns a fixed or scripted answer without
 * showing anything. Lines go through record into calls, and also to the trace when one is set,
 * before any callback runs. Tests set the answers and callbacks first, let the engine drive the
 * object, then compare calls or the transcript with what they expect. The exact wording, spacing
 * and 1/0 form of booleans are thus what such comparisons depend on.
 */
#include "engine/testing/RecordingUI.h"

// Null stays without quotes, so it differs from the text "null", which is shown with them. Quotes
// and line breaks inside the text are not escaped.
std::string quotedOrNull(const char* text) {
  return text ? "\"" + std::string(text) + "\"" : std::string("null");
}

namespace {

// Joins numbers as they appear between the parentheses: {2, -1} becomes "2, -1". An empty result
// marks the first value, which gets no comma.
std::string args(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) {
    if (!out.empty()) out += ", ";
    out += std::to_string(v);
  }
  return out;
}

}  // namespace

std::vector<std::string> RecordingUI::callsStartingWith(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& c : calls) {
    // compare limits the range to the length of the line, so a line shorter than the prefix just
    // fails to match. An empty prefix selects everything.
    if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
  }
  return out;
}

std::string RecordingUI::transcript() const {
  std::string out;
  for (const std::string& c : calls) {
    // The break goes between lines only, so the transcript has none at its end.
    if (!out.empty()) out += "\n";
    out += c;
  }
  return out;
}

int RecordingUI::run() {
  record("run()");
  // The callback plays the part of the event loop. Calls it causes follow the "run()" line.
  return onRun ? onRun() : 0;
}

int RecordingUI::end() {
  record("end()");
  return 0;
}

int RecordingUI::showDialog(int dialog) {
  record("showDialog(" + args({dialog}) + ")");
  return 0;
}

int RecordingUI::showSubDialog(int dialog, int subDialog) {
  record("showSubDialog(" + args({dialog, subDialog}) + ")");
  return 0;
}

int RecordingUI::updateButtonsFromState(int dialog, int subDialog) {
  record("updateButtonsFromState(" + args({dialog, subDialog}) + ")");
  return 0;
}

int RecordingUI::refreshDialog(int dialog, int subDialog, int updateFlags, bool focusDefault) {
  record("refreshDialog(" + args({dialog, subDialog, updateFlags, focusDefault ? 1 : 0}) + ")");
  return 0;
}

int RecordingUI::reloadFields(int dialog, int subDialog) {
  record("reloadFields(" + args({dialog, subDialog}) + ")");
  return 0;
}

int RecordingUI::updateElementVisibility() {
  record("updateElementVisibility()");
  return 0;
}

void RecordingUI::showElements(int dialog, int subDialog, bool show) {
  record("showElements(" + args({dialog, subDialog, show ? 1 : 0}) + ")");
}

int RecordingUI::leaveDialog(int dialog) {
  record("leaveDialog(" + args({dialog}) + ")");
  return 0;
}

int RecordingUI::leaveSubDialog(int dialog, int subDialog) {
  record("leaveSubDialog(" + args({dialog, subDialog}) + ")");
  return 0;
}

int RecordingUI::storeDialogFields(int dialog) {
  record("storeDialogFields(" + args({dialog}) + ")");
  return 0;
}

int RecordingUI::storeSubDialogFields(int dialog, int subDialog) {
  record("storeSubDialogFields(" + args({dialog, subDialog}) + ")");
  return 0;
}

int RecordingUI::clearTasks() {
  record("clearTasks()");
  return 0;
}

int RecordingUI::closeSubDialog() {
  record("closeSubDialog()");
  return 0;
}

int RecordingUI::retainElement(const char* name) {
  record("retainElement(" + quotedOrNull(name) + ")");
  return 0;
}

int RecordingUI::confirmCancel() {
  record("confirmCancel()");
  // The same answer is given every time; it is not used up as the message box answers are.
  return cancelAnswer;
}

int RecordingUI::enableButtons(bool enable) {
  record("enableButtons(" + args({enable ? 1 : 0}) + ")");
  return 0;
}

void RecordingUI::pumpEvents() { record("pumpEvents()"); }

int RecordingUI::setOverallProgress(int percent) {
  record("setOverallProgress(" + args({percent}) + ")");
  return 0;
}

int RecordingUI::setCurrentProgress(int percent) {
  record("setCurrentProgress(" + args({percent}) + ")");
  return 0;
}

int RecordingUI::setStatusText(const char* text) {
  record("setStatusText(" + quotedOrNull(text) + ")");
  return 0;
}

int RecordingUI::pumpEventsNow() {
  record("pumpEventsNow()");
  // Lets a test act while the engine is pumping events. pumpEvents has no such callback.
  if (onPumpEventsNow) onPumpEventsNow();
  return 0;
}

int RecordingUI::addLogLine(const char* text, bool flush) {
  record("addLogLine(" + quotedOrNull(text) + ", " + (flush ? "1" : "0") + ")");
  return 0;
}

void RecordingUI::clearLog() { record("clearLog()"); }

int RecordingUI::messageBox(const char* text, int kind) {
  record("messageBox(" + quotedOrNull(text) + ", " + std::to_string(kind) + ")");
  // Kind 1 returns 1 without taking a scripted answer. With 0 as the only answer queued, a box of
  // kind 1 returns 1, a following box of kind 2 returns 0, and the next one returns 1 again
  // because the queue is empty.
  if (kind == 1) return 1;
  if (messageBoxAnswers.empty()) return 1;
  int answer = messageBoxAnswers.front();
  messageBoxAnswers.pop_front();
  return answer;
}

int RecordingUI::beginStatusLine() {
  record("beginStatusLine()");
  return 0;
}

int RecordingUI::endStatusLine() {
  record("endStatusLine()");
  return 0;
}

int RecordingUI::isGraphical() {
  // Plain questions are recorded too, so a change in how often the engine asks alters the
  // transcript.
  record("isGraphical()");
  return graphical;
}

int RecordingUI::ignoreErrors() {
  record("ignoreErrors()");
  return ignoreErrorsFlag;
}

int RecordingUI::setTaskState(const char* name, const char* label, int state) {
  record("setTaskState(" + quotedOrNull(name) + ", " + quotedOrNull(label) + ", " +
         std::to_string(state) + ")");
  return 0;
}

void RecordingUI::showHelp() { record("showHelp()"); }
