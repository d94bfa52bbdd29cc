// One scene parameter into a renderer plugin: the value text is converted by the property's SDK
// type code (see setRendererParam).
#pragma once

#include "rendersdk/RenderPlugin.h"

#include <string>

namespace Tarn {
class TarnRenderer;
}

namespace TarnCef {

class Scene;

// Name prefixes of the plugins the transfer makes in a renderer (never in a scene) to join a color
// texture to a float parameter and a float output to a color parameter.
constexpr const char* kAutogenColorToFloat = "__autogen_color_to_float__";
constexpr const char* kAutogenFloatToColor = "__autogen_float_to_color__";

// Converts the text by the type code of the plugin's property and sends it:
// - 0, 3, 100, 103: the text; a list: the items that read as integers, as one list of values;
// - 5, 6: a color (with alpha) read from the text; false when it does not read;
// - 9: the scene's file search of the text (depth 1; the text itself when nothing is found); a
//   list: the items as texts;
// - plugin kinds (10, 11, 13 to 17): an empty text is a reference to no plugin (nothing at all for
//   "opacity" of a BRDFTarnMtl); a plugin name is a reference (for a float texture, 13, through a
//   TexAColorOp made for it); "plugin::output" of a float output joins a color parameter through a
//   TexFloatToColor; anything else is sent as text. A list: the items that name plugins.
// - every other code: the text.
// A list with no items to send is true and sends nothing. False for a property the class does not
// have or when the last SDK call refused.
bool setRendererParam(Scene& scene, Tarn::TarnRenderer* renderer, const Tarn::RenderPlugin& plugin,
                      const std::string& param, const std::string& text);

// A TexAColorOp named "__autogen_color_to_float__<target name>_<param>__" takes the source as its
// "color_a", and the target's parameter reads its "::intensity".
bool autogenColorToFloat(Tarn::TarnRenderer* renderer, const Tarn::RenderPlugin& target,
                         const std::string& param, const Tarn::RenderPlugin& source);

// A TexFloatToColor named "__autogen_float_to_color__<target name>_<param>__" takes the text as its
// "input", and the target's parameter reads it.
bool autogenFloatToColor(Tarn::TarnRenderer* renderer, const Tarn::RenderPlugin& target,
                         const std::string& param, const std::string& text);

// True for an SDK plugin id that names a plugin (neither 0 nor -1).
inline bool isValidPluginId(int64_t id) { return id != 0 && id != -1; }

}  // namespace TarnCef
