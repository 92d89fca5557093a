// A plain evaluation of the search language, written for clarity rather
// than speed: each verse folded whole (search_reference.h), cut into words
// by its own reading of what a word is (Han and kana told by their Unicode
// blocks, not by the reader's classes), and the parsed query walked over the
// words of that one verse, trying every position. Tests compare the verses
// the reader's index finds with the verses this finds.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <re2/re2.h>
#include <utf8proc.h>

#include "query.h"
#include "search_reference.h"

namespace query_reference {

namespace ref = search_reference;

// Han ideographs (with their compatibility forms and extensions), the
// iteration marks, hiragana, katakana and the prolonged sound mark.
inline bool own_word(utf8proc_int32_t cp) {
  return (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0x20000 && cp <= 0x3FFFF) ||
         (cp >= 0x3005 && cp <= 0x3007) || (cp >= 0x3041 && cp <= 0x309F) ||
         (cp >= 0x30A1 && cp <= 0x30FF) || (cp >= 0x31F0 && cp <= 0x31FF);
}

inline bool is_mark(utf8proc_int32_t cp) {
  const utf8proc_category_t c = utf8proc_category(cp);
  return c >= UTF8PROC_CATEGORY_MN && c <= UTF8PROC_CATEGORY_ME;
}

// The words of folded text s.
inline std::vector<std::string> words(const std::string &s) {
  std::vector<std::string> out;
  std::string cur;
  bool cur_own = false;
  size_t i = 0;
  while (i < s.size()) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t n = utf8proc_iterate((const utf8proc_uint8_t *)s.data() + i,
                                          (utf8proc_ssize_t)(s.size() - i), &cp);
    if (n <= 0) n = 1, cp = 0xFFFD;
    const std::string ch = s.substr(i, (size_t)n);
    i += (size_t)n;
    if (!ref::is_word_char(cp)) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      continue;
    }
    if (is_mark(cp)) {
      if (!cur.empty()) cur += ch;  // a mark joins the word before it
      continue;
    }
    const bool own = own_word(cp);
    if (!cur.empty() && (own || cur_own)) {
      out.push_back(cur);
      cur.clear();
    }
    cur += ch;
    cur_own = own;
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

using Places = std::vector<std::pair<int, int>>;  // first and last word

struct Verse {
  std::string folded;
  std::vector<std::string> words;
};

inline bool word_matches(const QueryNode &n, const std::string &w, bool whole) {
  if (n.prefix) return w.compare(0, n.text.size(), n.text) == 0;
  if (whole) return w == n.text;
  return w.find(n.text) != std::string::npos;
}

inline Places places(const Query &q, int ni, const Verse &v) {
  const QueryNode &n = q.nodes[(size_t)ni];
  Places out;
  const int count = (int)v.words.size();
  if (n.kind == Q_WORD) {
    for (int i = 0; i < count; i++)
      if (word_matches(n, v.words[(size_t)i], q.whole)) out.push_back({i, i});
  } else if (n.kind == Q_PHRASE) {
    const int len = (int)n.kids.size();
    for (int i = 0; i + len <= count; i++) {
      bool all = true;
      for (int j = 0; all && j < len; j++)
        all = word_matches(q.nodes[(size_t)n.kids[(size_t)j]], v.words[(size_t)(i + j)], q.whole);
      if (all) out.push_back({i, i + len - 1});
    }
  } else if (n.kind == Q_NEAR) {
    for (const auto &a : places(q, n.kids[0], v))
      for (const auto &b : places(q, n.kids[1], v)) {
        int between;
        if (a.second < b.first)
          between = b.first - a.second - 1;
        else if (b.second < a.first)
          between = a.first - b.second - 1;
        else
          continue;
        if (between <= n.near)
          out.push_back({std::min(a.first, b.first), std::max(a.second, b.second)});
      }
  }
  return out;
}

inline bool matches(const Query &q, int ni, const Verse &v) {
  const QueryNode &n = q.nodes[(size_t)ni];
  switch (n.kind) {
    case Q_WORD:
    case Q_PHRASE:
    case Q_NEAR: return !places(q, ni, v).empty();
    case Q_REGEX: return !v.folded.empty() && RE2::PartialMatch(v.folded, *n.re);
    case Q_FIELD: return false;
    case Q_NOT: return !v.words.empty() && !matches(q, n.kids[0], v);
    case Q_OR:
      for (int k : n.kids)
        if (matches(q, k, v)) return true;
      return false;
    case Q_AND:
      if (v.words.empty()) return false;
      for (int k : n.kids)
        if (!matches(q, k, v)) return false;
      return true;
  }
  return false;
}

// The verses of texts (as the core returns them) that q matches, by index.
inline std::vector<size_t> search(const Query &q, const std::vector<Verse> &verses) {
  std::vector<size_t> out;
  for (size_t i = 0; i < verses.size(); i++)
    if (matches(q, q.root, verses[i])) out.push_back(i);
  return out;
}

inline Verse verse_of(const std::string &text, unsigned fold_flags) {
  Verse v;
  v.folded = ref::fold(ref::clean(text), fold_flags);
  v.words = words(v.folded);
  return v;
}

}  // namespace query_reference
