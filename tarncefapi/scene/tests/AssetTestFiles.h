// Files and small tnmat texts for the tests of the scene files: fixtures of this folder, bytes
// written and read back, and assets made of a class, a name and parameter elements.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace TarnCef::testing {

inline std::string readBytes(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeBytes(const std::string& hostPath, const std::string& bytes) {
  std::ofstream out(hostPath, std::ios::binary);
  out << bytes;
  ASSERT_TRUE(out.good()) << hostPath;
}

// A file of fixtures/xml/.
inline std::string xmlFixturePath(const std::string& name) {
  return std::string(SCENE_FIXTURES_DIR) + "/xml/" + name;
}

// <parameter type=".." name=".." [extra]><value>inner</value></parameter>
inline std::string parameterXml(const std::string& name, const std::string& type,
                                const std::string& inner, const std::string& extra = "") {
  return "<parameter type=\"" + type + "\" name=\"" + name + "\"" +
         (extra.empty() ? "" : " " + extra) + "><value>" + inner + "</value></parameter>";
}

// One asset of the class under the name, with the parameter elements, written with the version
// (none when empty).
inline std::string assetXml(const std::string& className, const std::string& url,
                            const std::string& parameters, const std::string& version = "8") {
  return "<Asset renderer=\"tarn\" url=\"" + url + "\" type=\"t\"><plugin><tarnplugin" +
         (version.empty() ? "" : " version=\"" + version + "\"") + " type=\"t\" name=\"" +
         className + "\"><parameters>" + parameters + "</parameters></tarnplugin></plugin></Asset>";
}

inline std::string tnmatXml(const std::string& assets) { return "<tnmat>" + assets + "</tnmat>"; }

// How often a text occurs in another.
inline size_t occurrences(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size()))
    ++n;
  return n;
}

}  // namespace TarnCef::testing
