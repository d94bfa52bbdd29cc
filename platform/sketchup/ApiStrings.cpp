// Strings, typed values and attribute dictionaries of the stand-in's C API.
#include "ApiRefs.h"

#include <cstring>
#include <string>

using namespace sketchup;

// The reference must hold a null pointer on entry, so callers start from SU_INVALID. Overwriting a
// live reference would lose the string it owns.
SUResult SUStringCreate(SUStringRef* out) {
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  if (out->ptr) return SU_ERROR_OVERWRITE_VALID;
  out->ptr = new std::string;
  return SU_ERROR_NONE;
}

// Clears the caller's reference, so releasing it again gives SU_ERROR_INVALID_INPUT. Other copies
// of the reference still hold the old pointer and must not be used.
SUResult SUStringRelease(SUStringRef* string) {
  if (!string) return SU_ERROR_NULL_POINTER_INPUT;
  if (!string->ptr) return SU_ERROR_INVALID_INPUT;
  delete recordOf<std::string>(*string);
  string->ptr = nullptr;
  return SU_ERROR_NONE;
}

SUResult SUStringGetUTF8Length(SUStringRef string, size_t* length) {
  if (!string.ptr) return SU_ERROR_INVALID_INPUT;
  if (!length) return SU_ERROR_NULL_POINTER_OUTPUT;
  *length = recordOf<std::string>(string)->size();
  return SU_ERROR_NONE;
}

// A short buffer cuts the text without an error: "hello" with a capacity of 4 gives "hel" and a
// count of 3. The cut is made by bytes, so a caller who wants whole UTF-8 text passes the length
// plus one.
SUResult SUStringGetUTF8(SUStringRef string, size_t capacity, char* out, size_t* count) {
  if (!string.ptr) return SU_ERROR_INVALID_INPUT;
  if (!out || !count) return SU_ERROR_NULL_POINTER_OUTPUT;
  // Without room for the NUL, capacity - 1 below would wrap to a huge size.
  if (capacity == 0) return SU_ERROR_INSUFFICIENT_SIZE;
  const std::string& text = *recordOf<std::string>(string);
  const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  *count = n;
  return SU_ERROR_NONE;
}

// The new value holds the variant's first alternative, which SUTypedValueGetType reports as empty.
SUResult SUTypedValueCreate(SUTypedValueRef* out) {
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  if (out->ptr) return SU_ERROR_OVERWRITE_VALID;
  out->ptr = new AttributeValue;
  return SU_ERROR_NONE;
}

SUResult SUTypedValueRelease(SUTypedValueRef* value) {
  if (!value) return SU_ERROR_NULL_POINTER_INPUT;
  if (!value->ptr) return SU_ERROR_INVALID_INPUT;
  delete recordOf<AttributeValue>(*value);
  value->ptr = nullptr;
  return SU_ERROR_NONE;
}

SUResult SUTypedValueGetType(SUTypedValueRef value, SUTypedValueType* type) {
  if (!value.ptr) return SU_ERROR_INVALID_INPUT;
  if (!type) return SU_ERROR_NULL_POINTER_OUTPUT;
  // Indexed by the variant's alternative number, so the rows must keep the order of the
  // alternatives in AttributeValue. An alternative added there needs a row here, or the lookup
  // runs past the end.
  static const SUTypedValueType kTypes[] = {SUTypedValueType_Empty, SUTypedValueType_Bool,
                                            SUTypedValueType_Int32, SUTypedValueType_Double,
                                            SUTypedValueType_String};
  *type = kTypes[recordOf<AttributeValue>(value)->index()];
  return SU_ERROR_NONE;
}

// Unlike the create functions, this needs out to refer to an existing string, whose content it
// replaces.
SUResult SUTypedValueGetString(SUTypedValueRef value, SUStringRef* out) {
  if (!value.ptr) return SU_ERROR_INVALID_INPUT;
  if (!out || !out->ptr) return SU_ERROR_NULL_POINTER_OUTPUT;
  const auto* text = std::get_if<std::string>(recordOf<AttributeValue>(value));
  if (!text) return SU_ERROR_NO_DATA;
  *recordOf<std::string>(*out) = *text;
  return SU_ERROR_NONE;
}

SUResult SUAttributeDictionaryGetName(SUAttributeDictionaryRef dictionary, SUStringRef* out) {
  if (!dictionary.ptr) return SU_ERROR_INVALID_INPUT;
  if (!out || !out->ptr) return SU_ERROR_NULL_POINTER_OUTPUT;
  *recordOf<std::string>(*out) = recordOf<AttributeDictionary>(dictionary)->name;
  return SU_ERROR_NONE;
}

// Copies the value into one the caller has already created. A key the model file gives as null is
// still found: it yields SU_ERROR_NONE and an empty value, while a missing key yields
// SU_ERROR_NO_DATA.
SUResult SUAttributeDictionaryGetValue(SUAttributeDictionaryRef dictionary, const char* key,
                                       SUTypedValueRef* out) {
  if (!dictionary.ptr || !key) return SU_ERROR_INVALID_INPUT;
  if (!out || !out->ptr) return SU_ERROR_NULL_POINTER_OUTPUT;
  const auto& values = recordOf<AttributeDictionary>(dictionary)->values;
  auto it = values.find(key);
  if (it == values.end()) return SU_ERROR_NO_DATA;
  *recordOf<AttributeValue>(*out) = it->second;
  return SU_ERROR_NONE;
}

SUResult SUEntityGetNumAttributeDictionaries(SUEntityRef entity, size_t* count) {
  if (!entity.ptr) return SU_ERROR_INVALID_INPUT;
  if (!count) return SU_ERROR_NULL_POINTER_OUTPUT;
  *count = recordOf<Entity>(entity)->dictionaries.size();
  return SU_ERROR_NONE;
}

// The references point at records the entity owns, so they are not released by the caller. With
// too little capacity the first ones are returned without an error;
// SUEntityGetNumAttributeDictionaries gives the capacity needed.
SUResult SUEntityGetAttributeDictionaries(SUEntityRef entity, size_t capacity,
                                          SUAttributeDictionaryRef out[], size_t* count) {
  if (!entity.ptr) return SU_ERROR_INVALID_INPUT;
  return copyRefs(recordOf<Entity>(entity)->dictionaries, capacity, out, count,
                  [](const auto& d) { return d.get(); });
}
