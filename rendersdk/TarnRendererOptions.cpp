#include "rendersdk/TarnRendererOptions.h"

TarnRendererOptions::TarnRendererOptions() : TarnSdkRendererOptions{} {}

TarnRendererOptions::TarnRendererOptions(const TarnRendererOptions& other)
    : TarnSdkRendererOptions(other), firstText(other.firstText), secondText(other.secondText) {
  firstTextPointer = nullptr;
  secondTextPointer = nullptr;
}

TarnRendererOptions& TarnRendererOptions::operator=(const TarnRendererOptions& other) {
  if (this == &other) return *this;
  static_cast<TarnSdkRendererOptions&>(*this) = other;
  firstText = other.firstText;
  secondText = other.secondText;
  firstTextPointer = nullptr;
  secondTextPointer = nullptr;
  return *this;
}

void TarnRendererOptions::pointAtOwnTexts() {
  firstTextPointer = firstText.c_str();
  secondTextPointer = secondText.c_str();
}

TarnRendererOptions TarnRendererOptions::startupTest() {
  TarnRendererOptions o;
  o.firstNumber = 0;
  o.secondNumber = 0;
  o.thirdNumber = 0;
  o.fourthNumber = -1;
  o.realNumber = -1.0f;
  o.fifthNumber = -1;
  o.processorCount = 0;
  o.spareNumber = 0;
  o.flagsA = 7;
  o.flagsB = 3;
  return o;
}
