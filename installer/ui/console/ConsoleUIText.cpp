// The dialog texts of the console front end: the controls of a dialog in order, texts from the
// payload as markup or RTF, and the pager.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/ControlSpec.h"
#include "engine/DialogCodes.h"
#include "engine/DialogSpec.h"
#include "engine/InstallExchangeInfo.h"
#include "tutils/ConsoleOutput.h"
#include "tutils/Diagnostics.h"
#include "tutils/TerminalColumns.h"
#include "tutils/TerminalPrint.h"
#include "tutils/TextFileUtf8.h"
#include "tutils/Utf8Decode.h"
#include "ui/PageTextNotices.h"
#include "ui/console/ConsoleUI.h"
#include "ui/console/InputProvider.h"
#include "ui/markup/InstallerPlainTextTranslator.h"
#include "ui/markup/MarkdownParser.h"
#include "ui/rtf/RTFReader.h"

namespace {

// The console size assumed for RTF and markup texts when standard output is no terminal.
constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 24;
// Markup lists are indented on consoles at least this wide.
constexpr int kWideConsoleColumns = 80;
// The format word of markup texts in a control's Details, compared over at most this many bytes.
const char kMarkdownFormat[] = "QuillMarkdown";
constexpr size_t kDetailsCompareBytes = 512;

const char kEnterPrompt[] = "Press Enter to continue...";
const char kNextPagePrompt[] = "\nPress ENTER for the next page...";

// Columns and rows of the terminal; false when there is none (or it reports no size).
bool consoleSize(int* columns, int* rows) {
  int w = 0;
  int h = 0;
  if (!TUtils::getConsoleSize(&w, &h) || w <= 0 || h <= 0) return false;
  *columns = w;
  *rows = h;
  return true;
}

bool isMarkdownFormat(const char* details) {
  if (!details) return false;
  for (size_t i = 0; i < kDetailsCompareBytes; ++i) {
    char a = details[i];
    char b = kMarkdownFormat[i < sizeof kMarkdownFormat ? i : sizeof kMarkdownFormat - 1];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
    if (a == '\0') return true;
  }
  return true;
}

// Terminal rows that a line (without its line feed) fills on a terminal of the given columns: a
// TAB goes to the next multiple of 8, every other character takes the columns a terminal gives it
// (TUtils::terminalColumns: a wide character two, a control character none); an empty line takes
// one row.
int rowsOfLine(const char* line, size_t length, int columns) {
  long used = 0;
  for (size_t i = 0; i < length;) {
    if (line[i] == '\t') {
      used = (used / 8 + 1) * 8;
      ++i;
      continue;
    }
    unsigned c = 0;
    const int n = TUtils::utf8Decode(line + i, length - i, &c);
    used += n > 0 ? TUtils::terminalColumns(c) : 1;
    i += n > 0 ? static_cast<size_t>(n) : 1;
  }
  if (used <= columns) return 1;
  return static_cast<int>((used + columns - 1) / columns);
}

// Whether a line (without its line feed) shows anything: a character other than blanks.
bool showsSomething(const char* line, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (line[i] != ' ' && line[i] != '\t' && line[i] != '\r') return true;
  }
  return false;
}

}  // namespace

int ConsoleUI::showSubDialog(int dialog, int subDialog) {
  if (!engine_) return 0;
  if (dialog != lastDialog_ || subDialog != lastSubDialog_) {
    lastDialog_ = dialog;
    lastSubDialog_ = subDialog;
    nextControl_ = 0;
  }
  const DialogSpec* record = engine_->getDialog(dialog, subDialog);
  conditionFlag_ = record && record->conditionRef.get() != nullptr;
  const bool quietSkip = quiet_ && !conditionFlag_;
  // A run that failed and still reaches the script's page for a success (its failed steps kept by
  // -ignoreErrors=1): why it failed comes before that page, and the outcome after it.
  if (!quietSkip && subDialog == -1 && record && (record->flags & kDialogFinish) &&
      !(record->flags & kDialogBadFinish)) {
    tellFailureSummary();
  }
  const bool entryStatusLine = statusLine_;
  bool textShown = false;  // a text of the payload (a licence, notes) was shown

  const int count = engine_->getControlCount(dialog, subDialog);
  for (int i = nextControl_; i < count && !engine_->isAborted(); ++i) {
    const ControlSpec* control = engine_->getControl(dialog, i, subDialog);
    if (!control) continue;
    switch (control->kind) {
      case kControlText: {
        if (quietSkip) break;
        if (!control->condition.empty() && !engine_->evaluateCondition(control->condition)) break;
        if (entryStatusLine) clearStatusLine();
        const char* text = control->textOrNull();
        TUtils::printfLaidOut("%s\n", text ? text : "");
        std::fflush(stdout);
        if (entryStatusLine) statusLine_ = true;
        ++nextControl_;
        break;
      }
      case kControlRichEditText:
      case kControlPlainEditText: {
        const bool markdown = isMarkdownFormat(control->details);
        if (control->kind == kControlPlainEditText && !markdown) break;
        if (quietSkip || !engine_->evaluateCondition(control->condition)) break;
        if (!showTextControl(control->textOrNull(), markdown)) break;
        textShown = true;
        if (entryStatusLine) statusLine_ = true;
        ++nextControl_;
        break;
      }
      default:
        if (!quiet_) ++nextControl_;
        break;
    }
  }
  if (engine_->isAborted()) return 0;
  // Keys pressed before the page's text was shown whole (an Enter or a "yes" typed ahead while
  // it was coming) answer none of its questions: a licence is accepted by one who saw it.
  if (textShown && inputProvider_) inputProvider_->discardTypedAhead();
  askFields(dialog, subDialog);
  return 0;
}

bool ConsoleUI::showTextControl(const char* alias, bool markdown) {
  if (inputProvider_) inputProvider_->promptAndWait(kEnterPrompt);
  checkInputEnded();
  if (engine_->isAborted()) return false;
  if (statusLine_) clearStatusLine();
  int size = 0;
  TUtils::RefBuffer<unsigned char> data = engine_->readPayloadFile(alias ? alias : "", &size);
  if (data.data) {
    // A text its editor marked (UTF-16 as Windows saves "Unicode" text, UTF-8 with its mark) is
    // read as the UTF-8 it stands for.
    const std::string text = TUtils::textFileUtf8(reinterpret_cast<const char*>(data.data),
                                                  static_cast<size_t>(std::max(size, 0)));
    if (markdown) {
      showMarkdown(text.c_str());
    } else {
      showRtf(text.c_str(), alias);
    }
  } else {
    TUtils::debugPrint("WARNING: The text \"%s\" is not in the payload\r\n", alias ? alias : "");
    page((std::string(kTextNotShown) + "\n").c_str());
  }
  data.release();
  return true;
}

void ConsoleUI::showMarkdown(const char* text) {
  MarkdownParserOptions parse;
  parse.joinChar = ' ';
  MarkdownParser parser(parse);
  if (parser.parse(text).errors != 0) {
    page((std::string(kTextNotShown) + "\n").c_str());
    return;
  }

  int columns = kDefaultColumns;
  int rows = kDefaultRows;
  consoleSize(&columns, &rows);
  PlainTextTranslatorOptions options;
  options.flags = kPlainIndentItems | kPlainWordWrap | kPlainCollectRuns;
  options.indentChar = ' ';
  options.bullet = '-';
  options.indentWidth = columns >= kWideConsoleColumns ? 2 : 0;
  options.wrapWidth = columns - 2;
  InstallerPlainTextTranslator translator(options);
  parser.translate(translator);
  page(translator.result());
}

void ConsoleUI::showRtf(const char* text, const char* alias) {
  int columns = kDefaultColumns;
  int rows = kDefaultRows;
  consoleSize(&columns, &rows);
  RTFReader reader;
  const char* plain = reader.convert(text, 2, columns - 2);
  if (!plain) {
    // Shown as far as it could be read, and said so: a licence is never left out unseen.
    TUtils::debugPrint("WARNING: The RTF text \"%s\" cannot be read whole\r\n", alias ? alias : "");
    std::string read = reader.textRead() ? reader.textRead() : "";
    if (!read.empty() && read.back() != '\n') read += '\n';
    page((read + kTextRestNotShown + "\n").c_str());
    return;
  }
  page(plain);
}

void ConsoleUI::page(const char* text) {
  if (!engine_ || engine_->isAborted() || !text) return;
  int columns = 0;
  int rows = 0;
  bool paging = !quiet_ && consoleSize(&columns, &rows) && rows > 2;
  if (!paging) {
    TUtils::printLaidOut(text);
    std::fflush(stdout);
    return;
  }
  int height = rows - 2;
  int used = 0;           // terminal rows filled on this page
  bool anything = false;  // a line of the page shows something (not only blanks)
  pageBuilder_.clear();
  // Prints the page and waits; false when the run was aborted meanwhile (the rest is dropped). A
  // page of nothing but empty lines is dropped instead: nobody is asked to read it.
  auto pageBreak = [&]() {
    if (!anything) {
      pageBuilder_.clear();
      used = 0;
      return true;
    }
    anything = false;
    TUtils::printLaidOut(pageBuilder_.text() ? pageBuilder_.text() : "");
    pageBuilder_.clear();
    if (inputProvider_) inputProvider_->promptAndWait(kNextPagePrompt);
    checkInputEnded();
    TUtils::printLaidOut("\n\n\n");
    std::fflush(stdout);
    used = 0;
    if (engine_->isAborted()) return false;
    // The terminal may have changed its size meanwhile.
    if (!consoleSize(&columns, &rows) || rows <= 2) {
      paging = false;
    } else {
      height = rows - 2;
    }
    return true;
  };
  // Line by line: a line that would not fit on the page any more starts the next one, and a page
  // ends when its rows are full. A last line without a line feed is printed without a count.
  for (const char* p = text; *p;) {
    const char* lineFeed = std::strchr(p, '\n');
    if (!paging || !lineFeed) {
      pageBuilder_.appendText(p);
      if (!lineFeed && showsSomething(p, std::strlen(p))) anything = true;
      break;
    }
    const size_t length = static_cast<size_t>(lineFeed - p);
    const int lineRows = rowsOfLine(p, length, columns);
    if (used > 0 && used + lineRows > height && !pageBreak()) return;
    pageBuilder_.appendChars(p, static_cast<int>(length + 1));
    if (showsSomething(p, length)) anything = true;
    p = lineFeed + 1;
    if (paging) used += lineRows;
    if (paging && used >= height && !pageBreak()) return;
  }
  // The last page; one of nothing but empty lines is not shown.
  if (paging && !anything) pageBuilder_.clear();
  if (pageBuilder_.text()) TUtils::printLaidOut(pageBuilder_.text());
  pageBuilder_.clear();
  if (paging && used != 0) pageBreak();
  std::fflush(stdout);
}

void ConsoleUI::printPageTexts(int dialog) {
  const int count = engine_->getControlCount(dialog, -1);
  for (int i = 0; i < count; ++i) {
    const ControlSpec* control = engine_->getControl(dialog, i, -1);
    if (!control || control->kind != kControlText) continue;
    if (!control->condition.empty() && !engine_->evaluateCondition(control->condition)) continue;
    const char* text = control->textOrNull();
    if (text && *text) TUtils::printfLaidOut("%s\n", text);
  }
  std::fflush(stdout);
}
