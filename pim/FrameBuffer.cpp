/*
 * Shows and hides the live renderer's frame buffer window and keeps its state in a file of the
 * cache folder. Saving writes the state block and then hides the window; showing brings the window
 * up first and then restores the state, guarded by a flag in the module state so that it is
 * applied once. The Ruby entry points sit on top, and the focus handler remembers in a file-wide
 * flag whether to bring the window back. Without a live renderer none of them touches the window.
 */
#include "pim/FrameBuffer.h"

#include "pim/LiveRenderer.h"
#include "pim/ModuleState.h"
#include "pim/RubyBoundary.h"
#include "pim/RubyChecks.h"
#include "pim/RubyText.h"
#include "pim/TarnModule.h"

#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/FileReplace.h"
#include "plat/File.h"
#include "plat/KnownFolders.h"
#include "plat/WindowRegistry.h"
#include "rendersdk/SdkText.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace pim {

namespace {

// Whether the frame buffer was shown when the host last lost the focus.
bool g_focusHidden = false;

// The cache folder, when Tarn::QUILL_GROUP_CACHE is a String that names a folder (one with a NUL
// byte names none: the state would go to another folder than the String says).
std::optional<std::string> cacheFolder() {
  VALUE tarn = tarnModule();
  ID name = rb_intern("QUILL_GROUP_CACHE");
  if (!rb_const_defined(tarn, name)) return std::nullopt;
  VALUE folder = protect([&] { return rb_const_get(tarn, name); });
  return pathTextOf(folder);
}

// Writes to a temporary file in the same folder and swaps it in at the end, so a failed write
// leaves the earlier state file as it was.
bool writeWhole(const std::string& folder, const void* bytes, size_t count) {
  const std::string path = folder + kTfbStateFile;
  const std::string temp = plat::createTempFile(folder, "FrameBufferState", ".tmp");
  if (temp.empty()) return false;
  plat::FileHandle out(plat::openFile(temp, "wb"));
  // close is part of the test because buffered bytes may reach the disk, and fail, only then.
  const bool written = out && std::fwrite(bytes, 1, count, out.get()) == count && out.close();
  if (written && plat::replaceFile(temp, path)) return true;
  // The handle goes first, since Windows does not normally delete a file that is still open.
  out.reset();
  plat::removeFile(temp);
  return false;
}

bool readWhole(const std::string& path, std::vector<unsigned char>& bytes) {
  plat::FileHandle in(plat::openFile(path, "rb"));
  if (!in) return false;
  if (std::fseek(in.get(), 0, SEEK_END) != 0) return false;
  const long size = std::ftell(in.get());
  // Also catches the -1 of a failed ftell, before the size is used for the buffer.
  if (size <= 0 || size > kMaxTfbStateBytes) return false;
  if (std::fseek(in.get(), 0, SEEK_SET) != 0) return false;
  bytes.resize(size_t(size));
  return std::fread(bytes.data(), 1, bytes.size(), in.get()) == bytes.size();
}

}  // namespace

void saveTfbState() {
  Tarn::TarnRenderer* r = liveRenderer();
  if (!r) return;
  const std::optional<std::string> folder = cacheFolder();
  if (!folder) return;
  void* block = nullptr;
  const int64_t length =
      TarnSdkApi.Tarn_TarnRenderer_getTfbState(r->handle(), &block, kTfbStateSelector);
  Tarn::SdkBuffer<void> owned(block);
  if (!owned) return;
  // A length of 0 or less skips the write but still hides the window; a null block has already
  // returned before both.
  if (length > 0) writeWhole(*folder, owned.get(), size_t(length));
  TarnSdkApi.Tarn_TarnRenderer_showFrameBuffer(r->handle(), 0, 1);
}

bool restoreTfbState() {
  ModuleState& state = moduleState();
  Tarn::TarnRenderer* r = liveRenderer();
  if (state.tfbStateRestored || !r) return false;
  const std::optional<std::string> folder = cacheFolder();
  if (!folder) return false;
  std::vector<unsigned char> bytes;
  if (!readWhole(*folder + kTfbStateFile, bytes)) return false;
  TarnSdkApi.Tarn_TarnRenderer_setTfbState(r->handle(), bytes.data(), int64_t(bytes.size()),
                                           kTfbStateSelector);
  // Set only after the file was read, so a state file that was not there is looked for again at
  // the next showTfb(true).
  state.tfbStateRestored = 1;
  return true;
}

bool showTfb(bool show) {
  ensureLiveRenderer();
  Tarn::TarnRenderer* r = liveRenderer();
  if (!r) return false;
  if (!show) {
    TarnSdkApi.Tarn_TarnRenderer_showFrameBuffer(r->handle(), 0, 0);
    return true;
  }
  TarnSdkApi.Tarn_TarnRenderer_showFrameBuffer(r->handle(), 1, 1);
  void* window = TarnSdkApi.Tarn_TarnRenderer_getTfbWindowHandle(r->handle());
  plat::showWindow(static_cast<plat::HWND>(window), plat::SW_SHOWNORMAL);
  if (!moduleState().tfbStateRestored) restoreTfbState();
  return true;
}

VALUE tarnShowTfb(VALUE, VALUE flag) {
  return rubyEntry([&] { return toRubyBool(showTfb(isTruthy(flag))); });
}

VALUE tarnIsTfbVisible(VALUE) {
  return rubyEntry([&] {
    Tarn::TarnRenderer* r = liveRenderer();
    return toRubyBool(r && TarnSdkApi.Tarn_TarnRenderer_isFrameBufferShown(r->handle()) != 0);
  });
}

VALUE tarnAppFocusChange(VALUE, VALUE focused) {
  return rubyEntry([&] {
    Tarn::TarnRenderer* r = liveRenderer();
    if (!r) return Qnil;
    TarnSdkRenderer* h = r->handle();
    if (!isTruthy(focused)) {
      // Must be read before the hiding below, or it would record the hidden window. When the focus
      // returns, the window is shown again only if it was shown at this point.
      g_focusHidden = TarnSdkApi.Tarn_TarnRenderer_isFrameBufferShown(h) != 0;
      TarnSdkApi.Tarn_TarnRenderer_showFrameBuffer(h, 0, 1);
    } else if (!TarnSdkApi.Tarn_TarnRenderer_isFrameBufferShown(h)) {
      TarnSdkApi.Tarn_TarnRenderer_showFrameBuffer(h, g_focusHidden ? 1 : 0, 1);
    }
    return Qnil;
  });
}

}  // namespace pim
