/*
 * Brings the module up when Ruby calls init: three small helpers are defined first, then
 * setupModule runs its steps in a fixed order and ends by loading the main script. Settings read
 * from the environment land in the shared ModuleState, whose initOnce flag lets only the first
 * call through.
 */
#include "pim/ModuleSetup.h"

#include "pim/BuildStamp.h"
#include "pim/GcProtect.h"
#include "pim/ModuleFunctions.h"
#include "pim/ModuleState.h"
#include "pim/NativeStartUp.h"
#include "pim/RequireCrypt.h"
#include "pim/RubyBoundary.h"
#include "pim/RubyChecks.h"
#include "pim/RubyText.h"
#include "pim/TarnModule.h"

#include "plat/Env.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/MessageQueue.h"
#include "plat/Paths.h"

namespace pim {

namespace {

// The per-user cache folder, made with FileUtils.mkdir_p and kept as Tarn::QUILL_GROUP_CACHE.
void makeCacheFolder(VALUE tarn) {
  const std::string appData = plat::knownFolder(plat::KnownFolder::RoamingAppData);
  if (appData.empty() || !plat::isDirectory(appData)) {
    raiseRuby(rb_eStandardError, "Failed to get APPDATA path");
  }
  const std::string cache = plat::toHostPath(appData + kCacheFolderGroup + kHostApplicationName);
  VALUE folder = newUtf8String(cache);
  protect([] { return rb_require("fileutils"); });
  VALUE fileUtils = protect([] { return rb_path2class("FileUtils"); });
  protect([&] { return rb_funcall(fileUtils, rb_intern("mkdir_p"), 1, folder); });
  rb_define_const(tarn, "QUILL_GROUP_CACHE", folder);
}

// An unset variable leaves its default in place. Only the exact text TRUE gives 1, so a value of
// true or 1 sets both flags to 0.
void readExportSettings() {
  ModuleState& state = moduleState();
  if (auto path = plat::getEnv("DEV_EXPORT_PATH")) state.sceneExportPath = *path;
  if (auto compress = plat::getEnv("DEV_EXPORT_COMPRESS")) {
    const int32_t flag = *compress == "TRUE" ? 1 : 0;
    state.exportCompressFirst = flag;
    state.exportCompressSecond = flag;
  }
}

bool setupModule(VALUE path) {
  VALUE tarn = protect([] { return rb_define_module("Tarn"); });
  makeCacheFolder(tarn);
  startNativeSide();
  defineModuleClasses(tarn);
  rb_define_const(tarn, "CALLBACKS", rb_hash_new());
  rb_define_const(tarn, "GC_PROTECT", newGcProtectTable());
  readExportSettings();
  defineModuleFunctions(tarn);
  VALUE name = newUtf8String("main");
  // Called directly as a C function with tarn as self. It comes last so that the script finds the
  // classes, constants and functions above already defined.
  protect([&] { return tarnRequireCrypt(tarn, path, name); });
  return true;
}

}  // namespace

VALUE tarnInit(VALUE, VALUE path) {
  return rubyEntry([&] {
    ModuleState& state = moduleState();
    if (state.initOnce) return Qfalse;
    // Set before the work starts, so a nested call from the main script, or a retry after an
    // error, returns false and does not define the constants again.
    state.initOnce = true;
    VALUE tarn = tarnModule();
    rb_define_module_function(tarn, "pump_message", RUBY_METHOD_FUNC(tarnPumpMessage), 0);
    rb_define_module_function(tarn, "get_tfb_region", RUBY_METHOD_FUNC(tarnGetTfbRegion), 0);
    rb_define_module_function(tarn, "common_app_data_path", RUBY_METHOD_FUNC(tarnCommonAppDataPath),
                              0);
    return toRubyBool(setupModule(path));
  });
}

VALUE tarnGetBuildVersion(VALUE) { return newUtf8String(buildVersionText()); }

VALUE tarnPumpMessage(VALUE) {
  // The call in the condition does the work, so the body is empty; a handler that keeps posting
  // messages keeps this loop running.
  while (plat::peekAndDispatchMessage()) {
  }
  return Qnil;
}

VALUE tarnGetTfbRegion(VALUE) { return Qnil; }

VALUE tarnCommonAppDataPath(VALUE) {
  return rubyEntry([&] {
    const std::string folder = plat::toHostPath(plat::knownFolder(plat::KnownFolder::ProgramData));
    // The added 1 stands for the terminating zero: a path of 1,023 bytes still fits, one of 1,024
    // gives the empty String.
    if (folder.size() + 1 > kAppDataPathBufferSize) return newUtf8String("");
    return newUtf8String(folder);
  });
}

}  // namespace pim
