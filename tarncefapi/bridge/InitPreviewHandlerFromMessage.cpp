/*
 * Turns the six text arguments of a preview request into numbers and hands them, with the kind, to
 * the preview manager.
 */
#include "bridge/InitPreviewHandlerFromMessage.h"

#include "bridge/PreviewManager.h"
#include "scene/ValueText.h"

namespace TarnCef {

namespace {
constexpr size_t kPreviewHandlerArguments = 6;
}  // namespace

bool initPreviewHandlerFromMessage(const std::string& kind, const Message& request) {
  const auto& a = request.args;
  if (a.size() != kPreviewHandlerArguments) return false;
  int first = 0, second = 0, third = 0, fourth = 0, fifth = 0;
  float real = 0.0f;
  // Parsing stops at the first text that does not convert, before the manager is touched. The
  // float is the fifth text, a[4], between the integers.
  if (!textToInt(a[0], first) || !textToInt(a[1], second) || !textToInt(a[2], third) ||
      !textToInt(a[3], fourth) || !textToFloat(a[4], real) || !textToInt(a[5], fifth))
    return false;
  return PreviewManager::instance().initHandler(kind, first, second, third, fourth, real, fifth);
}

}  // namespace TarnCef
