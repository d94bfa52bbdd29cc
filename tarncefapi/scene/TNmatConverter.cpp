#include "scene/TNmatConverter.h"

#include "scene/ModuleFolder.h"

#include "plat/ForkSafeMutex.h"
#include "plat/DynLib.h"

#include <cstdint>
#include <limits>
#include <mutex>
#include <utility>

namespace TarnCef {

namespace {

using ConvertToXml = int32_t (*)(const char* bytes, int32_t count, char* buffer, int32_t size);

struct ConverterLibrary {
  plat::ForkSafeMutex mutex;
  void* library = nullptr;
  ConvertToXml convert = nullptr;
};

ConverterLibrary& converter() {
  static ConverterLibrary instance;
  return instance;
}

}  // namespace

void loadTNmatConverter() {
  auto& c = converter();
  std::lock_guard<plat::ForkSafeMutex> guard(c.mutex);
  if (c.library) return;
  c.library = plat::loadLibrary(moduleFolder() + "/tnmatconvertdll.dll");
  if (c.library)
    c.convert = reinterpret_cast<ConvertToXml>(plat::getSymbol(c.library, "convertToXML"));
}

void unloadTNmatConverter() {
  auto& c = converter();
  std::lock_guard<plat::ForkSafeMutex> guard(c.mutex);
  plat::freeLibrary(c.library);
  c.library = nullptr;
  c.convert = nullptr;
}

bool convertLegacyMaterial(const std::string& bytes, std::string& xml) {
  auto& c = converter();
  std::lock_guard<plat::ForkSafeMutex> guard(c.mutex);
  if (!c.convert) return false;
  // The count crosses the export as a 32-bit number.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  const auto count = static_cast<int32_t>(bytes.size());
  const int32_t size = c.convert(bytes.data(), count, nullptr, 0);
  // The converter is outside code reading a user's file: a size it announces beyond any material's
  // text is not taken on trust, whatever the file claims.
  if (size <= 0 || size > kMaxLegacyMaterialXmlBytes) return false;
  std::string text(static_cast<size_t>(size), '\0');
  // A converter that cannot give the text it announced leaves part of the buffer unfilled: that
  // text is no material.
  if (c.convert(bytes.data(), count, text.data(), size) != size) return false;
  xml = std::move(text);
  return true;
}

}  // namespace TarnCef
