/*
 * Writes the engine's dialog tree as indented text, one line for each record. The entry function
 * prints a heading with the dialog count and theme flag, then hands each top-level dialog to a
 * printer that writes the dialog's own line, its lists in a fixed order, and last its sub-dialogs
 * by calling itself. Small formatters turn texts, colours, flags and positions into one notation,
 * so records of different kinds can be compared. The output is compared with golden files, so a
 * changed label, space or order shows up as a difference there. Nothing in the model is modified.
 */
#include "DialogPrinter.h"

#include <cstdio>
#include <string>

namespace {

// An absent text gives the bare word null and an empty one gives two quotes, so the two stay
// distinct in the output. A text that is itself the word null comes out in quotes.
std::string text(const char* value) {
  if (!value) return "null";
  std::string out = "\"";
  for (const char* p = value; *p; ++p) {
    // Where plain char is signed, a byte from 0x80 up would be negative and pass the test for
    // control bytes below. As unsigned it is copied unchanged, which keeps UTF-8 text readable.
    const unsigned char c = static_cast<unsigned char>(*p);
    switch (c) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          // Byte 0x1B becomes the four characters \x1B, which with the terminator take five of the
          // eight bytes.
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
          out += escaped;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out + "\"";
}

// The background comes first, here and in the overload below, so a missing background with a black
// foreground reads -1/0x00000000.
std::string pair(int background, int foreground) {
  return colourText(background) + "/" + colourText(foreground);
}
std::string pair(const ColourPair& colours) { return pair(colours.background, colours.foreground); }

std::string hex(unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", value);
  return buffer;
}

std::string place(int x, int y, int w, int h) {
  return "at=" + std::to_string(x) + "," + std::to_string(y) + " size=" + std::to_string(w) + "x" +
         std::to_string(h);
}

std::string align(int h, int v) { return "align=" + std::to_string(h) + "/" + std::to_string(v); }

// The index is the position in the list that holds the dialog, so numbering starts again at 0
// inside each parent. The text in what tells a top-level dialog from a sub-dialog.
void printDialog(std::ostream& out, const DialogSpec& d, const std::string& indent,
                 const char* what, int index) {
  out << indent << what << " " << index << " " << text(d.name) << " element=" << d.elementIndex
      << " size=" << d.width << "x" << d.height << " flags=" << hex(d.flags)
      << " colours=" << pair(d.backgroundColour, d.foregroundColour)
      << " condition=" << text(d.condition) << " retain=[";
  // Empty for the first name and a space afterwards, so the brackets hold no leading or trailing
  // space and an empty list prints as [].
  const char* separator = "";
  for (const char* name : d.retain) {
    out << separator << text(name);
    separator = " ";
  }
  out << "]\n";

  const std::string in = indent + "  ";
  for (int i = 0; i < d.fields.count(); ++i) {
    const FieldSpec& f = d.fields.at(i);
    out << in << "field " << i << " var=" << text(f.variable) << " type=" << f.type
        << " label=" << text(f.label) << " " << place(f.x, f.y, f.width, f.height) << " "
        << align(f.hAlign, f.vAlign) << " content=" << text(f.content)
        << " condition=" << text(f.condition) << " description=" << text(f.description)
        << " enable=" << text(f.enable) << " validation=" << text(f.validationVariable)
        << " tooltip=" << text(f.tooltip.text()) << " style=" << text(f.style.text())
        << " colours label=" << pair(f.labelColours) << " input=" << pair(f.inputColours)
        << " button=" << pair(f.buttonColours) << " invalid=" << pair(f.invalidColours) << "\n";
  }
  for (int i = 0; i < d.controls.count(); ++i) {
    const ControlSpec& c = d.controls.at(i);
    out << in << "control " << i << " kind=" << c.kind << " name=" << text(c.name) << " "
        << place(c.x, c.y, c.width, c.height) << " " << align(c.hAlign, c.vAlign)
        << " condition=" << text(c.condition) << " details=" << text(c.details)
        << " text=" << text(c.textOrNull())
        << " colours=" << pair(c.backgroundColour, c.foregroundColour) << "\n";
  }
  for (int i = 0; i < d.buttons.count(); ++i) {
    const ButtonSpec& b = d.buttons.at(i);
    out << in << "button " << i << " " << text(b.label) << " shift=" << b.dialogShift
        << " flags=" << hex(b.flags) << " action=" << text(b.action) << " "
        << place(b.x, b.y, b.width, b.height) << " " << align(b.hAlign, b.vAlign)
        << " condition=" << text(b.condition) << " enable=" << text(b.enableCondition)
        << " colours=" << pair(b.backgroundColour, b.foregroundColour)
        << " active=" << pair(b.activeBackgroundColour, b.activeForegroundColour) << "\n";
  }
  for (int i = 0; i < d.triggers.count(); ++i) {
    const TriggerSpec& t = d.triggers.at(i);
    out << in << "trigger " << i << " on=" << hex(t.evaluateOn) << " type=" << t.type
        << " variable=" << text(t.variable) << " value=" << text(t.value)
        << " condition=" << text(t.condition) << " update=" << hex(t.updateList) << "\n";
  }
  for (int i = 0; i < d.tasks.count(); ++i) {
    const TaskSpec& t = d.tasks.at(i);
    out << in << "task " << i << " " << text(t.name) << " state=" << t.state
        << " current=" << text(t.currentLabel) << " finish=" << text(t.finishLabel)
        << " unreached=" << text(t.unreachedLabel) << " show=" << text(t.showCondition)
        << " enable=" << text(t.enableCondition) << "\n";
  }
  // The deeper indent is passed on, so each level of nesting moves two more spaces to the right. A
  // dialog without sub-dialogs ends the recursion.
  for (int i = 0; i < d.subDialogs.count(); ++i)
    printDialog(out, d.subDialogs.at(i), in, "sub-dialog", i);
}

}  // namespace

std::string colourText(int value) {
  // This test has to come before the formatting, which would otherwise print the marker for no
  // colour as an ordinary hexadecimal number. A real colour is padded to eight digits: 255 gives
  // 0x000000FF.
  if (value == kColourNone) return "-1";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(value));
  return buffer;
}

void printDialogs(std::ostream& out, Installer& engine) {
  const int count = engine.getDialogCount();
  // The cast makes the flag print as a number even if its type is a one-byte integer, which a
  // stream would write as a character.
  out << "dialogs: " << count << " theme=" << static_cast<int>(engine.hasColourTheme()) << "\n";
  for (int i = 0; i < count; ++i) printDialog(out, *engine.getDialog(i, -1), "", "dialog", i);
}
