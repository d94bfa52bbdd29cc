#include "tutils/PXMLElement.h"

#include <cstring>

namespace {

char* copyBytes(const char* bytes, int n) {
  if (n < 0) n = 0;
  char* out = new char[n + 1];
  if (n > 0) std::memcpy(out, bytes, static_cast<size_t>(n));
  out[n] = '\0';
  return out;
}

}  // namespace

PXMLElement::~PXMLElement() { release(); }

PXMLElement::PXMLElement(const PXMLElement& other) { copyFrom(other); }

PXMLElement& PXMLElement::operator=(const PXMLElement& other) {
  if (this != &other) {
    release();
    copyFrom(other);
  }
  return *this;
}

PXMLElement::PXMLElement(PXMLElement&& other) noexcept { takeFrom(other); }

PXMLElement& PXMLElement::operator=(PXMLElement&& other) noexcept {
  if (this != &other) {
    release();
    takeFrom(other);
  }
  return *this;
}

void PXMLElement::setName(const char* bytes, int n) {
  if (n < 0) n = 0;
  if (n < kInlineName) {
    char kept[kInlineName];  // the bytes may be the current name
    if (n > 0) std::memcpy(kept, bytes, static_cast<size_t>(n));
    if (!nameInline()) delete[] name;
    if (n > 0) std::memcpy(inlineName_, kept, static_cast<size_t>(n));
    inlineName_[n] = '\0';
    name = inlineName_;
    return;
  }
  char* fresh = copyBytes(bytes, n);
  if (!nameInline()) delete[] name;
  name = fresh;
}

void PXMLElement::setText(const char* bytes, int n) {
  char* fresh = bytes ? copyBytes(bytes, n) : nullptr;
  delete[] text;
  text = fresh;
  textLength = fresh ? (n < 0 ? 0 : n) : 0;
}

void PXMLElement::setText(const char* value) {
  setText(value, value ? static_cast<int>(std::strlen(value)) : 0);
}

void PXMLElement::release() {
  delete attributes;
  delete[] text;
  if (!nameInline()) delete[] name;
  attributes = nullptr;
  text = nullptr;
  name = nullptr;
  textLength = 0;
}

void PXMLElement::copyFrom(const PXMLElement& other) {
  attributes = other.attributes ? new PXMLAttributes(*other.attributes) : nullptr;
  text = other.text ? copyBytes(other.text, other.textLength) : nullptr;
  name = nullptr;
  if (other.name) setName(other.name, static_cast<int>(std::strlen(other.name)));
  index = other.index;
  parent = other.parent;
  textLength = other.text ? other.textLength : 0;
}

void PXMLElement::takeFrom(PXMLElement& other) {
  attributes = other.attributes;
  text = other.text;
  if (other.nameInline()) {
    std::memcpy(inlineName_, other.inlineName_, sizeof inlineName_);
    name = inlineName_;
  } else {
    name = other.name;
  }
  index = other.index;
  parent = other.parent;
  textLength = other.textLength;
  other.attributes = nullptr;
  other.text = nullptr;
  other.name = nullptr;
  other.textLength = 0;
}
