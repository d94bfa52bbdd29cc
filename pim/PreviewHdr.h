// Tarn.preview_hdr(image path, mapping type, width, height, PNG path[, extra value]): renders the
// environment image seen all around from the centre with the HDR preview renderer and returns at
// once; when the picture is ready it is written to the PNG path and the callbacks under
// "hdrPreviewReady" run on the Ruby thread with the extra value and the path.
//
// Fewer than 5 arguments: ArgumentError "preview_hdr expects at least 5 arguments". The PNG path
// and the image path must be Strings (StandardError "Expected String but got <class>", the PNG path
// checked first; a NUL byte: ArgumentError); width and height are a Fixnum's value or Ruby's
// integer conversion, kept to 32 bits; the mapping type is read as lenient text. All of it is read
// before a renderer is made or used. The first request makes the renderer (StandardError "Could not
// get instance of TarnRenderer" when the SDK refuses it) and builds its scene
// (buildHdrPreviewScene). Every request sets the image size (Tarn_TarnRenderer_setImageSizeEx with
// 3). True when the scene's "BitmapBuffer" took the file, its "UVWGenEnvironment" the mapping type,
// and the render started; false otherwise (the mapping type is not set when the file was refused).
#pragma once

#include "pim/RubyApi.h"

namespace Tarn {
class TarnRenderer;
}  // namespace Tarn

namespace pim {

VALUE tarnPreviewHdr(int argc, VALUE* argv, VALUE self);

// The scene of the HDR preview, each plugin named after its class: "RenderView" (a camera at the
// origin with a field of view of 2 pi), "SettingsCamera" (type 1), "SettingsEnvironment",
// "BitmapBuffer", "UVWGenEnvironment", "TexBitmap" (its "bitmap" and "uvwgen" referring to those
// two), and the environment's "bg_tex" referring to the TexBitmap. A plugin the renderer does not
// make is left out of the steps that set its properties or refer to it.
void buildHdrPreviewScene(Tarn::TarnRenderer& renderer);

}  // namespace pim
