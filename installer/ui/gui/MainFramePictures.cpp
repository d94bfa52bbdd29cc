// The pictures of a page: the window icon and task icons (from the payload, or from the installed
// copy during an uninstall), and the pictures of Image and SlideShow elements, scaled to their box
// and made opaque.
#include <wx/bmpbndl.h>
#include <wx/panel.h>
#include <wx/statbmp.h>

#include "engine/Installer.h"
#include "tutils/FileSystem.h"
#include "tutils/PathText.h"
#include "tutils/WholeFile.h"
#include "ui/gui/MainFrame.h"
#include "ui/gui/PageScale.h"
#include "ui/gui/WxColour.h"
#include "ui/images/DecodeImageBlob.h"
#include "ui/images/FlattenAlpha.h"
#include "ui/images/LiftPanelGrey.h"
#include "ui/images/ScaleImage.h"

// The leading :: is needed: inside the class the plain name finds only this three-argument member,
// and the five-argument call would not compile.
wxImage MainFrame::scaleImage(const wxImage& image, int w, int h) {
  return ::scaleImage(weightCache_, image, w, h, pageScale());
}

// Every failure on the uninstall path gives an empty buffer with *size still 0. loadTaskIcons
// drops the whole icon set on one such result.
TUtils::RefBuffer<unsigned char> MainFrame::loadIconData(const char* alias, int* size) {
  *size = 0;
  TUtils::RefBuffer<unsigned char> data;
  if (!engine_) return data;
  if (!engine_->isUninstall()) return engine_->readPayloadFile(alias, size);
  char path[TUtils::kPathBufferSize] = {};
  engine_->getFileSetDest(alias, path, sizeof path);
  // An empty path means no destination came back for the alias, so it counts as having no icon.
  if (!path[0] || !TUtils::fileExists(path)) return data;
  TUtils::RefBuffer<char> file;
  int length = 0;
  if (readFile(path, &length, file) != 0 || length <= 0) return data;
  unsigned char* bytes = data.allocate(length);
  for (int i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(file.data[i]);
  *size = length;
  return data;
}

// An invalid bitmap is the one failure result, and createPictureWindow then makes no window for
// it.
wxBitmap MainFrame::preparePicture(const char* alias, int w, int h, int backgroundColour) {
  if (!engine_ || !alias) return wxBitmap();
  int size = 0;
  TUtils::RefBuffer<unsigned char> data = engine_->readPayloadFile(alias, &size);
  wxImage image = decodeImageBlob(data.data, size);
  if (!image.IsOk()) return wxBitmap();
  if (image.GetWidth() > 0 && image.GetHeight() > 0) image = scaleImage(image, w, h);
  if (!image.IsOk()) return wxBitmap();
  // This runs after scaling, so the alpha is still there to be scaled with the colours.
  // kColourNone blends over white.
  if (image.HasAlpha()) {
    flattenAlpha(image,
                 backgroundColour == kColourNone ? *wxWHITE : colourFromBgr(backgroundColour));
  } else {
    liftPanelGrey(image);
  }
  return wxBitmap(image);
}

// Calling this again is harmless, since an element that has its window is left alone. The window
// takes the bitmap's own size, not the box's, and pictureOrigin places it within the box.
void MainFrame::createPictureWindow(PageElement& element) {
  if (element.window || !element.bitmap.IsOk()) return;
  const wxSize size(element.bitmap.GetWidth(), element.bitmap.GetHeight());
  const PageBox box{element.x, element.y, element.w, element.h};
  element.window = new wxStaticBitmap(panel_, element.id, wxBitmapBundle(element.bitmap),
                                      pictureOrigin(box, size, element.vAlign, element.hAlign),
                                      size, 0, wxString("staticBitmap"));
}
