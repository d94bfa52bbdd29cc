// The module functions that read and change the live renderer's plugins, image size, animation,
// GI maps and distributed-rendering hosts. Ruby thread only.
#pragma once

#include "pim/RubyApi.h"

namespace pim {

VALUE tarnNewRenderPlugin(VALUE self, VALUE cls, VALUE name);
VALUE tarnGetRenderPluginKlass(VALUE self, VALUE name);
VALUE tarnSetRenderParam(VALUE self, VALUE plugin, VALUE param, VALUE value);
VALUE tarnSetRenderPlugin(VALUE self, VALUE plugin, VALUE values);
VALUE tarnSetRenderTransformParam(VALUE self, VALUE plugin, VALUE transform);
VALUE tarnGetRenderParam(VALUE self, VALUE plugin, VALUE param);
VALUE tarnDeleteRenderPlugin(VALUE self, VALUE plugin);
VALUE tarnHasRenderPlugin(VALUE self, VALUE plugin);
VALUE tarnIsMaterialUsed(VALUE self, VALUE name);
VALUE tarnSetRenderSize(VALUE self, VALUE width, VALUE height);
VALUE tarnSetAnimationEnabled(VALUE self, VALUE flag);
VALUE tarnSetTime(VALUE self, VALUE time);
VALUE tarnSaveGiMap(VALUE self, VALUE kind, VALUE path);
VALUE tarnAddDrHosts(VALUE self, VALUE hosts);
VALUE tarnRemoveDrHosts(VALUE self, VALUE hosts);
VALUE tarnActiveDrHosts(VALUE self);

}  // namespace pim
