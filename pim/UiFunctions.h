// The module functions that drive the HTML user interface and answer small questions of tarncefapi
// and the renderer SDK. Ruby thread only; argument conversions raise before any call is made.
#pragma once

#include "pim/RubyApi.h"

namespace pim {

VALUE tarnShowWindow(VALUE self, VALUE window);
VALUE tarnHideWindow(VALUE self, VALUE window);
VALUE tarnSetShowProgressAtRender(VALUE self, VALUE flag);
VALUE tarnShowProgressAtRender(VALUE self);
VALUE tarnFileExists(VALUE self, VALUE path);
VALUE tarnRefreshUi(VALUE self);
VALUE tarnRefreshEnabled(VALUE self);
VALUE tarnSetRefreshEnabled(VALUE self, VALUE flag);
VALUE tarnSelectPlugin(VALUE self, VALUE name);
VALUE tarnLaunchRender(VALUE self, VALUE interactive);
VALUE tarnSetDisplayTfb(VALUE self, VALUE flag);
VALUE tarnFocusSketchup(VALUE self);
VALUE tarnIsPluginParam(VALUE self, VALUE pluginClass, VALUE param);
VALUE tarnShowDevTools(VALUE self, VALUE window);
VALUE tarnGetPluginsJson(VALUE self);
VALUE tarnSetActiveScene(VALUE self, VALUE sceneId);
VALUE tarnSetPreviewParam(VALUE self, VALUE kind, VALUE plugin, VALUE param, VALUE value);
VALUE tarnIsDrOn(VALUE self);
VALUE tarnEnabledDrHosts(VALUE self);
VALUE tarnFileWritable(VALUE self, VALUE path);
VALUE tarnGetVersionDetails(VALUE self);
VALUE tarnShowAbout(VALUE self);
VALUE tarnEncodeToSrgb(VALUE self, VALUE red, VALUE green, VALUE blue);
VALUE tarnDecodeFromSrgb(VALUE self, VALUE red, VALUE green, VALUE blue);

}  // namespace pim
