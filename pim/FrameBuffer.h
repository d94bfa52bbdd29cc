// The live renderer's frame-buffer window for Ruby, and its state kept from one run of the host to
// the next in "FrameBufferState.fbs" in the per-user cache folder (Tarn::QUILL_GROUP_CACHE): the
// SDK's opaque block, saved when the extension quits and given back the first time the frame
// buffer is shown in a process. Ruby thread only.
#pragma once

#include "pim/RubyApi.h"

#include <cstdint>

namespace pim {

// The file's name in the cache folder, the SDK's selector for the block, and the largest block
// that is given back (a larger, empty or unreadable file is refused).
constexpr const char* kTfbStateFile = "/FrameBufferState.fbs";
constexpr int kTfbStateSelector = 2;
constexpr int64_t kMaxTfbStateBytes = int64_t(64) << 20;

// The state block of the live renderer written to the file (a temporary file beside it, every
// write checked, then renamed over it; a failure leaves the old file and is not reported); the
// frame buffer is then hidden. Nothing without a String QUILL_GROUP_CACHE or without a block.
void saveTfbState();
// The file's block given to the live renderer once per process: false when it was given already,
// without a String QUILL_GROUP_CACHE, or when the file cannot be read or has an implausible size.
bool restoreTfbState();

// Shows (true, also giving back the saved state once) or hides the frame buffer; the live renderer
// is made when missing; false when there is still none.
bool showTfb(bool show);

VALUE tarnShowTfb(VALUE self, VALUE flag);
VALUE tarnIsTfbVisible(VALUE self);
VALUE tarnAppFocusChange(VALUE self, VALUE focused);

}  // namespace pim
