// Tarn.init and the setup it runs once, and the module functions defined before setup.
#pragma once

#include "pim/RubyApi.h"

namespace pim {

// Tarn.init(path): false when init was called before (also after a failed call); otherwise defines
// pump_message, get_tfb_region and common_app_data_path, runs setup with the path and answers true.
// Setup: the cache folder (Tarn::QUILL_GROUP_CACHE), the native start-up, the classes, the
// constants Tarn::CALLBACKS and Tarn::GC_PROTECT, DEV_EXPORT_PATH and DEV_EXPORT_COMPRESS, the
// module functions, and last the main script of the path's folder (require_crypt "main"). Errors of
// any step are raised and the steps after it do not run.
VALUE tarnInit(VALUE self, VALUE path);

// Tarn.get_build_version: "<major>.<minor>.<patch> ulk ( <build date> )", tagged UTF-8.
VALUE tarnGetBuildVersion(VALUE self);

// Tarn.pump_message: dispatches every waiting message of the calling thread (posted tasks, due
// timers) until none is left; nil.
VALUE tarnPumpMessage(VALUE self);
// Tarn.get_tfb_region: nil.
VALUE tarnGetTfbRegion(VALUE self);
// Tarn.common_app_data_path: the common application-data folder (host form, tagged UTF-8), or an
// empty String when it cannot be had in the 1,024-byte buffer the call fills.
VALUE tarnCommonAppDataPath(VALUE self);

// The folder the cache folder lies under, the text it appends, and the largest path (bytes with the
// terminating zero) common_app_data_path can answer.
constexpr const char* kCacheFolderGroup = "\\Quill Group\\";
constexpr size_t kAppDataPathBufferSize = 1024;

}  // namespace pim
