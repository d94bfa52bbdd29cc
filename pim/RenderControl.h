// The module functions that start, control and query the live renderer's renders. Ruby thread
// only; argument conversions raise before the renderer is changed unless a function says so.
#pragma once

#include "pim/RubyApi.h"

namespace pim {

VALUE tarnStartRender(VALUE self, VALUE options);
VALUE tarnStartRenderSequence(VALUE self, VALUE mode, VALUE frames);
VALUE tarnContinueRenderSequence(VALUE self);
VALUE tarnRenderTnscene(VALUE self, VALUE path);
VALUE tarnInitRender(VALUE self, VALUE scene);
VALUE tarnExportScene(int argc, VALUE* argv, VALUE self);
VALUE tarnSetExportScenePath(VALUE self, VALUE path);
VALUE tarnExportScenePath(VALUE self);
VALUE tarnClearRenderer(VALUE self);
VALUE tarnAppQuit(VALUE self);
VALUE tarnCancelRender(VALUE self);
VALUE tarnIsRenderFinished(VALUE self);
VALUE tarnIsRenderingImage(VALUE self);
VALUE tarnIsRtActive(VALUE self);
VALUE tarnRenderStatus(VALUE self);
VALUE tarnRenderMode(VALUE self);
VALUE tarnWasRenderCancelled(VALUE self);
VALUE tarnSetRtAutocommit(VALUE self, VALUE flag);
VALUE tarnRtCommit(VALUE self);

// Runs the Tarn::Callback objects registered under the event on this thread at once (a
// StandardError of one is printed and the next runs); another Ruby exit is resumed afterwards.
// TypeError (RubyRaise), before anything runs, when Tarn::CALLBACKS is no longer a Hash.
void runCallbacksNow(const char* eventName);

}  // namespace pim
