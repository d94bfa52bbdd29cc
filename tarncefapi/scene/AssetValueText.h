// The value texts of tnmat/tnopt parameters: how a `value` element (or a list `entry`) of the file
// becomes the text a plugin stores, by the parameter's type.
//
//   vector              <x>, <y>, <z>                 Vector(x, y, z), the number texts unchanged
//   color, acolor       <r>, <g>, <b> [, <a>]         Color(r, g, b) or AColor(r, g, b, a)
//   matrix, transform   three or four <vector>        Matrix(a, b, c) or Transform(Matrix(..),d)
//   componentMatrix,    rotations, scales, mirrors    a matrix (or, with all three offsets and
//   componentTransform  [, offsets]; or <vector>s     componentTransform, a transform) text
//   texture, acolor texture, color texture: the colour form when <r>, <g>, <b> are there, else
//   the element's text as a plugin name; float texture: a number as written, else a plugin name;
//   plugin: a plugin name; anything else: the element's text as written.
//
// A plugin name is the text passed through sanitizePluginName. Lists ("List(a,b)") are read item
// by item with the list's element type; items that do not read are left out.
#pragma once

#include "scene/XmlSearch.h"

#include <string>
#include <string_view>

namespace TarnCef {

// The text of the value element for the type and list element type ("none" for a single value);
// false (out untouched) when the type's form is incomplete. A list never fails.
bool valueTextByType(const XmlNode* value, std::string_view type, std::string_view listType,
                     std::string& out);

// The component form: angles in degrees (x_rotation, y_rotation, z_rotation), scales and mirrors
// make M = S·Rx·Ry·Rz of the negated angles, each scale negated by a non-zero mirror; the text is
// the matrix, or for "componentTransform" with x_offset, y_offset and z_offset the transform with
// that offset. False for a missing element or a text that does not begin with a number.
bool readComponentTransform(const XmlNode* value, std::string_view type, std::string& out);

// What a `parameter` element says. The type and list type view the parsed text: they are good
// while its document is.
struct ParameterValue {
  std::string name;
  std::string_view type;
  std::string_view listType = "none";
  bool isUserData = false;  // the element has an isUserData attribute, whatever its value
  std::string text;
};

// Reads a `parameter` element: its name and type (both required), list type, user-data mark and
// the value text of its first `value` element. False when something is missing or the value does
// not read.
bool readParameterValue(const XmlNode* parameter, ParameterValue& out);

// The `parameter` element of the name among the first `parameter` element below the first
// `parameters` element under the plugin element and the siblings that follow it; with
// userDataRequired only one that has an isUserData attribute. Null when there is none.
const XmlNode* findParameterElement(const XmlNode* tarnplugin, const std::string& name,
                                    bool userDataRequired);

}  // namespace TarnCef
