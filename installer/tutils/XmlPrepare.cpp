// The walk over the text: every '<' and '&' outside comments, processing instructions and the
// document type declaration is looked at once. A '&' starts a reference: a character reference is
// checked, a reference to a declared entity is replaced (the text is copied from the first
// replacement on). A "<![CDATA[" starts a section whose content is copied escaped. The document
// type declaration is read for its entities; the rest of the markup is the reader's.
#include "tutils/XmlPrepare.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "plat/RegistryText.h"
#include "tutils/Utf8Convert.h"

namespace TUtils {

namespace {

constexpr size_t kNone = std::string_view::npos;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A byte of an XML name: ASCII letters, digits, '.', '-', '_', ':' and every byte of a character
// beyond ASCII.
bool isNameByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '.' ||
         b == '-' || b == '_' || b == ':' || b >= 0x80;
}

bool allowedCharacter(unsigned long c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool predefined(std::string_view name) {
  return name == "amp" || name == "lt" || name == "gt" || name == "apos" || name == "quot";
}

// A character reference "&#N;" or "&#xH;" at text[at]: its length (0 when the bytes there are no
// such reference) and its code point (beyond U+10FFFF when the number is larger).
size_t characterReference(std::string_view text, size_t at, unsigned long* code) {
  if (text.compare(at, 2, "&#") != 0) return 0;
  size_t i = at + 2;
  const bool hex = i < text.size() && text[i] == 'x';
  if (hex) ++i;
  const size_t digits = i;
  unsigned long value = 0;
  for (; i < text.size() && text[i] != ';'; ++i) {
    const char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return 0;
    }
    if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + digit;
  }
  if (i >= text.size() || i == digits) return 0;
  *code = value;
  return i + 1 - at;
}

// A general entity reference "&name;" at text[at] (not a character reference): its length and
// name; 0 when the bytes there are none.
size_t entityReference(std::string_view text, size_t at, std::string_view* name) {
  size_t i = at + 1;
  while (i < text.size() && isNameByte(text[i])) ++i;
  if (i == at + 1 || i >= text.size() || text[i] != ';') return 0;
  *name = text.substr(at + 1, i - at - 1);
  return i + 1 - at;
}

struct Entity {
  bool outside = false;     // SYSTEM or PUBLIC: declared outside the document
  std::string replacement;  // the literal, its character references expanded
};

class Preparer {
 public:
  Preparer(std::string_view text, std::string* out, std::string* refusal)
      : text_(text), out_(out), refusal_(refusal) {}

  XmlPrepared run();

 private:
  bool refuse(const std::string& why) {
    if (refusal_->empty()) *refusal_ = why;
    return false;
  }
  // The text up to `at` is copied (the output is started at the first change).
  void copyTo(size_t at) {
    if (!rewriting_) {
      rewriting_ = true;
      out_->clear();
      out_->reserve(text_.size() + text_.size() / 8);
    }
    out_->append(text_.substr(copied_, at - copied_));
    copied_ = at;
  }
  bool checkCharacter(unsigned long code, std::string_view written) {
    if (allowedCharacter(code)) return true;
    return refuse("holds a reference to a character XML does not allow (" + std::string(written) +
                  ")");
  }
  // The document type declaration at text_[at]; its end (after its '>'), or kNone when it is
  // refused or the text ends inside it.
  size_t doctype(size_t at);
  // One <!ENTITY ...> at text_[at]; the index after its '>', or kNone.
  size_t entityDeclaration(size_t at);
  // A quoted literal at text_[at]: its content in *literal; the index after its closing quote, or
  // kNone.
  size_t literal(size_t at, std::string_view* literal);
  size_t skipBlanks(size_t at) const {
    while (at < text_.size() && isBlank(text_[at])) ++at;
    return at;
  }
  // Past "<!--...-->", "<?...?>" or a markup declaration whose quotes may hold '>': the index after
  // it, or kNone when the text ends first.
  size_t pastComment(size_t at) const {
    const size_t close = text_.find("-->", at + 4);
    return close == kNone ? kNone : close + 3;
  }
  size_t pastInstruction(size_t at) const {
    const size_t close = text_.find("?>", at + 2);
    return close == kNone ? kNone : close + 2;
  }
  size_t pastDeclaration(size_t at) const;
  // The bytes the entity's replacement becomes, all references in it expanded; false when it is
  // refused (itself, outside, markup, too deep).
  bool expandedSize(const std::string& name, size_t* size);
  // Appends the entity's replacement, all references in it expanded.
  void expand(const Entity& entity);
  // A reference at text_[at] in text or an attribute value: checked, or replaced; the index after
  // it.
  size_t reference(size_t at, bool* ok);
  // The CDATA section at text_[at]; the index after it, or kNone when the text ends inside it.
  size_t cdata(size_t at);

  std::string_view text_;
  std::string* out_;
  std::string* refusal_;
  bool rewriting_ = false;
  size_t copied_ = 0;
  bool doctypeSeen_ = false;
  std::unordered_map<std::string, Entity> entities_;
  std::unordered_map<std::string, size_t> sizes_;  // expandedSize's answers
  std::vector<std::string> expanding_;             // the entities expandedSize is inside
  size_t added_ = 0;                               // bytes the references added so far
};

size_t Preparer::literal(size_t at, std::string_view* value) {
  if (at >= text_.size() || (text_[at] != '"' && text_[at] != '\'')) return kNone;
  const size_t close = text_.find(text_[at], at + 1);
  if (close == kNone) return kNone;
  *value = text_.substr(at + 1, close - at - 1);
  return close + 1;
}

size_t Preparer::pastDeclaration(size_t at) const {
  for (size_t i = at + 2; i < text_.size(); ++i) {
    const char c = text_[i];
    if (c == '>') return i + 1;
    if (c == '"' || c == '\'') {
      i = text_.find(c, i + 1);
      if (i == kNone) return kNone;
    }
  }
  return kNone;
}

size_t Preparer::entityDeclaration(size_t at) {
  size_t i = at + 8;  // "<!ENTITY"
  const size_t afterKeyword = i;
  i = skipBlanks(i);
  if (i == afterKeyword) return kNone;
  bool parameter = false;
  if (i < text_.size() && text_[i] == '%') {
    parameter = true;
    i = skipBlanks(i + 1);
  }
  const size_t nameStart = i;
  while (i < text_.size() && isNameByte(text_[i])) ++i;
  if (i == nameStart) return kNone;
  const std::string name(text_.substr(nameStart, i - nameStart));
  i = skipBlanks(i);
  Entity entity;
  std::string_view value;
  if (i < text_.size() && (text_[i] == '"' || text_[i] == '\'')) {
    i = literal(i, &value);
    if (i == kNone) return kNone;
    // The replacement text: character references expanded; a parameter entity is not allowed in
    // a literal of the internal subset.
    for (size_t k = 0; k < value.size();) {
      unsigned long code = 0;
      const size_t length = value[k] == '&' ? characterReference(value, k, &code) : 0;
      if (value[k] == '%') {
        refuse(
            "uses parameter entities in its document type declaration, which the installer "
            "does not read");
        return kNone;
      }
      if (length == 0) {
        entity.replacement += value[k++];
        continue;
      }
      if (!checkCharacter(code, value.substr(k, length))) return kNone;
      std::u16string units;
      appendUtf16(units, static_cast<char32_t>(code));
      entity.replacement += plat::utf8FromUtf16(units);
      k += length;
    }
  } else {
    // SYSTEM "uri" or PUBLIC "id" "uri", and NDATA for an unparsed entity.
    entity.outside = true;
    const bool isPublic = text_.compare(i, 6, "PUBLIC") == 0;
    if (!isPublic && text_.compare(i, 6, "SYSTEM") != 0) return kNone;
    i = literal(skipBlanks(i + 6), &value);
    if (i == kNone) return kNone;
    if (isPublic) {
      i = literal(skipBlanks(i), &value);
      if (i == kNone) return kNone;
    }
    i = skipBlanks(i);
    if (text_.compare(i, 5, "NDATA") == 0) {
      i = skipBlanks(i + 5);
      while (i < text_.size() && isNameByte(text_[i])) ++i;
    }
  }
  i = skipBlanks(i);
  if (i >= text_.size() || text_[i] != '>') return kNone;
  // The first declaration of a name counts; the predefined entities keep their meaning.
  if (!parameter && !predefined(name)) entities_.emplace(name, std::move(entity));
  return i + 1;
}

size_t Preparer::doctype(size_t at) {
  size_t i = skipBlanks(at + 9);  // "<!DOCTYPE"
  while (i < text_.size() && isNameByte(text_[i])) ++i;
  i = skipBlanks(i);
  std::string_view id;
  if (text_.compare(i, 6, "SYSTEM") == 0) {
    i = literal(skipBlanks(i + 6), &id);
  } else if (text_.compare(i, 6, "PUBLIC") == 0) {
    i = literal(skipBlanks(i + 6), &id);
    if (i != kNone) i = literal(skipBlanks(i), &id);
  }
  if (i == kNone) return kNone;
  i = skipBlanks(i);
  if (i < text_.size() && text_[i] == '[') {
    ++i;
    for (;;) {
      i = skipBlanks(i);
      if (i >= text_.size()) return kNone;
      if (text_[i] == ']') {
        i = skipBlanks(i + 1);
        break;
      }
      if (text_.compare(i, 4, "<!--") == 0) {
        i = pastComment(i);
      } else if (text_.compare(i, 2, "<?") == 0) {
        i = pastInstruction(i);
      } else if (text_.compare(i, 8, "<!ENTITY") == 0) {
        i = entityDeclaration(i);
      } else if (text_.compare(i, 2, "<!") == 0) {
        i = pastDeclaration(i);
      } else if (text_[i] == '%') {
        refuse(
            "uses parameter entities in its document type declaration, which the installer "
            "does not read");
        return kNone;
      } else {
        return kNone;
      }
      if (i == kNone) return kNone;
    }
  }
  if (i >= text_.size() || text_[i] != '>') return kNone;
  return i + 1;
}

bool Preparer::expandedSize(const std::string& name, size_t* size) {
  const auto known = sizes_.find(name);
  if (known != sizes_.end()) {
    *size = known->second;
    return true;
  }
  const Entity& entity = entities_.at(name);
  if (entity.outside) {
    return refuse("refers to the entity \"" + name +
                  "\", which is declared outside it: the installer reads no other file");
  }
  for (const std::string& open : expanding_) {
    if (open == name) return refuse("declares the entity \"" + name + "\", which refers to itself");
  }
  if (static_cast<int>(expanding_.size()) >= kMaxEntityDepth) {
    return refuse("declares entities that refer to each other more than " +
                  std::to_string(kMaxEntityDepth) + " deep");
  }
  const std::string_view r = entity.replacement;
  if (r.find('<') != kNone) {
    return refuse("declares the entity \"" + name +
                  "\" with markup in it, which the installer does not read");
  }
  expanding_.push_back(name);
  size_t total = 0;
  for (size_t k = 0; k < r.size();) {
    std::string_view inner;
    const size_t length =
        r[k] == '&' && (k + 1 >= r.size() || r[k + 1] != '#') ? entityReference(r, k, &inner) : 0;
    if (length == 0 || entities_.count(std::string(inner)) == 0) {
      ++total;
      ++k;
      continue;
    }
    size_t innerSize = 0;
    if (!expandedSize(std::string(inner), &innerSize)) return false;
    total = innerSize > kMaxEntityExpansion - std::min(total, kMaxEntityExpansion)
                ? kMaxEntityExpansion + 1
                : total + innerSize;
    k += length;
  }
  expanding_.pop_back();
  sizes_[name] = total;
  *size = total;
  return true;
}

void Preparer::expand(const Entity& entity) {
  const std::string_view r = entity.replacement;
  for (size_t k = 0; k < r.size();) {
    std::string_view inner;
    const size_t length =
        r[k] == '&' && (k + 1 >= r.size() || r[k + 1] != '#') ? entityReference(r, k, &inner) : 0;
    const auto found = length ? entities_.find(std::string(inner)) : entities_.end();
    if (found == entities_.end()) {
      out_->push_back(r[k++]);
      continue;
    }
    expand(found->second);
    k += length;
  }
}

size_t Preparer::reference(size_t at, bool* ok) {
  unsigned long code = 0;
  if (const size_t length = characterReference(text_, at, &code)) {
    *ok = checkCharacter(code, text_.substr(at, length));
    return at + length;
  }
  std::string_view name;
  const size_t length = entityReference(text_, at, &name);
  const auto found = length ? entities_.find(std::string(name)) : entities_.end();
  if (found == entities_.end()) return at + 1;  // the reader's, as written
  size_t size = 0;
  if (!expandedSize(found->first, &size)) {
    *ok = false;
    return at + length;
  }
  if (size > kMaxEntityExpansion - added_) {
    *ok = refuse("declares entities that would expand it by more than " +
                 std::to_string(kMaxEntityExpansion >> 20) + " MB");
    return at + length;
  }
  added_ += size;
  copyTo(at);
  expand(found->second);
  copied_ = at + length;
  return copied_;
}

size_t Preparer::cdata(size_t at) {
  const size_t content = at + 9;  // "<![CDATA["
  const size_t close = text_.find("]]>", content);
  if (close == kNone) return kNone;
  copyTo(at);
  // Blanks at either end of the section are written as references, which the reader keeps where it
  // trims the blanks around a text.
  size_t first = content;
  size_t last = close;
  while (first < last && isBlank(text_[first])) ++first;
  while (last > first && isBlank(text_[last - 1])) --last;
  for (size_t k = content; k < close; ++k) {
    const char c = text_[k];
    if (isBlank(c) && (k < first || k >= last)) {
      *out_ += "&#" + std::to_string(static_cast<int>(c)) + ";";
    } else if (c == '&') {
      *out_ += "&amp;";
    } else if (c == '<') {
      *out_ += "&lt;";
    } else if (c == '>') {
      *out_ += "&gt;";
    } else {
      out_->push_back(c);
    }
  }
  copied_ = close + 3;
  return copied_;
}

XmlPrepared Preparer::run() {
  size_t i = 0;
  bool ok = true;
  while (ok && i < text_.size()) {
    size_t at = i;
    while (at < text_.size() && text_[at] != '<' && text_[at] != '&') ++at;
    if (at >= text_.size()) break;
    size_t next;
    if (text_[at] == '&') {
      next = reference(at, &ok);
    } else if (text_.compare(at, 4, "<!--") == 0) {
      next = pastComment(at);
    } else if (text_.compare(at, 2, "<?") == 0) {
      next = pastInstruction(at);
    } else if (text_.compare(at, 9, "<![CDATA[") == 0) {
      next = cdata(at);
    } else if (text_.compare(at, 9, "<!DOCTYPE") == 0 && !doctypeSeen_) {
      doctypeSeen_ = true;
      next = doctype(at);
      if (next == kNone) {
        if (refusal_->empty()) {
          refuse("has a document type declaration the installer cannot read");
        }
        ok = false;
      }
    } else if (text_.compare(at, 2, "<!") == 0 && at + 2 < text_.size() && text_[at + 2] >= 'A' &&
               text_[at + 2] <= 'Z') {
      next = pastDeclaration(at);
    } else {
      next = at + 1;
    }
    if (next == kNone) break;  // the text ends inside: the reader finds it incomplete
    i = next;
  }
  if (!ok) return XmlPrepared::kRefused;
  if (!rewriting_) return XmlPrepared::kUnchanged;
  copyTo(text_.size());
  return XmlPrepared::kRewritten;
}

}  // namespace

XmlPrepared prepareXml(std::string_view text, std::string* rewritten, std::string* refusal) {
  refusal->clear();
  Preparer preparer(text, rewritten, refusal);
  return preparer.run();
}

}  // namespace TUtils
