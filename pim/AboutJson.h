// The data of the about window, as one hand-written JSON object.
#pragma once

#include <string>

namespace pim {

// What the about window shows besides the module's own build stamp.
struct AboutSources {
  std::string moduleFolder;  // the folder of the module's file
  std::string sdkVersion;    // version texts (versionText) of the renderer SDK and the renderer
  std::string rendererVersion;
  std::string kestoBuildDate;  // tarncefapi's build texts
  std::string kestoBuildTime;
  std::string kestoBuildNumber;
  std::string kestoBuildHash;
};

// {"href": "...","rigkit_version":"...",...}: the keys in their fixed order, a blank after the
// colon of "href" only, no other white space; values escaped with jsonEscape except "platform" and
// "hostapp_name".
std::string aboutJson(const AboutSources& sources);

}  // namespace pim
