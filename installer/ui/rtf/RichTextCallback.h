// The sink of the RTF reader: text runs and formatting changes, in the order the RTF text gives
// them. Texts are UTF-8 (a character that the reader decodes comes as one whole text; bytes that
// the RTF text carries as they are come one at a time, see rtfBytesToUtf8).
#pragma once

class RichTextCallback {
 public:
  RichTextCallback() = default;
  RichTextCallback(const RichTextCallback&) = delete;
  RichTextCallback& operator=(const RichTextCallback&) = delete;
  virtual ~RichTextCallback();

  // Text to add at the end.
  virtual void addText(const char* text) = 0;
  // The current paragraph ends.
  virtual void endParagraph() = 0;
  // kind 0 bold, 1 italic, 2 underline; on or off.
  virtual void setStyle(int kind, bool on) = 0;
  // Font size in points; 0 means the size the sink started with.
  virtual void setFontSize(int points) = 0;
  // 0 left, 1 centre, 2 right, 3 justified.
  virtual void setAlignment(int alignment) = 0;
  // Back to plain, left-aligned, unindented text.
  virtual void resetFormatting() = 0;
  // Left indentation in tenths of a millimetre.
  virtual void setLeftIndent(int tenthsOfMillimetre) = 0;
  // The text is complete.
  virtual void finish() = 0;
};
