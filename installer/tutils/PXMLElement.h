// One element of an XML document: its name, its text (absent or a text, which may be empty), its
// attribute list, its own index and its parent's index (-1 for a top-level element).
//
// An element's bytes and its attribute list live in a store (PXMLStringPool): the document's for
// an element of a document, which keeps them until it is destroyed, and a store of its own for a
// copy. A name or text replaced by one that fits its room is rewritten in place; a longer one takes
// new bytes of the store. Moving an element moves no bytes: its pointers stay valid.
#pragma once

#include <memory>

#include "tutils/PXMLAttributes.h"

class PXML;

struct PXMLElement {
  PXMLElement() = default;
  ~PXMLElement();
  // Copies name and text and makes a new attribute list with copies of all pairs, in a store of
  // the copy's own.
  PXMLElement(const PXMLElement& other);
  PXMLElement& operator=(const PXMLElement& other);
  // Takes the other's strings, list and store; the other is left without them.
  PXMLElement(PXMLElement&& other) noexcept;
  PXMLElement& operator=(PXMLElement&& other) noexcept;

  // Replaces the name with a copy of n bytes.
  void setName(const char* bytes, int n);
  // Replaces the text with a copy of n bytes; null bytes make the text absent.
  void setText(const char* bytes, int n);
  void setText(const char* text);

  PXMLAttributes* attributes = nullptr;  // in the store; null for an element without a list
  char* text = nullptr;                  // in the store; null when absent
  char* name = nullptr;                  // in the store
  int index = 0;
  int parent = -1;
  int textLength = 0;

 private:
  friend class PXML;

  // The store of the element's bytes: the document's, or its own (made at the first need).
  PXMLStringPool& store();
  // Copies n bytes (and a NUL) over `*field` when they fit its `room`, else to new bytes.
  void place(char*& field, int& room, const char* bytes, int n);
  void takeFrom(PXMLElement& other);

  PXMLStringPool* pool_ = nullptr;       // where the bytes live; not owned unless own_ holds it
  std::unique_ptr<PXMLStringPool> own_;  // the store of a copy
  int nameRoom_ = 0;                     // bytes the name may take in place, its NUL included
  int textRoom_ = 0;                     // the same for the text
};
