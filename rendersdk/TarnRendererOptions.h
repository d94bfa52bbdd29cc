// The record given to the SDK to create a renderer: the SDK's fixed fields (numbers, two text
// pointers, flag bytes) followed by the two texts the pointers are aimed at when a renderer is
// created. The meaning of each field is the SDK's.
#pragma once

#include "tarnsdk/TarnSdkTypes.h"

#include <string>

struct TarnRendererOptions : TarnSdkRendererOptions {
  std::string firstText;
  std::string secondText;

  // Every number and flag 0, both pointers null, both texts empty.
  TarnRendererOptions();
  // Copies the numbers, the flag bytes and both texts; the copy's pointers are null.
  TarnRendererOptions(const TarnRendererOptions& other);
  TarnRendererOptions& operator=(const TarnRendererOptions& other);

  // Aims the two text pointers at this record's own texts.
  void pointAtOwnTexts();

  // The values every renderer of ours starts from: numbers 0, 0, thirdNumber, -1, real -1.0, -1,
  // processor count 0, spare 0, the two flag bytes given, reserved bytes 0, texts empty.
  static TarnRendererOptions withFlags(int32_t thirdNumber, uint8_t flagsA, uint8_t flagsB);

  // The values of the renderer that startSdk makes to test the SDK: withFlags(0, 7, 3).
  static TarnRendererOptions startupTest();
};
