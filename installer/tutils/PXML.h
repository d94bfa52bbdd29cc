// The library's small XML reader and writer.
//
// A document is a flat array of elements in document order, each linked to its parent by index;
// every query works on indices (-1: none, or as a parent the top level). The reader is deliberately
// simple and lenient: one pass, no validation or namespaces; the five predefined entities and
// character references (as UTF-8) are decoded, the entities the document type declaration declares
// expanded and CDATA sections read as text (XmlPrepare.h), other entities kept as written. A
// document type declaration (with its internal subset, quoted literals and comments in it),
// comments and processing instructions are passed over; the pieces of an element's text around
// them are kept, joined. A quoted attribute value may hold '>'. Malformed markup is not reported:
// the parser keeps what it has read. Only the first top-level element is read. What the parser
// cannot read as its writer meant it is refused whole, with a reason (refusal): an encoding the
// machine does not know or text that is not in its encoding (XmlTextUtf8.h), a reference to a
// character XML does not allow, entities past their bounds (XmlPrepare.h).
//
// Names, texts and values are bytes, passed through unchanged. Element names compare exactly;
// attribute names ignore ASCII case, and of two pairs with one name the later one wins.
//
// An element record stays valid until an element is added (the array may move); names, texts and
// attribute values stay where they are until the document is destroyed: they live in the
// document's store, which keeps a parsed text whole and its names, texts and values in place, and a
// value replaced by setAttribute stays readable. A document belongs to one thread at a time.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "tutils/FormatAttr.h"
#include "tutils/PArray.h"
#include "tutils/PList.h"
#include "tutils/PXMLElement.h"

class PStream;

class PXML {
 public:
  PXML();
  PXML(const PXML&) = delete;
  PXML& operator=(const PXML&) = delete;
  // Destroys every element with its name, text and attribute list.
  virtual ~PXML();

  // The hook PXML::walk calls for every element it reaches: the walk's root, the current element,
  // the caller's value and the visited list (may be null). A non-zero result ends the walk.
  virtual int visit(int root, int current, void* user, PList<int>* visited);

  // Reads a file (UTF-8 Windows path) and appends its elements: 0, the Windows error of the open,
  // or what loadStream returns.
  int loadFile(const char* path);
  // Reads a whole stream (opened here when it is not open) and appends its elements; the stream is
  // closed afterwards. 0; 1 when it cannot be opened; its read error; -3 when fewer bytes came than
  // its size; -1 when its size cannot be read; kRefused when the text is refused (nothing is
  // appended; refusal says why).
  int loadStream(PStream* stream);
  // Parses a NUL-terminated UTF-8 text and appends its elements: 0, or kRefused as above.
  int parse(const char* text);
  // loadStream's and parse's answer for a text they refuse.
  static constexpr int kRefused = -4;
  // Why the last text loaded or parsed was refused, as the end of a sentence that names it ("is in
  // the encoding ..."); empty when it was not.
  const std::string& refusal() const { return refusal_; }
  // Whether the last text parsed (or read) closed the first top-level element it opened: false for
  // a text cut short (a file whose writing stopped half way) and for one without any element.
  bool complete() const { return complete_; }

  // Writes every top-level element to a file (UTF-8 Windows path) in text mode (CR LF line ends),
  // without an XML declaration. Blanks at either end of an element's text are written as
  // character references ("&#32;"), so that the reader, which trims the blanks around a text,
  // reads it back whole. The file is replaced in one step: the document goes to a new file
  // in the same folder, which then takes the old file's place (and its permission bits). 0; 1 when
  // a write or the close failed; -1 when the file cannot be created or replaced. After a failure
  // the old file is unchanged.
  int saveFile(const char* path);
  // Writes every top-level element to a stream (opened here when it is not open) and closes it. 0,
  // or 1 when the open, a write (also one the stream took only in part) or the close failed.
  int saveStream(PStream* stream);

  int elementCount() const { return elements_.count(); }
  // The record of an element; the caller keeps the index in range.
  const PXMLElement& elementAt(int index) const { return elements_.at(index); }

  // The first element after `after` (any parent) named `name`; -1 when none.
  int findNext(const char* name, int after) const;
  // The first child of `parent` after `after` named `name`; -1 when none.
  int findChild(int parent, const char* name, int after) const;
  // Follows a path of names separated by "/" (a leading "/" and empty steps are passed over). The
  // first step is sought among the elements after `after` that share its parent (the top level for
  // after < 0). A step that finds nothing makes the result -1 and leaves the level as it was, so
  // the search goes on with the next step at the same level: called again with its last match as
  // `after`, a full path finds the next sibling of that name. Each match is appended to `visited`
  // when given. Returns the result of the last step.
  int findPath(const char* path, int after, PList<int>* visited = nullptr) const;
  // Follows the path through the children of `parent` (-1: the top level); -1 as soon as a step
  // fails.
  int findChildPath(int parent, const char* path) const;
  // Appends the indices of the children of `parent` in index order; 0.
  int getChildren(int parent, PList<int>& children) const;
  // The first child of `parent` (-1: the top level) and the child that follows `child` among its
  // parent's children, in index order, so that children are visited without a list; -1 when none
  // (also for an index out of range).
  int firstChild(int parent) const { return firstChildAfter(parent, -1); }
  int nextSibling(int child) const {
    return child >= 0 && static_cast<size_t>(child) < links_.size()
               ? links_[static_cast<size_t>(child)].next
               : -1;
  }
  // The value of the element's attribute `name`, or null (index out of range, no list, no pair).
  const char* getAttribute(int index, const char* name) const;
  // The same search on a list in hand (null list: null).
  static const char* attributeValue(const PXMLAttributes* attributes, const char* name);
  // Replaces the value of the element's last pair named `name` (ASCII case ignored) with a copy of
  // `value` (null: absent), or appends a pair. 0; -1 for an index out of range.
  int setAttribute(int index, const char* name, const char* value);
  // Follows the path from `start` (-1: the top level), creating the steps that are missing; the
  // last step gets a copy of `text` (null: absent), created new when `alwaysNew` is set. Steps
  // created before the last get the empty text. Returns the index of the last step's element (-1
  // for a path without steps).
  int setPathText(int start, const char* path, const char* text, bool alwaysNew);

  // Lookups by section: true when some element is named `section` and some element is named `name`;
  // the value is then that of the first element named `name` anywhere (atoi of its text, 0 when it
  // has none). getText zero-fills the buffer and copies at most size - 1 bytes of the text.
  bool getInt(const char* name, const char* section, int* value) const;
  bool getInt64(const char* name, const char* section, int64_t* value) const;
  bool getText(const char* name, const char* section, char* buffer, int size) const;
  // The names of the listed elements joined by "/": 0, or -2 when they do not fit.
  int buildPath(PList<int>& indices, char* buffer, int size) const;
  // Calls visit for `start` and then, depth first in index order, for every element below it (also
  // for elements that visit adds). Every visited index is appended to `visited` when given. The
  // first non-zero result of visit, else 0.
  int walk(int start, void* user, PList<int>* visited = nullptr);

  // Escapes ampersand, less-than, apostrophe, quotation mark and greater-than into a buffer of
  // `size` bytes (an entity that does not fit whole is left out with everything after it); the
  // output is terminated and its length returned.
  static int escapeText(char* out, int size, const char* text, int length);
  // Copies `length` bytes, decoding the five predefined entities and character references ("&#N;",
  // "&#xH;" of a character XML allows, as UTF-8) in one pass, into a buffer of `capacity` bytes; a
  // reference to no such character and entities of other names are copied as written. The output
  // is never longer than the input (decoding in place works), is terminated, and its length is
  // returned.
  static int decodeEntities(const char* in, int length, char* out, int capacity);

 protected:
  // Reads the name and the attributes of a trimmed tag content, which the document's store holds,
  // into the element, terminating and decoding them in place: 0, or -1 when a malformed attribute
  // dropped itself and the rest of the tag. The content reaches the first '>' after the tag's '<'
  // (the blanks before it trimmed off). A quoted value that holds that '>' (its closing quote
  // follows before any '<') takes it in: the tag then reaches the next '>', as often as needed, and
  // the '>' that ends it is left in movedTagEnd_.
  int parseTag(PXMLElement& element, char* content, int length);

 private:
  // Where the writer sends its pieces: a C stream or a PStream.
  class Output;

  // Formats one piece of the written document and sends it: 0, or 1 when it failed.
  static int emit(Output& out, const char* format, ...) TUTILS_PRINTF_FORMAT(2, 3);
  // Writes one element and its subtree at an indentation of `depth` blanks: 0, or 1 at the first
  // failed piece.
  int writeElement(Output& out, int index, int depth,
                   const std::vector<std::vector<int>>& children);
  int writeTopLevel(Output& out);
  int appendElement(const char* name, int nameLength, int parent);
  // An empty attribute list in the document's store.
  PXMLAttributes* newAttributes();
  // Parses a text of `length` bytes, NUL-terminated, that the document's store holds, writing the
  // terminators of names, values and texts into it and decoding them in place.
  void parseInPlace(char* text, size_t length);
  // Prepares such a text (XmlPrepare.h) and parses it: 0, or kRefused.
  int parsePrepared(char* text, size_t length);
  // Gives the element array and the child chains room for the elements a text opens.
  void reserveFor(const char* text, size_t length);
  int walkFrom(int root, int current, void* user, PList<int>* visited);
  // Adds the element just appended at `index`, already named, to the end of its parent's children.
  void linkChild(int index);
  // The first child of `parent` (-1: the top level) with an index above `after`; -1 when none.
  int firstChildAfter(int parent, int after) const;
  // The first child of `parent` (-1: the top level) with an index above `after` whose name is the
  // `length` bytes at `name`; -1 when none.
  int nextChildNamed(int parent, const char* name, size_t length, int after) const;

  // The bytes of every element: names, texts, attribute lists, and the texts parsed. Declared
  // before the elements, which point into it.
  PXMLStringPool pool_;
  PArray<PXMLElement> elements_;
  bool complete_ = false;
  std::string refusal_;
  // The end of the tag parseTag read last when a quoted value moved it past the first '>'; null
  // else (the parser takes it and sets it back).
  char* movedTagEnd_ = nullptr;
  // The children of each element in index order as a chain, so that the children of one element
  // are found without passing over the rest of the document: its first and last child and its
  // next sibling (-1: none). The top level's chain starts and ends at topFirst_ and topLast_.
  struct Links {
    int first = -1;
    int last = -1;
    int next = -1;
  };
  std::vector<Links> links_;
  int topFirst_ = -1;
  int topLast_ = -1;

  // The children of each element by name, each list in index order, so that a step of a path
  // finds the next child of its name at once instead of passing over the other children (which
  // made a walk over many siblings with a full path quadratic). Made at the first look-up by name
  // and kept up to date as elements are added.
  struct ChildName {
    int parent;
    std::string name;
    bool operator==(const ChildName& other) const {
      return parent == other.parent && name == other.name;
    }
  };
  struct ChildNameHash {
    size_t operator()(const ChildName& key) const {
      return std::hash<std::string>()(key.name) ^
             (static_cast<size_t>(key.parent) * 0x9E3779B97F4A7C15ull);
    }
  };
  void addChildName(int index) const;
  mutable std::unordered_map<ChildName, std::vector<int>, ChildNameHash> childrenByName_;
  mutable bool childrenByNameMade_ = false;
};
