/*
 * Holds two constant tables, one of Ruby function names with their C functions and arities, one of
 * class definers, and the loops that register them on the Tarn module they are handed. A new
 * function or class takes one row; the loops need no change. Rows are handled from top to bottom,
 * and a null pointer skips its row. Setup defines the classes before the functions, so a class
 * definer cannot count on these functions being there yet.
 */
#include "pim/ModuleFunctions.h"

#include "pim/BaseMeshTemplate.h"
#include "pim/CreateMesh.h"
#include "pim/ExportTexture.h"
#include "pim/FrameBuffer.h"
#include "pim/IntTable.h"
#include "pim/MaterialTable.h"
#include "pim/PreviewHdr.h"
#include "pim/PreviewIes.h"
#include "pim/ModelTraversal.h"
#include "pim/RenderControl.h"
#include "pim/RenderPluginFunctions.h"
#include "pim/RequireCrypt.h"
#include "pim/RpcClass.h"
#include "pim/SceneClass.h"
#include "pim/TNMeshFile.h"
#include "pim/TarnCallback.h"
#include "pim/TarnImage.h"
#include "pim/UiFunctions.h"
#include "pim/VectorTable.h"

namespace pim {

namespace {

// Casts a function to the untyped pointer that the table stores. The cast hides the parameter list
// from the compiler, so an arity that does not match the function still compiles and shows only
// when Ruby makes the call.
#define PIM_FN(function) RUBY_METHOD_FUNC(function)
#define PIM_LATER nullptr  // defined by a part of the module that this build does not have yet

// The arity counts the Ruby arguments without self: set_render_param with 3 is called with self
// and three values, and Ruby raises ArgumentError for another number before the function runs.
// With -1, as for export_scene, Ruby passes argc, argv and self and leaves the count to the
// function. A trailing = or ? is part of the method name; the = form is what an assignment such as
// Tarn.refresh_enabled = value calls.
const ModuleFunction kModuleFunctions[] = {
    {"require_crypt", PIM_FN(tarnRequireCrypt), 2},
    {"create_mesh", PIM_FN(tarnCreateMesh), 9},
    {"export_rpc", PIM_FN(tarnExportRpc), 4},
    {"get_plugins_json", PIM_FN(tarnGetPluginsJson), 0},
    {"render_tnscene", PIM_FN(tarnRenderTnscene), 1},
    {"export_scene", PIM_FN(tarnExportScene), -1},
    {"export_scene_path=", PIM_FN(tarnSetExportScenePath), 1},
    {"export_scene_path", PIM_FN(tarnExportScenePath), 0},
    {"app_quit", PIM_FN(tarnAppQuit), 0},
    {"clear_renderer", PIM_FN(tarnClearRenderer), 0},
    {"show_window", PIM_FN(tarnShowWindow), 1},
    {"hide_window", PIM_FN(tarnHideWindow), 1},
    {"show_progress_at_render=", PIM_FN(tarnSetShowProgressAtRender), 1},
    {"show_progress_at_render", PIM_FN(tarnShowProgressAtRender), 0},
    {"file_exists?", PIM_FN(tarnFileExists), 1},
    {"refresh_ui", PIM_FN(tarnRefreshUi), 0},
    {"refresh_enabled", PIM_FN(tarnRefreshEnabled), 0},
    {"refresh_enabled=", PIM_FN(tarnSetRefreshEnabled), 1},
    {"select_plugin", PIM_FN(tarnSelectPlugin), 1},
    {"cancel_render", PIM_FN(tarnCancelRender), 0},
    {"is_rt_active", PIM_FN(tarnIsRtActive), 0},
    {"is_rendering_image", PIM_FN(tarnIsRenderingImage), 0},
    {"is_render_finished", PIM_FN(tarnIsRenderFinished), 0},
    {"launch_render", PIM_FN(tarnLaunchRender), 1},
    {"start_render", PIM_FN(tarnStartRender), 1},
    {"start_render_sequence", PIM_FN(tarnStartRenderSequence), 2},
    {"continue_render_sequence", PIM_FN(tarnContinueRenderSequence), 0},
    {"init_render", PIM_FN(tarnInitRender), 1},
    {"set_rt_autocommit", PIM_FN(tarnSetRtAutocommit), 1},
    {"rt_commit", PIM_FN(tarnRtCommit), 0},
    {"on", PIM_FN(tarnOn), 1},
    {"get_render_plugin_klass", PIM_FN(tarnGetRenderPluginKlass), 1},
    {"set_render_param", PIM_FN(tarnSetRenderParam), 3},
    {"set_render_transform_param", PIM_FN(tarnSetRenderTransformParam), 2},
    {"get_render_param", PIM_FN(tarnGetRenderParam), 2},
    {"set_render_plugin", PIM_FN(tarnSetRenderPlugin), 2},
    {"new_render_plugin", PIM_FN(tarnNewRenderPlugin), 2},
    {"delete_render_plugin", PIM_FN(tarnDeleteRenderPlugin), 1},
    {"has_render_plugin?", PIM_FN(tarnHasRenderPlugin), 1},
    {"material_used?", PIM_FN(tarnIsMaterialUsed), 1},
    {"set_render_size", PIM_FN(tarnSetRenderSize), 2},
    {"animation_enabled=", PIM_FN(tarnSetAnimationEnabled), 1},
    {"set_time", PIM_FN(tarnSetTime), 1},
    {"preview_ies", PIM_FN(tarnPreviewIes), -1},
    {"preview_hdr", PIM_FN(tarnPreviewHdr), -1},
    {"set_display_tfb", PIM_FN(tarnSetDisplayTfb), 1},
    {"show_tfb", PIM_FN(tarnShowTfb), 1},
    {"tfb_visible?", PIM_FN(tarnIsTfbVisible), 0},
    {"app_focus_change", PIM_FN(tarnAppFocusChange), 1},
    {"focus_sketchup", PIM_FN(tarnFocusSketchup), 0},
    {"was_render_cancelled", PIM_FN(tarnWasRenderCancelled), 0},
    {"plugin_param?", PIM_FN(tarnIsPluginParam), 2},
    {"show_dev_tools", PIM_FN(tarnShowDevTools), 1},
    {"clear_pending_events", PIM_FN(tarnClearPendingEvents), 0},
    {"send_pending_events", PIM_FN(tarnSendPendingEvents), 0},
    {"parse_model", PIM_FN(tarnParseModel), 1},
    {"parse_definition", PIM_FN(tarnParseDefinition), 1},
    {"export_texture", PIM_FN(tarnExportTexture), -1},
    {"set_active_scene", PIM_FN(tarnSetActiveScene), 1},
    {"set_preview_param", PIM_FN(tarnSetPreviewParam), 4},
    {"save_gi_map", PIM_FN(tarnSaveGiMap), 2},
    {"dr_on?", PIM_FN(tarnIsDrOn), 0},
    {"add_dr_hosts", PIM_FN(tarnAddDrHosts), 1},
    {"remove_dr_hosts", PIM_FN(tarnRemoveDrHosts), 1},
    {"active_dr_hosts", PIM_FN(tarnActiveDrHosts), 0},
    {"enabled_dr_hosts", PIM_FN(tarnEnabledDrHosts), 0},
    {"render_status", PIM_FN(tarnRenderStatus), 0},
    {"file_writable?", PIM_FN(tarnFileWritable), 1},
    {"get_version_details", PIM_FN(tarnGetVersionDetails), 0},
    {"render_mode", PIM_FN(tarnRenderMode), 0},
    {"show_about", PIM_FN(tarnShowAbout), 0},
    {"encode_to_srgb", PIM_FN(tarnEncodeToSrgb), 3},
    {"decode_from_srgb", PIM_FN(tarnDecodeFromSrgb), 3},
};

#undef PIM_FN
#undef PIM_LATER

// One row of the class table. The loop hands define nothing but tarn, so the definer itself
// decides the Ruby name and changing the text here does not rename the class.
struct ModuleClass {
  const char* name;
  void (*define)(VALUE tarn);  // null: not part of this build
};

// The classes under Tarn in their order; then Tarn::ThirdParty with its class RPC.
const ModuleClass kModuleClasses[] = {
    {"IntTable", defineIntTableClass},
    {"VectorTable", defineVectorTableClass},
    {"TNMeshFile", defineTNMeshFileClass},
    {"TarnImage", defineTarnImageClass},
    {"Callback", defineCallbackClass},
    {"MaterialTable", defineMaterialTableClass},
    {"BaseMeshTemplate", defineBaseMeshTemplateClass},
    {"Scene", defineSceneClass},
    {"ThirdParty::RPC", defineThirdPartyRpcClass},
};

}  // namespace

// The count comes from the array's own size, so a new row is included without further change. The
// array is static: the pointer stays valid while the module is loaded, and the caller must not
// free it.
const ModuleFunction* moduleFunctions(size_t& count) {
  count = sizeof kModuleFunctions / sizeof kModuleFunctions[0];
  return kModuleFunctions;
}

// Ruby makes each entry a singleton method of tarn and also a private instance method, so a class
// that includes the module can call it without a receiver. If a name stood in two rows, the later
// one would win.
void defineModuleFunctions(VALUE tarn) {
  for (const ModuleFunction& entry : kModuleFunctions) {
    // The function form of the call: the arity is known only at run time here.
    if (entry.function) (rb_define_module_function)(tarn, entry.name, entry.function, entry.arity);
  }
}

// A definer returns before the next one starts, so a class that needs another at definition time
// must stand below it in the table.
void defineModuleClasses(VALUE tarn) {
  for (const ModuleClass& entry : kModuleClasses) {
    if (entry.define) entry.define(tarn);
  }
}

}  // namespace pim
