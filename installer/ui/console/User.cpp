#include "ui/console/User.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/CancelRequest.h"
#include "engine/TextCut.h"
#include "plat/ConsoleInput.h"
#include "tutils/TerminalPrint.h"

namespace {

// Bytes of the answers of the yes/no and choice questions, of the Enter prompts.
constexpr size_t kYesNoAnswerBytes = 127;
constexpr size_t kChoiceAnswerBytes = 15;
constexpr size_t kEnterAnswerBytes = 4;

// What a question without echo shows in place of a value it already has.
const char kHiddenValue[] = "********";

bool isSet(const char* text) { return text && *text; }

bool equalsIgnoringAsciiCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool answerMatches(const std::string& answer, const char* word, unsigned char caseMode,
                   unsigned char prefixMode) {
  if (!word) return false;
  if (caseMode == 0) return equalsIgnoringAsciiCase(answer, word);
  if (caseMode != 1) return false;
  if (prefixMode == 0) return answer == word;
  if (prefixMode != 1) return false;
  return answer.size() <= std::strlen(word) &&
         std::strncmp(word, answer.c_str(), answer.size()) == 0;
}

// Drops an incomplete UTF-8 character at the end.
void dropCutCharacter(std::string& text) {
  size_t i = text.size();
  size_t continuation = 0;
  while (i > 0 && (static_cast<unsigned char>(text[i - 1]) & 0xC0) == 0x80) {
    --i;
    ++continuation;
  }
  if (i == 0) {
    text.resize(0);
    return;
  }
  const unsigned char lead = static_cast<unsigned char>(text[i - 1]);
  const size_t needed = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (needed != continuation) text.resize(needed == 0 ? i : i - 1);
}

void flushOut() { std::fflush(stdout); }

}  // namespace

User::User(bool skipFinish) : skipFinish_(skipFinish) { abortFlag_.exchange(0); }

int User::init() { return 1; }

void User::endOfInput() {
  inputEnded_ = true;
  abortFlag_.exchange(1);
  TUtils::printLaidOut("\n");
  flushOut();
}

bool User::readLine(std::string& line, size_t maxBytes) {
  line.clear();
  if (aborted()) return false;
  flushOut();
  const auto onWake = [this] {
    handleCancelRequest();
    return aborted();
  };
  plat::ConsoleRead r = plat::readConsoleLine(line, maxBytes, onWake);
  if (lineFeedAfterCr_) {
    lineFeedAfterCr_ = false;
    // The empty line is the LF of the CR LF that ended the hidden answer before.
    if (r == plat::ConsoleRead::kDone && line.empty()) {
      r = plat::readConsoleLine(line, maxBytes, onWake);
    }
  }
  if (r == plat::ConsoleRead::kEndOfInput) {
    endOfInput();
    return false;
  }
  // The Enter that ended the line took the cursor to the start of the next one.
  if (r == plat::ConsoleRead::kDone) TUtils::terminalLineEnded();
  return r == plat::ConsoleRead::kDone && !aborted();
}

bool User::readHidden(std::string& text, size_t maxBytes) {
  text.clear();
  if (aborted()) return false;
  flushOut();
  for (;;) {
    int key = 0;
    const plat::ConsoleRead r = plat::readConsoleKey(&key, [this] {
      handleCancelRequest();
      return aborted();
    });
    if (r == plat::ConsoleRead::kEndOfInput) {
      // Keys typed before the end are the answer, as a last line without a line feed is; the
      // next question finds the end.
      if (!text.empty()) break;
      endOfInput();
      return false;
    }
    if (r != plat::ConsoleRead::kDone || aborted()) return false;
    const bool afterCr = lineFeedAfterCr_;
    lineFeedAfterCr_ = false;
    if (afterCr && key == 10) continue;
    if (key == 8) {
      // One character back (all the bytes of a UTF-8 character).
      while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) {
        text.pop_back();
      }
      if (!text.empty()) text.pop_back();
    } else if (key == 3 || key == 10 || key == 13 || key == 26) {
      lineFeedAfterCr_ = key == 13;
      break;
    } else if (key == 27) {
      // The rest of an escape sequence (a cursor key) must not answer the next question.
      plat::discardPendingConsoleInput();
      break;
    } else if (text.size() < maxBytes) {
      text += static_cast<char>(key);
    }
  }
  dropCutCharacter(text);
  return true;
}

void User::discardTypedAhead() {
  // The line feed of a CR LF, if it came, went with the rest.
  if (plat::discardTypedAhead()) lineFeedAfterCr_ = false;
}

int User::askString(const char* prompt, char* answer, int size, const char* current,
                    const char* defaultValue, bool echo) {
  if (!answer || size < 1) return 0;
  // Without echo the terminal stops echoing before the prompt appears, so that no key typed after
  // it is shown.
  std::unique_ptr<plat::ConsoleNoEcho> noEcho;
  if (!echo) noEcho = std::make_unique<plat::ConsoleNoEcho>();
  // The prompt is printed in one piece, so that it is laid out as one line.
  std::string asked = prompt ? prompt : "";
  const char* shown = isSet(current) ? current : isSet(defaultValue) ? defaultValue : nullptr;
  if (!shown) {
    asked += ":";
  } else {
    // A question without echo asks for a secret: its value is never shown.
    asked = asked + " [" + (echo ? shown : kHiddenValue) + "]:";
  }
  TUtils::printLaidOut(asked);
  std::string text;
  const size_t maxBytes = static_cast<size_t>(size - 1);
  const bool read = echo ? readLine(text, maxBytes) : readHidden(text, maxBytes);
  if (!echo && !inputEnded_) {
    TUtils::printLaidOut("\n");
    flushOut();
  }
  if (!read || aborted()) return 0;
  if (text.empty()) {
    copyCut(answer, isSet(current) ? current : isSet(defaultValue) ? defaultValue : "", size);
  } else {
    copyCut(answer, text.c_str(), size);
  }
  return 1;
}

int User::askYesNo(const char* prompt, int defaultWord, const char* first, const char* second,
                   unsigned char caseMode, unsigned char prefixMode) {
  first = first ? first : "";
  second = second ? second : "";
  const std::string firstShown = defaultWord == 0 ? std::string("[") + first + "]" : first;
  const std::string secondShown = defaultWord == 1 ? std::string("[") + second + "]" : second;
  TUtils::printLaidOut(std::string(prompt ? prompt : "") + " (" + firstShown + " or " +
                       secondShown + "): ");
  for (;;) {
    std::string line;
    if (!readLine(line, kYesNoAnswerBytes)) return -1;
    if (line.empty()) {
      if (defaultWord == 0 || defaultWord == 1) return defaultWord;
    } else {
      const bool isFirst = answerMatches(line, first, caseMode, prefixMode);
      const bool isSecond = answerMatches(line, second, caseMode, prefixMode);
      if (isFirst != isSecond) return isFirst ? 0 : 1;
    }
    TUtils::printfLaidOut("Please, answer with %s or %s: ", first, second);
  }
}

int User::askChoice(const char* prompt, int defaultIndex, const PArray<TUtils::CharString>& choices,
                    const unsigned char* enabled) {
  const int count = choices.count();
  auto isEnabled = [&](int i) { return !enabled || enabled[i] != 0; };
  if (defaultIndex < 0 || defaultIndex >= count || !isEnabled(defaultIndex)) defaultIndex = -1;
  TUtils::printfLaidOut("%s\n", prompt ? prompt : "");
  for (int i = 0; i < count; ++i) {
    // A label longer than the line goes on under its first word, not under its number.
    const std::string number = "  " + std::to_string(i + 1) + ") ";
    const char* label = choices.at(i).text();
    TUtils::printHangingLaidOut(number + (label ? label : "") + "\n",
                                static_cast<int>(number.size()));
  }
  // Nothing to choose from: no answer can be valid.
  if (count == 0) {
    flushOut();
    return -1;
  }
  for (;;) {
    std::string asked = "Enter your choice [1-" + std::to_string(count);
    if (defaultIndex >= 0) asked += ", default is " + std::to_string(defaultIndex + 1);
    TUtils::printLaidOut(asked + "]: ");
    std::string line;
    if (!readLine(line, kChoiceAnswerBytes)) return -1;
    if (line.empty()) {
      if (defaultIndex >= 0) return defaultIndex;
      continue;
    }
    // The line's leading number, as "%d" reads it; a number beyond int counts as out of range.
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(line.c_str(), &end, 10);
    if (end == line.c_str() || errno == ERANGE || n < 1 || n > count) {
      TUtils::printfLaidOut("Please, answer with a number (1 to %d)\n", count);
    } else if (!isEnabled(static_cast<int>(n) - 1)) {
      TUtils::printfLaidOut("Choice %d is disabled, choose something else!\n", static_cast<int>(n));
    } else {
      return static_cast<int>(n) - 1;
    }
  }
}

void User::pause(const char* text) {
  TUtils::printfLaidOut("%s\nPress Enter to continue...", text ? text : "");
  std::string line;
  readLine(line, kEnterAnswerBytes);
}

void User::promptAndWait(const char* text) {
  TUtils::printLaidOut(text ? text : "");
  std::string line;
  readLine(line, kEnterAnswerBytes);
}

int User::finish(bool) {
  if (!skipFinish_ && !finished_) {
    finished_ = 1;
    flushOut();
  }
  return 1;
}

void User::abort() {
  abortFlag_.exchange(1);
  plat::wakeConsoleInput();
}
