/*
 * Manages where an element's name, text and attribute list are kept as it is copied, moved and
 * edited. A copy gets a pool of its own, so it does not depend on the source's pool; a move hands
 * over the pointers together with any owned pool. The setters go through place, which reuses the
 * old bytes when the new ones fit.
 */
#include "tutils/PXMLElement.h"

#include <cstring>
#include <new>

PXMLElement::~PXMLElement() = default;

PXMLElement::PXMLElement(const PXMLElement& other)
    : index(other.index), parent(other.parent), own_(std::make_unique<PXMLStringPool>()) {
  pool_ = own_.get();
  if (other.attributes)
    attributes = new (pool_->allocate(sizeof(PXMLAttributes), alignof(PXMLAttributes)))
        PXMLAttributes(*other.attributes, *pool_);
  if (other.text) setText(other.text, other.textLength);
  if (other.name) setName(other.name, static_cast<int>(std::strlen(other.name)));
}

PXMLElement& PXMLElement::operator=(const PXMLElement& other) {
  if (this != &other) {
    // The copy is built in full before this element changes, so a failed allocation leaves it as
    // it was.
    PXMLElement copy(other);
    takeFrom(copy);
  }
  return *this;
}

PXMLElement::PXMLElement(PXMLElement&& other) noexcept { takeFrom(other); }

PXMLElement& PXMLElement::operator=(PXMLElement&& other) noexcept {
  if (this != &other) takeFrom(other);
  return *this;
}

PXMLStringPool& PXMLElement::store() {
  if (!pool_) {
    own_ = std::make_unique<PXMLStringPool>();
    pool_ = own_.get();
  }
  return *pool_;
}

void PXMLElement::place(char*& field, int& room, const char* bytes, int n) {
  if (n < 0) n = 0;
  // Room counts the NUL, so n must be less: "item" has room 5, "node" (4) is written over it, and
  // "items" (5) takes new bytes with room 6.
  if (field && n < room) {
    if (n > 0) std::memmove(field, bytes, static_cast<size_t>(n));  // may be a part of itself
    field[n] = '\0';
    return;
  }
  field = store().storeBytes(bytes, n);  // the old bytes stay readable in the store
  room = n + 1;
}

void PXMLElement::setName(const char* bytes, int n) { place(name, nameRoom_, bytes, n); }

void PXMLElement::setText(const char* bytes, int n) {
  if (!bytes) {
    text = nullptr;
    textRoom_ = 0;
    textLength = 0;
    return;
  }
  place(text, textRoom_, bytes, n);
  textLength = n < 0 ? 0 : n;
}

void PXMLElement::setText(const char* value) {
  setText(value, value ? static_cast<int>(std::strlen(value)) : 0);
}

void PXMLElement::takeFrom(PXMLElement& other) {
  attributes = other.attributes;
  text = other.text;
  name = other.name;
  index = other.index;
  parent = other.parent;
  textLength = other.textLength;
  pool_ = other.pool_;
  // This frees a pool the element owned before, which is why callers rule out self-assignment and
  // the old pointers are replaced as well.
  own_ = std::move(other.own_);
  nameRoom_ = other.nameRoom_;
  textRoom_ = other.textRoom_;
  other.attributes = nullptr;
  other.text = nullptr;
  other.name = nullptr;
  other.textLength = 0;
  other.pool_ = nullptr;
  other.nameRoom_ = 0;
  other.textRoom_ = 0;
}
