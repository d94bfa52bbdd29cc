/*
 * Builds and copies the option record. Copying the SDK's fields also copies two raw text pointers,
 * so each copy operation nulls them afterwards and carries over the strings alone. pointAtOwnTexts
 * therefore has to run on the record that will be used, after its last copy or text change.
 */
#include "rendersdk/TarnRendererOptions.h"

TarnRendererOptions::TarnRendererOptions() : TarnSdkRendererOptions{} {}

TarnRendererOptions::TarnRendererOptions(const TarnRendererOptions& other)
    : TarnSdkRendererOptions(other), firstText(other.firstText), secondText(other.secondText) {
  // The base copy has just brought over the other record's pointers, which refer to strings this
  // record doesn't own.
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

// The pointers hold until either string is modified or destroyed.
void TarnRendererOptions::pointAtOwnTexts() {
  firstTextPointer = firstText.c_str();
  secondTextPointer = secondText.c_str();
}

TarnRendererOptions TarnRendererOptions::withFlags(int32_t thirdNumber, uint8_t flagsA,
                                                   uint8_t flagsB) {
  TarnRendererOptions o;
  o.firstNumber = 0;
  o.secondNumber = 0;
  o.thirdNumber = thirdNumber;
  o.fourthNumber = -1;
  o.realNumber = -1.0f;
  o.fifthNumber = -1;
  o.processorCount = 0;
  o.spareNumber = 0;
  o.flagsA = flagsA;
  o.flagsB = flagsB;
  o.reservedBytes[0] = 0;
  o.reservedBytes[1] = 0;
  return o;
}

TarnRendererOptions TarnRendererOptions::startupTest() { return withFlags(0, 7, 3); }
