// Tarn.preview_ies(IES file path, PNG path[, extra value]): renders the IES light profile on the
// installation's wall scene with the IES preview renderer and returns at once; when the picture is
// ready it is written to the PNG path, its opacity following the wall's brightness, and the
// callbacks under "iesPreviewReady" run on the Ruby thread with the extra value and the path.
//
// Fewer than 2 arguments: ArgumentError "preview_ies expects at least 2 arguments". A path that is
// not a String (the PNG path checked first): StandardError "Expected String but got <class>"; one
// holding a NUL byte: ArgumentError. Both raise before a renderer is made or used. The first
// request makes the renderer (StandardError "Could not get instance of TarnRenderer" when the SDK
// refuses it, before any other SDK call), loads "/scenes/ies/ies_wall.tnscene" of the module folder
// and sets its "_SettingsColorMapping" "gamma" to 1.0. True when the scene's "LightIES" took the
// file and the render started; false otherwise (nothing rendered; the request stays pending).
#pragma once

#include "pim/RubyApi.h"

namespace pim {

VALUE tarnPreviewIes(int argc, VALUE* argv, VALUE self);

}  // namespace pim
