/*
 * Turns the XML of a material or options parameter into the text form a plugin stores.
 * readParameterValue collects the attributes, finds the value element and passes it to
 * valueTextByType, which looks at the list type first and then picks a form builder by type. Lists
 * come back into valueTextByType once per entry with the list type "none", so the recursion goes
 * one level deep. The builders write their output only when the whole form was read, which lets
 * callers try another form or drop an item. Nodes are only read, and no state is kept between
 * calls.
 */
#include "scene/AssetValueText.h"

#include "scene/MatrixMath.h"
#include "scene/PluginMeta.h"
#include "scene/PluginNames.h"
#include "scene/ValueText.h"

#include <string_view>
#include <vector>

namespace TarnCef {

namespace {

// Degrees to radians as the files were always read (not the closer 0.017453292519943295).
constexpr double kRadiansPerDegree = 0.017453292519944444;

// Falls back to the unchanged text when sanitizePluginName yields nothing, so callers get a name
// text and have no failure to handle.
std::string pluginNameText(const std::string& text) {
  auto sanitized = sanitizePluginName(text);
  return sanitized ? std::move(*sanitized) : text;
}

// The texts of the first elements of the names below the element; false when one is missing.
template <size_t N>
bool childTexts(const XmlNode* element, const char* const (&names)[N], std::string* out) {
  // A false return can leave earlier slots of `out` filled, so callers pass local arrays. The
  // array must hold at least N strings; colorForm passes four for three names and fills the last
  // itself.
  for (size_t i = 0; i < N; ++i) {
    const XmlNode* child = firstElementBelow(element, names[i]);
    if (!child) return false;
    out[i] = elementText(child);
  }
  return true;
}

// "<word>(a, b, c[, d])" of the texts, built in one string.
template <size_t N>
std::string joinedForm(const char* word, const std::string (&texts)[N], size_t count) {
  // Counts two brackets and two characters of separator per text, slightly more than is needed:
  // "Vector" with 1, 0 and 2 reserves 6 + 2 + 6 + 3 = 17 for the 15 characters of "Vector(1, 0,
  // 2)".
  size_t size = std::char_traits<char>::length(word) + 2 + 2 * count;
  for (size_t i = 0; i < count; ++i) size += texts[i].size();
  std::string form;
  form.reserve(size);
  form.append(word).push_back('(');
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) form.append(", ");
    form.append(texts[i]);
  }
  form.push_back(')');
  return form;
}

bool vectorForm(const XmlNode* element, std::string& out) {
  static const char* const names[] = {"x", "y", "z"};
  std::string texts[3];
  if (!childTexts(element, names, texts)) return false;
  out = joinedForm("Vector", texts, 3);
  return true;
}

bool colorForm(const XmlNode* element, std::string& out) {
  static const char* const names[] = {"r", "g", "b"};
  std::string texts[4];
  if (!childTexts(element, names, texts)) return false;
  // The presence of <a> decides the form, not the declared type: 1, 0.5, 0 gives "Color(1, 0.5,
  // 0)", and with an <a> of 1 "AColor(1, 0.5, 0, 1)".
  if (const XmlNode* alpha = firstElementBelow(element, "a")) {
    texts[3] = elementText(alpha);
    out = joinedForm("AColor", texts, 4);
  } else {
    out = joinedForm("Color", texts, 3);
  }
  return true;
}

// Three vectors (a matrix), or four (a transform whose last vector is the offset).
bool matrixForm(const XmlNode* element, std::string& out) {
  const XmlNode* vectors[4] = {firstElementBelow(element, "vector"), nullptr, nullptr, nullptr};
  // Stops at the first gap, so the filled slots are contiguous and testing vectors[2] alone proves
  // that three vectors exist. Vectors after the fourth are ignored.
  for (int i = 1; i < 4 && vectors[i - 1]; ++i) vectors[i] = nextElementSibling(vectors[i - 1]);
  if (!vectors[2]) return false;
  std::string texts[4];
  for (int i = 0; i < 4 && vectors[i]; ++i) {
    // A vector without its three numbers gives the empty text.
    if (!vectorForm(vectors[i], texts[i])) texts[i].clear();
  }
  const std::string matrix = "Matrix(" + texts[0] + ", " + texts[1] + ", " + texts[2] + ")";
  out = vectors[3] ? "Transform(" + matrix + "," + texts[3] + ")" : matrix;
  return true;
}

bool hasColorChildren(const XmlNode* element) {
  return firstElementBelow(element, "r") && firstElementBelow(element, "g") &&
         firstElementBelow(element, "b");
}

bool listText(const XmlNode* value, std::string_view listType, std::string& out) {
  // An element type that valueTextByType does not recognise returns its text as written, so the
  // items of such lists are passed through pluginNameText here.
  const bool references = !isValueTypeName(listType);
  std::string text = "List(";
  bool first = true;
  for (const XmlNode* entry = firstElementBelow(value, "entry"); entry;
       entry = nextElementSibling(entry)) {
    std::string item;
    // `first` changes only after an item was read, so skipped entries leave no stray comma: with
    // the first of three colors incomplete, the list holds the other two. Without entries the text
    // is "List()".
    if (!valueTextByType(entry, listType, "none", item)) continue;
    if (!first) text += ',';
    first = false;
    text += references ? pluginNameText(item) : item;
  }
  out = text + ")";
  return true;
}

}  // namespace

// `out` is written only just before a true return; valueTextByType relies on this when it tries
// matrixForm on the same element afterwards.
bool readComponentTransform(const XmlNode* value, std::string_view type, std::string& out) {
  static const char* const angleNames[] = {"x_rotation", "y_rotation", "z_rotation"};
  static const char* const scaleNames[] = {"x_scale", "y_scale", "z_scale"};
  static const char* const mirrorNames[] = {"x_mirror", "y_mirror", "z_mirror"};
  static const char* const offsetNames[] = {"x_offset", "y_offset", "z_offset"};
  double angles[3], scales[3];
  int mirrors[3];
  for (int i = 0; i < 3; ++i) {
    const XmlNode* angle = firstElementBelow(value, angleNames[i]);
    const XmlNode* scale = firstElementBelow(value, scaleNames[i]);
    const XmlNode* mirror = firstElementBelow(value, mirrorNames[i]);
    if (!angle || !scale || !mirror || !textToDouble(elementText(angle), angles[i]) ||
        !textToDouble(elementText(scale), scales[i]) || !textToInt(elementText(mirror), mirrors[i]))
      return false;
  }
  float radians[3];
  // The product is formed in double and then narrowed; an angle of 90 becomes about -1.5708.
  for (int i = 0; i < 3; ++i) radians[i] = static_cast<float>(-angles[i] * kRadiansPerDegree);
  // Rotations do not commute, so the X, Y, Z order of the factors is part of the file format's
  // meaning.
  const TarnCefMatrix rotation =
      multiplyMatrix3(multiplyMatrix3(rotationMatrixX(radians[0]), rotationMatrixY(radians[1])),
                      rotationMatrixZ(radians[2]));
  float factors[3];
  for (int i = 0; i < 3; ++i) {
    factors[i] = static_cast<float>(scales[i]);
    // A mirror flips the sign rather than forcing a negative: scale 2 becomes -2, and scale -2
    // becomes 2.
    if (mirrors[i] != 0) factors[i] = -factors[i];
  }
  // The scale must stay the left factor: with unequal factors, swapping the operands gives a
  // different matrix.
  const TarnCefMatrix m =
      multiplyMatrix3(scaleMatrix(factors[0], factors[1], factors[2]), rotation);

  const XmlNode* offsets[3];
  bool allOffsets = true;
  for (int i = 0; i < 3; ++i) {
    offsets[i] = firstElementBelow(value, offsetNames[i]);
    allOffsets = allOffsets && offsets[i];
  }
  // Offsets count only as a complete set of three. For "componentMatrix", or with one missing,
  // they are not even parsed.
  if (type == "componentMatrix" || !allOffsets) {
    out = matrixToText(m);
    return true;
  }
  double offset[3];
  // Once all three offsets exist, an unreadable one fails the whole component form instead of
  // falling back to the matrix.
  for (int i = 0; i < 3; ++i) {
    if (!textToDouble(elementText(offsets[i]), offset[i])) return false;
  }
  TarnCefTransform transform;
  transform.m = m;
  transform.offset = {static_cast<float>(offset[0]), static_cast<float>(offset[1]),
                      static_cast<float>(offset[2])};
  out = transformToText(transform);
  return true;
}

bool valueTextByType(const XmlNode* value, std::string_view type, std::string_view listType,
                     std::string& out) {
  // Views: each comparison checks the length before the bytes.
  const std::string_view kind = type;
  // Must come before the type checks: for a list the entries are read by the list's element type,
  // and the parameter's own type plays no part.
  if (listType != "none") return listText(value, listType, out);
  if (kind == "texture" || kind == "acolor texture" || kind == "color texture") {
    if (hasColorChildren(value)) return colorForm(value, out);
    out = pluginNameText(elementText(value));
    return true;
  }
  if (kind == "float texture") {
    const std::string text = elementText(value);
    float number;
    // The parsed number serves only as a test; the original spelling is kept, so "0.50" stays
    // "0.50".
    out = textToFloat(text, number) ? text : pluginNameText(text);
    return true;
  }
  if (kind == "plugin") {
    out = pluginNameText(elementText(value));
    return true;
  }
  if (kind == "vector") return vectorForm(value, out);
  if (kind == "color" || kind == "acolor") return colorForm(value, out);
  if (kind == "componentTransform" || kind == "componentMatrix") {
    // The writer stores these as vectors; older files hold the components.
    return readComponentTransform(value, type, out) || matrixForm(value, out);
  }
  // matrixForm chooses by the number of vectors, not by the kind: three give Matrix text, four
  // give Transform text.
  if (kind == "matrix" || kind == "transform") return matrixForm(value, out);
  out = elementText(value);
  return true;
}

bool readParameterValue(const XmlNode* parameter, ParameterValue& out) {
  // The first attribute of each name, all found in one walk over the attributes.
  const rapidxml::xml_attribute<char>* name = nullptr;
  const rapidxml::xml_attribute<char>* type = nullptr;
  const rapidxml::xml_attribute<char>* listType = nullptr;
  const rapidxml::xml_attribute<char>* isUserData = nullptr;
  for (const auto* at = parameter->first_attribute(); at; at = at->next_attribute()) {
    // The explicit length matters because rapidxml can parse without writing string terminators.
    const std::string_view key(at->name(), at->name_size());
    if (key == "name") {
      // The first attribute of a repeated name wins; later ones are ignored.
      if (!name) name = at;
    } else if (key == "type") {
      if (!type) type = at;
    } else if (key == "listType") {
      if (!listType) listType = at;
    } else if (key == "isUserData") {
      if (!isUserData) isUserData = at;
    }
  }
  if (!name || !type) return false;
  const XmlNode* value = firstElementBelow(parameter, "value");
  if (!value) return false;
  // Nothing is stored in `out` unless the value reads.
  const std::string_view typeText(type->value(), type->value_size());
  // The fallback views a string literal, so it stays valid independently of the document.
  const std::string_view listTypeText =
      listType ? std::string_view(listType->value(), listType->value_size()) : "none";
  std::string text;
  if (!valueTextByType(value, typeText, listTypeText, text)) return false;
  out.name.assign(name->value(), name->value_size());
  out.type = typeText;
  out.listType = listTypeText;
  out.isUserData = isUserData != nullptr;
  out.text = std::move(text);
  return true;
}

const XmlNode* findParameterElement(const XmlNode* tarnplugin, const std::string& name,
                                    bool userDataRequired) {
  const XmlNode* parameters = firstElementBelow(tarnplugin, "parameters");
  if (!parameters) return nullptr;
  for (const XmlNode* at = firstElementBelow(parameters, "parameter"); at;
       at = nextElementSibling(at)) {
    const auto* attribute = findAttribute(at, "name");
    if (!attribute || std::string_view(attribute->value(), attribute->value_size()) != name)
      continue;
    // Skips rather than stops, so a later parameter of the same name that carries the mark can
    // still be found.
    if (userDataRequired && !findAttribute(at, "isUserData")) continue;
    return at;
  }
  return nullptr;
}

}  // namespace TarnCef
