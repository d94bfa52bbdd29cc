// Texture frames: the child texture plugins behind parameters that the UI edits as a colour or
// number with an optional texture (metadata handler "ColorTexFrameHandler" or
// "FloatTexFrameHandler").
//
// For a plugin P and a frame parameter q the pieces live in P's user data (q + "_color" or
// q + "_float", q + "_tex", q + "_tex_mult", q + "_tex_on"); the refresh builds the frame plugin
// P + "/" + q (and, with the linear workflow on a colour parameter, a gamma stage in front of
// P + "/" + q + "_tex_op") and points q at the frame.
#pragma once

#include <string>

namespace TarnCef {

class Plugin;
class PluginContainer;

// Re-synchronises every frame parameter of the plugin under the container's lock; false when the
// container has no plugin of that name. Single frames that cannot be refreshed are reported on the
// debugger output and do not change the result.
bool refreshTexFrames(PluginContainer& container, const std::string& pluginName);
// The same for a record of the container in hand (no look-up by name).
bool refreshTexFrames(PluginContainer& container, Plugin& record);

// One frame parameter; false (nothing changed) when the plugin or its parameter is missing or the
// frame's user-data keys are incomplete. Incomplete keys are reported on the debugger output; a
// plugin that keeps none of them has a plain value in the parameter, which is left as it is
// without a word. A name in the parameter (other than the frame's own) is taken in as the
// frame's texture, unless it has the form of a frame of the parameter ("<plugin>/<param>" or
// "<plugin>/<param>_tex_op") and no plugin of the container has it: such a stale frame link, there
// or as the texture in the user data, is dropped with a line on the debugger output.
bool refreshTexFrame(PluginContainer& container, const std::string& pluginName,
                     const std::string& param);

// The frame plugins. Each reuses a plugin of the name and class, replaces one of another class and
// otherwise creates it (type "texture"), then writes its parameters straight into the record.
// TexCombineColor: the colour, and the texture with its multiplier unless switched off.
bool ensureCombineFrame(PluginContainer& container, const std::string& name,
                        const std::string& color, const std::string& texture,
                        const std::string& multiplier, const std::string& on);
// TexAColorOp in multiply mode: the texture (or, without an active texture, the colour) times the
// multiplier; for an environment the multiplier applies to the colour too.
bool ensureMultiplyFrame(PluginContainer& container, const std::string& name,
                         const std::string& color, const std::string& texture,
                         const std::string& multiplier, const std::string& on, bool environment);
// TexAColorOp raising the input to the power 2.2; null when it cannot be made.
Plugin* ensureGammaFrame(PluginContainer& container, const std::string& name,
                         const std::string& inputName);

// Whether the parameter of the plugin's class is a colour that gets the gamma stage.
bool isColorParam(const Plugin& plugin, const std::string& param);

// False only for the "opacity" of a BRDFTarnMtl that is opaque (the number reads as 1) without an
// active texture: such a parameter stays empty instead of pointing at a frame.
bool opacityNeedsFrame(const Plugin& plugin, const std::string& param, const std::string& floatText,
                       const std::string& texture, const std::string& on);

}  // namespace TarnCef
