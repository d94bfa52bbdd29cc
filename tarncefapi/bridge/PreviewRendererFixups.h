// The steps of a preview that work on the renderer after the scene was transferred into it.
#pragma once

#include "rendersdk/RenderPlugin.h"

#include <string>

namespace Tarn {
class TarnRenderer;
}

namespace TarnCef {

class Scene;

// Every plugin's "map_channel", "uvw_channel", "anisotropy_map_channel" and "mapping_channel"
// become the integer 0 (refusals, such as a class without the property, are ignored).
void setMapChannelsToZero(Tarn::TarnRenderer* renderer);

// Every single text property (type code 9) of every plugin that holds a text is resolved through
// the scene's file search (depth 1) and written back (itself when no file was found).
void resolveRendererFilePaths(Scene& scene, Tarn::TarnRenderer* renderer);

// Every Node whose "material" is not a reference to an existing plugin is made again and given the
// material. Nothing when the renderer has no plugin of that name.
void assignMaterialToNodes(const std::string& materialName, Tarn::TarnRenderer* renderer);

// The plugin deleted and made again under its name and class with the values it had (those the
// SDK gave as text); the new handle, or the empty handle for the empty handle or when the renderer
// refuses the new plugin (nothing is written then).
Tarn::RenderPlugin recreateRenderPlugin(const Tarn::RenderPlugin& plugin);

}  // namespace TarnCef
