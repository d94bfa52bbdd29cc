// Render scripts of the stand-in SDK: what a render raises, step by step, in place of its default
// passes. When the environment variable TARNSDK_RENDER_SCRIPT names a file at the start of a
// render, its lines are the steps, each a keyword and its arguments separated by single blanks:
//
//   progress <current> <total> <message...>   the progress callback (the message may be empty)
//   log <level> <message...>                   the dump-message callback
//   image                                      the image-updated callback with the current picture
//   wait <path>                                waits until the file exists (or the render stops)
//
// After the last step the render ends as any render does (image ready, render last). Blank lines
// and lines starting with '#' are skipped; a line of another form makes the script unreadable and
// the render runs its default passes.
#pragma once

#include <string>
#include <vector>

namespace tarnsdk {

struct RenderStep {
  enum Kind { Progress, Log, Image, Wait } kind = Progress;
  int first = 0;     // progress: current; log: level
  int second = 0;    // progress: total
  std::string text;  // progress and log: the message; wait: the path
};

// The steps of the script the environment names; false when none is named or it cannot be read.
bool readRenderScript(std::vector<RenderStep>& steps);

}  // namespace tarnsdk
