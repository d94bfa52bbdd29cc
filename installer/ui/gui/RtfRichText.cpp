/*
 * Connects an RTF reader to a sink that writes into a new content, which the caller then owns. The
 * sink gets its control, content and colour before prepare, and a failed conversion adds its
 * notice through the same sink.
 */
#include "ui/gui/RtfRichText.h"

#include "ui/PageTextNotices.h"
#include "ui/gui/WxRTFCallback.h"
#include "ui/rtf/RTFReader.h"

std::unique_ptr<RichTextContent> richTextOfRtf(const std::string& rtf, wxRichTextCtrl* control,
                                               const wxColour* colour) {
  auto content = std::make_unique<RichTextContent>();
  wxRTFCallback sink;
  sink.setControl(control);
  sink.setContent(content.get());
  if (colour) sink.setTextColour(*colour);
  sink.prepare();
  RTFReader reader;
  reader.setCallback(&sink);
  if (!reader.convert(rtf.c_str(), 1, 0)) {
    // Shown as far as it was read, and said so.
    sink.resetFormatting();
    sink.endParagraph();
    sink.setStyle(1, true);
    sink.addText(kTextRestNotShown);
    sink.finish();
  }
  return content;
}
