// The RTF reader of dialog texts: RTF in, plain text out, and (with a sink) text runs and
// formatting changes for a rich-text control.
//
// The reader understands a small fixed subset of RTF:
//   - groups "{...}"; a group that is a destination RTF defines for anything but body text (one
//     that begins with "\*" and a word it does not read as text, or with a word such as the font
//     and colour tables, the style sheet, the document information and its parts, annotations,
//     index and contents entries, pictures, objects and shapes, page headers, footers, footnotes
//     and their separators, lists, fields' instructions, bookmarks) is skipped whole, except the
//     result of an object or a shape ("\result", "\shprslt"), which is its text; the destinations
//     of body text ("\field", "\fldrslt", "\listtext", "\pntext", "\upr") are read, with or
//     without "\*" before them; body text is kept at any depth;
//   - the formatting that a group changes (bold, italic, underline, hidden text, alignment, left
//     indentation, "\ucN") is changed back at its "}", and the sink (or, in mode 0, the output's
//     codes) is told each change back;
//   - control words (letters, then a number that may follow them, with a "-" before it when it is
//     negative, then the space that ends the word, which belongs to it) and control symbols (a
//     backslash and one other byte; "\-", the optional hyphen, shows nothing). A word is known by
//     its whole name, its number being its parameter: "par" and "line" (a line break, as "par"),
//     "page", "sect" and "column" (they end the paragraph they stand in; right after a paragraph's
//     end they add nothing), "pard", "plain" (bold, italic, underline and hidden text end),
//     "ql"/"qc"/"qr"/"qj", "b", "i", "ul" and RTF's other underline kinds (each on, off with the
//     number 0), "ulnone", "v" (hidden text, off with the number 0), "li" with its indentation in
//     twips, "ansicpg" (the document's code page), the table words (below) and the words of one
//     character: "tab", "lquote", "rquote", "ldblquote" and "rdblquote" (the typographic quotes),
//     "endash", "emdash", "enspace", "emspace" and "bullet". Every other word is
//     skipped: "itap0" and "insrsid..." are no "i", "linex0" no "line", "bullet" no "b";
//   - tables: each row ("\row", "\nestrow") is a line of its own, its cells ("\cell",
//     "\nestcell") apart by a TAB; the paragraphs of one cell ("\par" after "\intbl") are apart
//     by a space, so that the row stays one line. A cell's TAB and a space are written only before
//     more text of the row: a row ends with its last text, and empty cells at its end write
//     nothing;
//   - hidden text ("\v") is not shown; the breaks of paragraphs, rows and cells in it still act;
//   - "\uN" (a Unicode character; "\ucN" says how many characters after it stand in for it and
//     are skipped, each control word, control symbol and "\'hh" counting as one) and "\'hh" (a
//     byte of the code page of the text, below; in a double-byte code page a lead byte and the
//     byte after it, given as "\'hh" or as it stands, are one character);
//   - "\binN": the N bytes after it are binary data (a picture's, an object's), never text, and
//     skipped whatever they hold;
//   - the escapes of the backslash and the braces, "\~" (a space) and "\_" (a "-").
// The code page of the text is the current font's, as a word processor reads it: the font table
// gives each font ("\fN") its character set ("\fcharsetN": 0 Windows-1252, 204 Windows-1251, 128
// Shift-JIS, 77 Mac Roman, 2 a symbol font...) or its code page ("\cpgN"); "\fN" chooses the
// font, "\plain" goes back to the default font ("\deffN"), and the font is a character property
// that a group changes back at its "}". A font without either, character set 1 (the default) and
// a character set the reader does not know take the document's code page: "\ansicpgN", or that of
// "\mac" (Mac Roman), "\pc" (437), "\pca" (850) or "\ansi"; Windows-1252 when none is given or
// the machine has no such code page. A symbol font's characters are private-use code points
// (U+F020 to U+F0FF, as Windows gives them, also as "\uN"): fonts that show them are not at
// hand, and they stand for the bullets of lists, so they are shown as a bullet (U+2022).
// Raw CR and LF bytes are not text; a raw TAB is a tab, as "\tab" (word processors write the tab
// after a list item's bullet so). Other raw bytes beyond ASCII are characters of the code page of
// the text when that is not Windows-1252 (after a raw lead byte of a double-byte code page, the
// next byte is its trail, whatever it is, as a word processor reads it). In Windows-1252 they are
// copied as they stand: the output is UTF-8, and bytes that are no valid UTF-8 are read as
// Windows-1252. Control characters never reach the output or the sink, whatever their source,
// except TAB and the line breaks of paragraphs and rows.
//
// Mode 0 writes ANSI codes for bold, italic and underline into the output and calls no sink for
// them; other modes write none and tell the sink. A width of 1 or more re-wraps the output
// afterwards: each line is laid out in lines of at most that many terminal columns, spread to the
// width by extra spaces in the single-space gaps (the last line of each paragraph is not spread).
//
// The result is null for a null text, for a "}" without its "{", for a text that ends inside a
// group, for groups nested deeper than kMaxRtfDepth and when the output cannot grow. In the first
// three cases the text read up to the fault is kept (textRead), so that a licence that cannot be
// read whole is shown as far as it goes.
#pragma once

#include <cstdarg>
#include <string>
#include <unordered_map>
#include <vector>

#include "tutils/FormatAttr.h"

class RichTextCallback;
namespace plat {
class CodePage;
}

// Group depth the reader follows; a deeper text is refused.
constexpr int kMaxRtfDepth = 1000;
// A control word's name and its NUL; a longer name is no word the reader knows.
constexpr int kControlWordBufferSize = 104;
// A control word's number stops growing here (RTF's parameters are 16- or 32-bit numbers).
constexpr long kMaxControlWordNumber = 100000000L;

// A control word as the text gives it: its name (the letters) and its number, when it has one.
struct RtfControlWord {
  char name[kControlWordBufferSize] = "";
  bool hasNumber = false;
  long number = 0;
};

// Bytes one formatted addition may add.
constexpr int kMaxAppendedText = 2048;

class RTFReader {
 public:
  RTFReader();
  ~RTFReader();
  RTFReader(const RTFReader&) = delete;
  RTFReader& operator=(const RTFReader&) = delete;

  // Attaches the sink (null detaches it); it is not owned.
  void setCallback(RichTextCallback* callback) { callback_ = callback; }

  // The plain text of the RTF text (see the header comment); valid until the next conversion or
  // until the reader is destroyed.
  const char* convert(const char* rtf, int mode, int width);
  // After a conversion that gave null for a text the reader could not read whole (a "}" without
  // its "{", the end of the text inside a group, groups nested too deep): the text as far as it was
  // read, converted and laid out as convert does (the sink has heard it, but not its end). Null
  // after any other conversion.
  const char* textRead() const { return stopped_ ? output_.c_str() : nullptr; }

  // Lays out one line of text (no line feeds) in lines of at most width columns, each ended by a
  // line feed, appended to out. A space is one column, a TAB eight, a character the columns a
  // terminal gives it (TUtils::utf8TerminalColumns: East Asian wide ones two, combining marks
  // none). The last line of the paragraph stays within the width too; blanks that end the
  // paragraph past the width are left out.
  static void wrapParagraph(const char* text, size_t length, int width, std::string& out);

 private:
  // What the sink holds: styles (bit 1 << kind: 0 bold, 1 italic, 2 underline), alignment, left
  // indentation in tenths of a millimetre; and whether the text is hidden, and its font.
  struct Formatting {
    unsigned styles = 0;
    int alignment = 0;
    int indent = 0;
    bool hidden = false;
    long font = -1;  // \fN; -1: the default font
  };
  // What the font table says of a font.
  struct Font {
    long charset = -1;  // \fcharsetN; -1: not given
    long codePage = 0;  // \cpgN; 0: not given
  };
  // How the bytes of the text are read: the code page (null: Windows-1252) or a symbol font.
  struct ByteReading {
    const plat::CodePage* page = nullptr;
    bool symbol = false;
  };
  // Destinations whose result is text.
  enum class Holder { kNone, kObject, kShape };
  struct Group {
    bool skipped = false;              // a destination without body text
    bool parentSkipped = false;        // the group lies inside a skipped one
    bool fresh = true;                 // nothing but "\*" seen since its "{"
    bool starred = false;              // it begins with "\*"
    bool nestedRowProperties = false;  // "\nesttableprops", whose "\nestrow" ends a row
    bool fontTable = false;            // the font table or a group inside it
    Holder holder = Holder::kNone;
    int unicodeSkip = 1;  // \ucN
    Formatting saved;     // the formatting at its "{"
    unsigned savedAnsi = 0;
  };

  bool skipping() const { return !groups_.empty() && groups_.back().skipped; }
  // Text is written neither in a skipped group nor while hidden.
  bool writing() const { return !skipping() && !formatting_.hidden; }
  // Adds text that is written: the separator the row holds back comes first.
  void emit(const char* bytes, size_t length);
  // ANSI codes of mode 0: written also in hidden text, never in a skipped group.
  void appendCode(const char* code);
  void appendChar(char c);
  void appendText(const char* format, ...) TUTILS_PRINTF_FORMAT(2, 3);
  // Appends bytes and reports them to the sink as one text.
  void appendBytes(const std::string& bytes);
  // A character given by its code point (\'hh, \uN); control characters but TAB are dropped.
  void appendCodePoint(unsigned codePoint);
  // Acts on one control word; false only when the output cannot grow.
  bool controlWord(const RtfControlWord& word);
  // The end of the text: back to plain text (mode 0: the code that resets every style).
  void restoreNormalTextMode();
  // "\plain": bold, italic, underline and hidden text end.
  void plainCharacters();
  // Ends the line: a paragraph's, a row's or a page's.
  void endLine();
  // The words of tables: the ends of cells and rows, a paragraph in a cell.
  void endCell();
  void endRow();
  // A byte of the code page of the text, "\'hh" or (raw) as it stands.
  void codePageByte(unsigned char byte, bool raw = false);
  // How the bytes of the current font are read.
  ByteReading byteReading() const;
  // A word of the font table: the number of the font it describes, its character set, its code
  // page.
  void fontTableWord(const RtfControlWord& word);
  // Ends the conversion at a fault of the text: the output so far is kept for textRead.
  const char* stop();
  // The output made complete: UTF-8, re-wrapped at the width.
  void finishOutput(int width);
  // Reads the control word whose name starts at text_[i]; returns the index after it (and after
  // the space that ends it).
  size_t readControlWord(size_t i, RtfControlWord* word) const;
  // A style word: the state changes and the sink (or, in mode 0, the output) is told.
  void setStyle(int kind, bool on);
  // The ANSI codes of the styles given.
  void appendAnsiStyles(unsigned styles);
  // Marks a group that begins with a destination word.
  void beginDestination(Group& group, const char* word);
  // At a group's "}": the formatting it changed goes back to what it was at its "{".
  void restoreFormatting(const Group& group);
  // The escape at text_[i] (the byte after the backslash); returns the index after it.
  size_t escape(size_t i, bool* failed);
  void unicodeCharacter(long value);
  void rewrap(int width);

  RichTextCallback* callback_ = nullptr;
  const char* text_ = nullptr;
  size_t length_ = 0;
  int depth_ = 0;
  bool ansi_ = false;
  std::string output_;
  std::vector<Group> groups_;
  Formatting formatting_;
  unsigned ansiStyles_ = 0;           // mode 0: the styles whose codes are in force in the output
  int fallbackLeft_ = 0;              // characters after \uN still to skip
  unsigned highSurrogate_ = 0;        // first half of a pair of \uN, waiting for its second
  unsigned documentCodePage_ = 1252;  // \ansicpgN, \mac, \pc, \pca, \ansi
  std::unordered_map<long, Font> fonts_;  // the font table
  long fontTableEntry_ = -1;              // the font the font table describes now
  long defaultFont_ = 0;                  // \deffN
  unsigned char leadByte_ = 0;            // of a double-byte code page, waiting for its trail
  ByteReading leadReading_;               // how the lead byte was read
  bool rawLead_ = false;                  // the lead byte stands in the text as it is
  bool stopped_ = false;                  // the conversion ended at a fault of the text
  int width_ = 0;
  // byteReading's last answer, for the font and document code page it was given for.
  mutable bool readingKnown_ = false;
  mutable long readingFont_ = 0;
  mutable ByteReading reading_;
  bool inTable_ = false;       // the paragraph is in a table ("\intbl" or "\itapN" since "\pard")
  bool lineHasText_ = false;   // text was written since the last line's end
  std::string heldSeparator_;  // cells' TABs, a cell paragraph's space: written before more text
};
