// A plain search over verse lists, written for clarity rather than speed:
// clean each verse, fold it whole with utf8proc, look for each query word
// byte by byte. Tests compare orvo_reader_search with it hit for hit.
//
// The fold of a verse is also built a second way, cluster by cluster (the
// clusters as utf8proc marks them), to map a match back to whole source
// characters; the two folds must agree, and `fold_disagreements` counts the
// verses where they do not.
#pragma once

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <utf8proc.h>

namespace search_reference {

enum : unsigned { CASE = 0x1u, MARKS = 0x2u, ALL_WORDS = 0x4u, WHOLE_WORDS = 0x8u };

struct Verse {
  int book_number = 0;
  std::string book;  // English name
  int chapter = 0, verse = 0;
  std::string text;  // as the core returns it
};

struct Version {
  std::string id;
  std::vector<Verse> verses;
  // Filled on first use: each verse cleaned, and folded per flag set.
  std::vector<std::string> cleaned, folded[4];
};

struct Hit {
  std::string version, ref, book;
  int book_number = 0, chapter = 0, verse = 0;
  std::string text;  // cleaned
  size_t match_start = 0, match_end = 0;
};

struct Result {
  int rc = 1;  // 0 hits, 1 none, -1 refused
  long total = 0;
  std::vector<Hit> hits;
  long fold_disagreements = 0;
};

// Each byte that does not begin a well-formed UTF-8 sequence becomes U+FFFD.
inline std::string clean(const std::string &s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t n = utf8proc_iterate((const utf8proc_uint8_t *)s.data() + i,
                                          (utf8proc_ssize_t)(s.size() - i), &cp);
    if (n <= 0) {
      out += "\xEF\xBF\xBD";
      i++;
    } else {
      out.append(s, i, (size_t)n);
      i += (size_t)n;
    }
  }
  return out;
}

// NFC, with full case folding and mark removal as flags ask; s is clean.
inline std::string fold(const std::string &s, unsigned flags) {
  if (s.empty()) return s;
  int options = UTF8PROC_STABLE | UTF8PROC_COMPOSE;
  if (flags & CASE) options |= UTF8PROC_CASEFOLD;
  if (flags & MARKS) options |= UTF8PROC_STRIPMARK;
  utf8proc_uint8_t *out = nullptr;
  utf8proc_ssize_t n = utf8proc_map((const utf8proc_uint8_t *)s.data(), (utf8proc_ssize_t)s.size(),
                                    &out, (utf8proc_option_t)options);
  std::string r = n >= 0 ? std::string((const char *)out, (size_t)n) : std::string();
  free(out);
  if (!(flags & MARKS)) return r;
  // With marks ignored, the letters readers type without their stroke or
  // as two letters, which Unicode does not decompose, are those letters.
  static const char *const PLAIN[][2] = {
      {"\u00C6", "AE"}, {"\u00D8", "O"}, {"\u00E6", "ae"}, {"\u00F8", "o"},
      {"\u0110", "D"},  {"\u0111", "d"}, {"\u0126", "H"},  {"\u0127", "h"},
      {"\u0141", "L"},  {"\u0142", "l"}, {"\u0152", "OE"}, {"\u0153", "oe"},
  };
  for (const auto &p : PLAIN)
    for (size_t at = r.find(p[0]); at != std::string::npos; at = r.find(p[0], at))
      r.replace(at, strlen(p[0]), p[1]);
  return r;
}

// The grapheme clusters of a clean string, as utf8proc's CHARBOUND marks them.
inline std::vector<std::string> clusters(const std::string &s) {
  std::vector<std::string> parts;
  if (s.empty()) return parts;
  utf8proc_uint8_t *out = nullptr;
  utf8proc_ssize_t n = utf8proc_map((const utf8proc_uint8_t *)s.data(), (utf8proc_ssize_t)s.size(),
                                    &out, UTF8PROC_CHARBOUND);
  for (utf8proc_ssize_t i = 0; i < n; i++) {
    if (out[i] == 0xFF)
      parts.emplace_back();
    else
      parts.back() += (char)out[i];
  }
  free(out);
  return parts;
}

inline std::vector<utf8proc_int32_t> code_points(const std::string &s) {
  std::vector<utf8proc_int32_t> cps;
  size_t i = 0;
  while (i < s.size()) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t n = utf8proc_iterate((const utf8proc_uint8_t *)s.data() + i,
                                          (utf8proc_ssize_t)(s.size() - i), &cp);
    if (n <= 0) {  // a character cut at the end of s
      cps.push_back(0xFFFD);
      i++;
      continue;
    }
    cps.push_back(cp);
    i += (size_t)n;
  }
  return cps;
}

// The first n code points of s.
inline std::string first_chars(const std::string &s, size_t n) {
  std::string out;
  size_t i = 0;
  for (utf8proc_int32_t cp : code_points(s)) {
    if (i++ == n) break;
    utf8proc_uint8_t b[4];
    out.append((const char *)b, (size_t)utf8proc_encode_char(cp, b));
  }
  return out;
}

inline bool is_blank(utf8proc_int32_t cp) {
  if (cp >= 9 && cp <= 13) return true;
  utf8proc_category_t c = utf8proc_category(cp);
  return c == UTF8PROC_CATEGORY_ZS || c == UTF8PROC_CATEGORY_ZL || c == UTF8PROC_CATEGORY_ZP;
}

inline bool is_word_char(utf8proc_int32_t cp) {
  utf8proc_category_t c = utf8proc_category(cp);
  return (c >= UTF8PROC_CATEGORY_LU && c <= UTF8PROC_CATEGORY_LO) ||  // letters
         (c >= UTF8PROC_CATEGORY_MN && c <= UTF8PROC_CATEGORY_ME) ||  // marks
         (c >= UTF8PROC_CATEGORY_ND && c <= UTF8PROC_CATEGORY_NO);    // digits, numbers
}

// The folded query cut into its words at blanks (ALL_WORDS), or as one
// phrase with the blanks at its ends removed.
inline std::vector<std::string> query_words(const std::string &folded, bool all_words) {
  std::vector<std::string> words;
  std::string word;
  utf8proc_ssize_t i = 0, n = (utf8proc_ssize_t)folded.size();
  while (i < n) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t len = utf8proc_iterate((const utf8proc_uint8_t *)folded.data() + i, n - i,
                                            &cp);
    if (is_blank(cp) && (all_words || word.empty())) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.append(folded, (size_t)i, (size_t)len);
    }
    i += len;
  }
  if (!all_words) {
    // Remove the trailing blanks of the phrase.
    while (!word.empty()) {
      std::vector<utf8proc_int32_t> cps = code_points(word);
      if (!is_blank(cps.back())) break;
      utf8proc_uint8_t tmp[4];
      word.resize(word.size() - (size_t)utf8proc_encode_char(cps.back(), tmp));
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The code point ending right before byte p of s (p > 0).
inline utf8proc_int32_t cp_before(const std::string &s, size_t p) {
  size_t i = p - 1;
  while (i > 0 && ((unsigned char)s[i] & 0xC0) == 0x80) i--;
  return code_points(s.substr(i, p - i)).front();
}

// The first position where word occurs in f (as a whole word when asked), or npos.
inline size_t find_word(const std::string &f, const std::string &word, bool whole) {
  for (size_t p = 0; p + word.size() <= f.size(); p++) {
    if (f[p] != word[0] || f.compare(p, word.size(), word) != 0) continue;
    if (whole) {
      size_t e = p + word.size();
      if (p > 0 && is_word_char(cp_before(f, p))) continue;
      if (e < f.size() && is_word_char(code_points(f.substr(e, 4)).front())) continue;
    }
    return p;
  }
  return std::string::npos;
}

// books: the book numbers allowed, empty for all; limit as the reader takes it.
inline Result search(std::vector<Version> &versions, const std::string &query,
                     const std::vector<int> &books, unsigned flags, int limit) {
  Result r;
  const unsigned fold_flags = flags & (CASE | MARKS);
  std::vector<std::string> words = query_words(fold(clean(query), fold_flags), flags & ALL_WORDS);
  if (words.empty()) {
    r.rc = -1;
    return r;
  }
  if (limit <= 0) limit = 1000;
  for (Version &v : versions) {
    if (v.cleaned.empty())
      for (const Verse &verse : v.verses) v.cleaned.push_back(clean(verse.text));
    if (v.folded[fold_flags].empty())
      for (const std::string &text : v.cleaned)
        v.folded[fold_flags].push_back(fold(text, fold_flags));
    for (size_t k = 0; k < v.verses.size(); k++) {
      const Verse &verse = v.verses[k];
      bool wanted = books.empty();
      for (int b : books) wanted = wanted || b == verse.book_number;
      if (!wanted) continue;
      const std::string &text = v.cleaned[k];
      const std::string &f = v.folded[fold_flags][k];
      bool all = true;
      size_t first = std::string::npos;
      for (size_t w = 0; w < words.size() && all; w++) {
        size_t p = find_word(f, words[w], flags & WHOLE_WORDS);
        if (p == std::string::npos) all = false;
        if (w == 0) first = p;
      }
      if (!all) continue;
      r.total++;
      if ((long)r.hits.size() >= limit) continue;
      // Map the first word's match back through the clusters.
      std::string joined;
      std::vector<size_t> owner_start, owner_end;  // per folded byte: its cluster's source range
      size_t src = 0;
      for (const std::string &c : clusters(text)) {
        std::string fc = fold(c, fold_flags);
        joined += fc;
        for (size_t j = 0; j < fc.size(); j++) {
          owner_start.push_back(src);
          owner_end.push_back(src + c.size());
        }
        src += c.size();
      }
      if (joined != f) {
        r.fold_disagreements++;
        continue;
      }
      Hit h;
      h.version = v.id;
      h.book = verse.book;
      h.book_number = verse.book_number;
      h.chapter = verse.chapter;
      h.verse = verse.verse;
      h.ref = verse.book + " " + std::to_string(verse.chapter) + ":" + std::to_string(verse.verse);
      h.text = text;
      h.match_start = owner_start[first];
      h.match_end = owner_end[first + words[0].size() - 1];
      r.hits.push_back(h);
    }
  }
  r.rc = r.total > 0 ? 0 : 1;
  return r;
}

}  // namespace search_reference
