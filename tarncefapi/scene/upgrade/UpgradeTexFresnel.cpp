// The older Fresnel texture ("TexFresnelZEMKOR", also what the XML reader makes of an inverted
// "TexFresnel") becomes a "TexFresnel" whose four parameters are fed by texture frames.
#include "scene/Plugin.h"
#include "scene/PluginOwnerLock.h"
#include "scene/TexFrames.h"
#include "scene/upgrade/UpgradeRuleSets.h"

namespace TarnCef {

namespace {

struct Move {
  const char* param;
  const char* userDataKey;
};

// The old parameters, in the order they are moved, and the frame keys that receive them.
const Move kMoves[] = {
    {"fresnel_ior", "fresnel_ior_tex_float"},
    {"fresnel_ior_tex", "fresnel_ior_tex_tex"},
    {"fresnel_ior_tex_mult", "fresnel_ior_tex_tex_mult"},
    {"refract_ior", "refract_ior_tex_float"},
    {"refract_ior_tex", "refract_ior_tex_tex"},
    {"refract_ior_tex_mult", "refract_ior_tex_tex_mult"},
    {"white_color", "white_color_color"},
    {"white_color_tex", "white_color_tex"},
    {"white_color_tex_mult", "white_color_tex_mult"},
    {"black_color", "black_color_color"},
    {"black_color_tex", "black_color_tex"},
    {"black_color_tex_mult", "black_color_tex_mult"},
};

// The frames' switches, all on.
const char* const kFrameSwitches[] = {"fresnel_ior_tex_tex_on", "refract_ior_tex_tex_on",
                                      "white_color_tex_on", "black_color_tex_on"};

// The frame parameters, which the refresh points at their frames.
const char* const kFrameParams[] = {"black_color", "white_color", "fresnel_ior_tex",
                                    "refract_ior_tex"};

}  // namespace

void convertTexFresnelZEMKOR(PluginContainer& container, Plugin& plugin) {
  std::string name;
  {
    // The owner's lock (entered again for the guard the maps ask for); a record without an owner
    // belongs to its maker alone.
    PluginOwnerLock owner(plugin);
    CriticalSection loose;
    CriticalSectionLock held(owner.container() ? owner.container()->criticalSection() : loose);
    name = plugin.name();
    plugin.setClassName(held, "TexFresnel");
    plugin.userData(held).clear();
    for (const Move& move : kMoves) plugin.moveParamToUserData(move.param, move.userDataKey, false);
    TextMap& userData = plugin.userData(held);
    for (const char* key : kFrameSwitches) userData[key] = "1";
    TextMap& params = plugin.params(held);
    params.clear();
    for (const char* key : kFrameParams) params[key] = "";
  }
  refreshTexFrames(container, name);
}

}  // namespace TarnCef
