// Tarn.export_texture(texture or image, plugin name[, preview kind[, colour[, tint]]]): the pixels
// of a Sketchup::Texture or Sketchup::Image, colourised when a Sketchup::Color is given (tint:
// every pixel takes the colour's hue; otherwise hues move by the difference), packed one 32-bit
// integer a pixel into a "RawBitmapBuffer" plugin of the live renderer or of the preview renderer
// of that kind: width, height, pixels, pixels_type 0 and gamma "0.45454545". An empty plugin name
// reuses the renderer's last "RawBitmapBuffer" (one without a name is made when there is none).
//
// Errors: fewer than two arguments, ArgumentError "Expected at least two arguments"; a first
// argument of another class, nil and nothing done; a name that is not a String, TypeError; a colour
// of another class or with a channel that is no Integer, StandardError (checkRubyClass, toInt32); a
// preview kind that is not a String, StandardError "Expected String but got <class>"; no renderer
// (the live one cannot be made, or no preview renderer of that kind exists), StandardError "Could
// not get instance of TarnRenderer" before any renderer call; no plugin, StandardError "Unable to
// create raw bitmap buffer". Returns nil.
#pragma once

#include "pim/RubyApi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pim {

VALUE tarnExportTexture(int argc, VALUE* argv, VALUE self);

// The pixels of exactly a Sketchup::Texture or a Sketchup::Image; false for anything else or when
// the host cannot give them.
struct ImagePixels {
  std::vector<uint8_t> bytes;
  size_t bitsPerPixel = 0;
  size_t width = 0;
  size_t height = 0;
};
bool readImagePixels(VALUE object, ImagePixels& out);

}  // namespace pim
