// Tarn::Scene: the Ruby face of one scene of the tarncefapi scene manager. Each method finds the
// scene behind the object (SceneHandle.h), converts its arguments, calls one or a few exports of
// tarncefapi and converts the results back; the class keeps no plugin data. Every handle of
// tarncefapi a method makes is deleted before it returns, also when a Ruby exception, a break or a
// throw passes (the scene iterators of each and grep hold the scene's lock while the block runs).
//
// Ruby thread only.
#pragma once

#include "pim/RubyApi.h"

#include <string>

namespace pim {

// Defines Tarn::Scene (superclass Object, including Enumerable) with its allocator and methods.
void defineSceneClass(VALUE tarn);

// The Tarn::Scene::Plugin object of a plugin (allocated without initialize): @scene, @klass (a
// Symbol), @name and @info (the entry of Tarn::Scene::Plugin::PLUGINS_INFO under @klass).
VALUE makePluginObject(VALUE scene, const std::string& className, const std::string& name);

}  // namespace pim
