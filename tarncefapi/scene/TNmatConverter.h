// The outside converter of legacy binary material files: the library "tnmatconvertdll.dll" in the
// folder of tarncefapi, whose export `convertToXML` turns the bytes of a legacy file into tnmat
// XML.
//
// The export's contract: convertToXML(bytes, count, buffer, size) returns the number of bytes of
// XML it makes; called with a null buffer and size 0 it only reports that number, called with a
// buffer of that many bytes it fills it.
//
// The library is loaded once at start and freed at shutdown; conversions and the unload exclude
// each other, so a conversion never calls into a library that is being freed.
#pragma once

#include <cstdint>
#include <string>

namespace TarnCef {

// The longest XML text the library takes from the converter: larger than any material's text, and
// the bound of the buffer made for it.
constexpr int32_t kMaxLegacyMaterialXmlBytes = 64 << 20;

// Loads the library from moduleFolder() and looks its export up; either may stay missing, and
// then legacy files cannot be read. A library already loaded stays as it is.
void loadTNmatConverter();

// Frees the library and forgets the export; later conversions fail.
void unloadTNmatConverter();

// Converts the bytes of a legacy file into the out text. False without the export, or when the
// export reports a size of 0 or less or above kMaxLegacyMaterialXmlBytes (no buffer is made then),
// or when filling the text does not give that size.
bool convertLegacyMaterial(const std::string& bytes, std::string& xml);

}  // namespace TarnCef
