// One element of an XML document: its name, its text (absent or a text, which may be empty), its
// attribute list, its own index and its parent's index (-1 for a top-level element).
//
// A short name (as most tags are) is kept inside the record rather than in a block of its own, so
// that a document of many elements makes fewer allocations and a search by name reads the records
// one after the other. `name` then points into the record: it moves with the record.
#pragma once

#include "tutils/PXMLAttributes.h"

struct PXMLElement {
  PXMLElement() = default;
  ~PXMLElement();
  // Copies name and text and makes a new attribute list with copies of all pairs.
  PXMLElement(const PXMLElement& other);
  PXMLElement& operator=(const PXMLElement& other);
  // Takes the other's strings and list; the other is left without them.
  PXMLElement(PXMLElement&& other) noexcept;
  PXMLElement& operator=(PXMLElement&& other) noexcept;

  // Replaces the name with a copy of n bytes.
  void setName(const char* bytes, int n);
  // Replaces the text with a copy of n bytes; null bytes make the text absent.
  void setText(const char* bytes, int n);
  void setText(const char* text);

  PXMLAttributes* attributes = nullptr;  // owned
  char* text = nullptr;                  // owned; null when absent
  char* name = nullptr;                  // owned, or the record's own buffer
  int index = 0;
  int parent = -1;
  int textLength = 0;

 private:
  // Names shorter than this are kept in the record.
  static constexpr int kInlineName = 16;

  bool nameInline() const { return name == inlineName_; }
  void release();
  void copyFrom(const PXMLElement& other);
  void takeFrom(PXMLElement& other);

  char inlineName_[kInlineName] = {};
};
