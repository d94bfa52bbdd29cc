// A table of recording fakes in place of the SDK, for the calls the wrapper makes on its own: the
// real table is saved while the fake is in place and restored afterwards.
#pragma once

#include "rendersdk/TarnSdkApi.h"

#include <string>
#include <vector>

namespace rendersdk_testing {

class RecordingSdk {
 public:
  RecordingSdk();
  ~RecordingSdk();

  // What Tarn_TarnRenderer_create answers next.
  static void createAnswers(TarnSdkRenderer* handle, int64_t errorCode);
  // Calls since the fake was put in place: the entry's name without its family prefix; a setter
  // called with a null function and null user data is written "name(null)".
  static std::vector<std::string> calls();
  // The options the last create received.
  static TarnSdkRendererOptions lastOptions();
  static std::string lastFirstText();

 private:
  TarnSdkApiTable saved_;
};

}  // namespace rendersdk_testing
