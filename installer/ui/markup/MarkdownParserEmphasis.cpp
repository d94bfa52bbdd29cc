// The emphasis pass of the markup parser: texts with two or more unescaped '*' or '_' are split
// into plain, italic and bold runs; other texts only lose the backslash of their escapes.
#include <cstring>
#include <string>

#include "ui/markup/MarkdownParser.h"

namespace {

// Tree depth the emphasis pass descends to; the block pass builds at most about two levels per
// nesting, runs inside runs add the rest.
constexpr int kMaxTreeDepth = 4 * kMaxMarkdownNesting;

const char kEscapable[] = "\\*_#+-.";

// The '*' and '_' that no backslash escapes.
void countMarkers(const char* text, int* stars, int* underscores) {
  *stars = 0;
  *underscores = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '\\') {
      if (p[1] == '\0') break;
      ++p;
    } else if (*p == '*') {
      ++*stars;
    } else if (*p == '_') {
      ++*underscores;
    }
  }
}

// Removes each backslash that stands before a byte of kEscapable.
TUtils::CharString unescaped(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '\\' && p[1] != '\0' && std::strchr(kEscapable, p[1])) ++p;
    out += *p;
  }
  return TUtils::CharString(out.c_str());
}

}  // namespace

// At each position: a backslash pair goes to the plain text as it stands; otherwise an italic run
// (one marker) and then a bold run (two markers) are tried. A run opens on exactly its number of
// markers followed by something else, and closes where its inner text is followed by the same
// number of the same marker and then by another byte or the end. The byte after a closed run goes
// to the plain text unexamined. A run that never closes gives its markers back as text.
std::vector<EmphasisRun> MarkdownParser::parseEmphasis(const char* text) {
  struct Run {
    std::string text;
    int type;
  };
  std::vector<Run> runs;
  std::string pending;
  auto flushPending = [&]() {
    if (!pending.empty()) runs.push_back({pending, kMarkdownPlain});
    pending.clear();
  };

  const size_t n = text ? std::strlen(text) : 0;
  size_t p = 0;
  while (p < n) {
    const char c = text[p];
    if (c == '\\' && p + 1 < n) {
      pending.append(text + p, 2);
      p += 2;
      continue;
    }
    bool handled = false;
    if (c == '*' || c == '_') {
      for (size_t k = 1; k <= 2 && !handled; ++k) {
        bool opens = p + k < n && text[p + k] != c;
        for (size_t j = 0; opens && j < k; ++j) opens = text[p + j] == c;
        if (!opens) continue;
        handled = true;
        const int kind = k == 1 ? kMarkdownItalic : kMarkdownBold;
        auto closesAt = [&](size_t q) {
          for (size_t j = 0; j < k; ++j) {
            if (q + j >= n || text[q + j] != c) return false;
          }
          return q + k >= n || text[q + k] != c;
        };
        size_t q = p + k;
        bool closed = false;
        while (q < n) {
          if (closesAt(q)) {
            closed = true;
            break;
          }
          q += (text[q] == '\\' && q + 1 < n) ? 2 : 1;
        }
        const std::string inner(text + p + k, q - (p + k));
        if (closed) {
          flushPending();
          runs.push_back({inner, kind});
          p = q + k;
          if (p < n) pending += text[p++];
        } else {
          const std::string piece = std::string(text + p, k) + inner;
          if (!pending.empty()) {
            pending += piece;
            flushPending();
          } else if (!runs.empty()) {
            runs.back().text += piece;
          } else {
            runs.push_back({piece, kind});
          }
          p = n;
        }
      }
    }
    if (!handled) pending += text[p++];
  }
  flushPending();

  std::vector<EmphasisRun> out;
  out.reserve(runs.size());
  for (const Run& run : runs) out.push_back({TUtils::CharString(run.text.c_str()), run.type});
  return out;
}

// The runs a split gives are not examined again: their texts keep their backslashes, and markers
// inside a run stay text.
void MarkdownParser::emphasize(MarkdownNode* node, int depth) {
  if (depth > kMaxTreeDepth) {
    setError(kMarkdownErrorTooDeep, -1, -1);
    return;
  }
  if (!node->text.isEmpty()) {
    const char* text = node->text.text();
    int stars = 0;
    int underscores = 0;
    countMarkers(text, &stars, &underscores);
    if (stars >= 2 || underscores >= 2) {
      std::vector<EmphasisRun> runs = parseEmphasis(text);
      const bool single = runs.size() == 1;
      if (runs.empty() ||
          (single && (runs[0].text.equals(text) || !std::strstr(text, runs[0].text.text())))) {
        setError(kMarkdownErrorEmphasis, -1, -1);
      } else if (single) {
        if (node->type == kMarkdownPlain) {
          node->type = runs[0].type;
          node->text = runs[0].text;
        } else {
          node->text = TUtils::CharString();
          node->addChild(runs[0].type, runs[0].text);
        }
        return;
      } else {
        node->text = TUtils::CharString();
        for (const EmphasisRun& run : runs) node->addChild(run.type, run.text);
        if (node->type == kMarkdownPlain) node->type = kMarkdownComposite;
        return;
      }
    } else if (std::strchr(text, '\\')) {
      node->text = unescaped(text);
    }
  }
  if (stopped()) return;
  for (int i = 0; i < node->childCount(); ++i) {
    emphasize(node->child(i), depth + 1);
    if (stopped()) return;
  }
}
