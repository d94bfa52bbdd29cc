/*
 * Builds the about window's JSON text by appending to one string: the opening brace and "href"
 * first, then one member after another, then the closing brace. The values come from the caller's
 * sources and from the module's own build stamp.
 */
#include "pim/AboutJson.h"

#include "pim/BuildStamp.h"
#include "tarncefapi/scene/JsonEscape.h"

namespace pim {

using TarnCef::jsonEscape;

namespace {

// Writes the comma first, so a member must already be in the text. Key and value go in unchanged,
// which leaves escaping to the caller.
void pair(std::string& out, const char* key, const std::string& value) {
  out += ",\"";
  out += key;
  out += "\":\"";
  out += value;
  out += '"';
}

}  // namespace

std::string aboutJson(const AboutSources& sources) {
  const BuildStamp& stamp = buildStamp();
  const std::string edition = stamp.edition;
  std::string out =
      "{\"href\": \"" + jsonEscape(sources.moduleFolder + "/../eula_" + edition + ".html") + "\"";
  pair(out, "rigkit_version", jsonEscape(sources.sdkVersion));
  pair(out, "tarn_version", jsonEscape(sources.rendererVersion));
  pair(out, "platform", "win");
  pair(out, "kesto_build_date", jsonEscape(sources.kestoBuildDate));
  pair(out, "kesto_build_time", jsonEscape(sources.kestoBuildTime));
  pair(out, "kesto_build_number", jsonEscape(sources.kestoBuildNumber));
  pair(out, "kesto_build_hash", jsonEscape(sources.kestoBuildHash));
  // Starting from a std::string makes every + that follows a string concatenation.
  pair(out, "hostapp_name",
       std::string("Tarn for SketchUp ") + stamp.major + "." + stamp.minor + "." + stamp.patch);
  pair(out, "hostapp_build_date", jsonEscape(stamp.date));
  pair(out, "hostapp_build_time", jsonEscape(stamp.time));
  pair(out, "hostapp_build_number", jsonEscape(stamp.number));
  pair(out, "hostapp_build_mod", jsonEscape(edition));
  pair(out, "hostapp_build_hash", jsonEscape(stamp.revision));
  out += '}';
  return out;
}

}  // namespace pim
