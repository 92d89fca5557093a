// Parsing passages and writing their canonical form.
#include "grammar.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "booknames.h"
#include "reader_context.h"
#include "unicode.h"
#include "orvo_decimal.h"

// ---- citation conventions ---------------------------------------------------

namespace {

// The languages of the book-name data whose readers write chapter and verse
// otherwise than "3:16" (which every language reads). The others (English,
// Chinese, Korean, Arabic, Finnish, Vietnamese, Esperanto) write "3:16";
// English takes "3.16" too.
struct LangConvention {
  char code[4];
  unsigned flags;
};

const LangConvention CONVENTIONS[] = {
    {"eng", READER_CV_DOT},
    {"deu", READER_CV_COMMA},
    {"fra", READER_CV_COMMA | READER_CV_DOT | READER_S_WORDS},
    {"spa", READER_CV_COMMA | READER_S_WORDS},
    {"ita", READER_CV_COMMA | READER_S_WORDS},
    {"por", READER_CV_COMMA | READER_CV_DOT | READER_S_WORDS},
    {"nld", READER_CV_COMMA},
    {"lat", READER_CV_COMMA},
    {"rus", READER_CV_COMMA},
    {"ron", READER_CV_COMMA},
    {"heb", READER_CV_COMMA},
    {"ell", READER_CV_COMMA},
    {"grc", READER_CV_COMMA},
};

enum { kMaxLangs = 64, kAllFlags = READER_CV_COMMA | READER_CV_DOT | READER_S_WORDS };

struct ConventionTable {
  unsigned flags[kMaxLangs];
  ConventionTable() {
    for (int l = 0; l < kMaxLangs; l++) {
      flags[l] = 0;
      for (const LangConvention &c : CONVENTIONS)
        if (strcmp(c.code, booknames_lang_code(l)) == 0) flags[l] = c.flags;
    }
  }
};

const ConventionTable &conventions() {
  static const ConventionTable table;
  return table;
}

}  // namespace

unsigned reader_convention_of_lang(int lang) {
  if (lang < 0) lang = booknames_lang_of_catalogue("eng");
  return lang >= 0 && lang < kMaxLangs ? conventions().flags[lang] : (unsigned)READER_CV_DOT;
}

unsigned reader_convention_of(const BookHit *hit, const ReaderLangs *prefs) {
  const ConventionTable &t = conventions();
  unsigned all = kAllFlags, any = 0;
  const uint64_t langs = reader_hit_langs(hit);
  for (uint64_t m = langs; m; m &= m - 1) {
    unsigned f = t.flags[__builtin_ctzll(m)];
    all &= f;
    any |= f;
  }
  if (!langs) return reader_convention_of_lang(hit->lang);
  unsigned agreed = ~(all ^ any) & kAllFlags;  // flags every language has, or none has
  if (agreed == kAllFlags) return all;
  int first = prefs && prefs->ids && prefs->count > 0 ? booknames_lang_of_catalogue(prefs->ids[0])
                                                      : -1;
  unsigned fallback = reader_convention_of_lang(first >= 0 ? first : hit->lang);
  return (all & agreed) | (fallback & ~agreed & kAllFlags);
}

// ---- the parser ---------------------------------------------------------------

namespace {

enum Punct { P_NONE, P_COLON, P_COMMA, P_SEMI, P_DOT, P_DASH };

Punct punct_of(int32_t c) {
  if (c >= 0x80) {
    if (c == 0x81F3) return P_DASH;  // 至 ("16至18節")
    if (!uni_is_punct_or_symbol(c)) return P_NONE;
    if (uni_is_dash(c)) return P_DASH;
    switch (c) {
      case 0x3001:
      case 0x060C: return P_COMMA;  // 、 ،
      case 0x061B: return P_SEMI;   // ؛
      default: break;
    }
    c = uni_compat_single(c);  // the full-width forms, the Greek question mark
    if (c >= 0x80) return P_NONE;
  }
  switch (c) {
    case ':': return P_COLON;
    case ',': return P_COMMA;
    case ';': return P_SEMI;
    case '.': return P_DOT;
    case '-':
    case '~': return P_DASH;
    default: return P_NONE;
  }
}

bool is_chapter_mark(int32_t c) {
  return c == 0x7AE0 || c == 0x7BC7 || c == 0xC7A5 || c == 0xD3B8;
}  // 章 篇 장 편
bool is_verse_mark(int32_t c) { return c == 0x7BC0 || c == 0x8282 || c == 0xC808; }  // 節 节 절
bool is_letter(int32_t c) {
  return c < 0x80 ? ((unsigned)((c | 0x20) - 'a') < 26u) : c >= 0 && uni_is_letter(c);
}

// Hebrew letters as numerals: א..ת (U+05D0..U+05EA, final forms in place).
const unsigned short HEBREW_VALUES[27] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  20,  20,  30, 40,
                                          40, 50, 50, 60, 70, 80, 80, 90, 90, 100, 200, 300, 400};
int hebrew_value(int32_t c) { return c >= 0x05D0 && c <= 0x05EA ? HEBREW_VALUES[c - 0x05D0] : 0; }
bool is_geresh(int32_t c) { return c == 0x05F3 || c == '\'' || c == 0x2019; }
bool is_gershayim(int32_t c) { return c == 0x05F4 || c == '"' || c == 0x201D; }

// Letter values in the order of a numeral: hundreds (ת repeated, then one
// of ק ר ש), one ten, one unit; or 15 and 16 as ט״ו, ט״ז.
bool hebrew_numeral_ok(const int *v, int k) {
  int i = 0;
  while (i < k && v[i] == 400) i++;
  if (i < k && v[i] >= 100 && v[i] < 400) i++;
  if (i + 2 == k && v[i] == 9 && (v[i + 1] == 6 || v[i + 1] == 7)) return true;
  if (i < k && v[i] >= 10 && v[i] < 100) i++;
  if (i < k && v[i] < 10) i++;
  return i == k;
}

constexpr int32_t kOrdinal = 0x7B2C;  // 第, before a Chinese chapter or verse number

struct Parser {
  const char *s;
  size_t n, pos;
  const char *fn;

  // The code point at byte `at` and its length; -1 at the end.
  int32_t cp_at(size_t at, size_t *len) const {
    if (at >= n) {
      *len = 0;
      return -1;
    }
    unsigned char c = (unsigned char)s[at];
    if (c < 0x80) {
      *len = 1;
      return c;
    }
    int32_t cp;
    *len = uni_decode((const unsigned char *)s + at, n - at, &cp);
    return cp;
  }
  static bool blank_cp(int32_t c) {
    return c == ' ' || c == '\t' || (c >= 0x80 && uni_is_blank_or_ignorable(c));
  }
  size_t skip_blanks(size_t at) const {
    for (size_t len;; at += len)
      if (!blank_cp(cp_at(at, &len))) return at;
  }
  void blanks() { pos = skip_blanks(pos); }
  bool at_end() const { return pos >= n; }
  Punct punct_at(size_t at, size_t *len) const { return punct_of(cp_at(at, len)); }
  // "," or ";" in any of their forms at pos: the separator, or 0.
  char sep_at() const {
    size_t len;
    Punct p = punct_at(pos, &len);
    return p == P_COMMA ? ',' : p == P_SEMI ? ';' : 0;
  }
  bool at_sep() const { return sep_at() != 0; }
  // A dash at pos: its length in bytes, or 0.
  size_t dash() const {
    size_t len;
    return punct_at(pos, &len) == P_DASH ? len : 0;
  }

  // A number at `at`: decimal digits of one script, or a Hebrew numeral,
  // after an optional 第. Returns its end (at when there is none) with
  // *value, or with *too_large set where it has more than 9 digits (then
  // *value is unset and the end is where the tenth digit starts).
  // The last number scanned (where it starts, its end, value, too large):
  // a position is often asked about, then read.
  mutable size_t memo_at = (size_t)-1, memo_end = 0;
  mutable long memo_value = 0;
  mutable bool memo_big = false;

  size_t scan_number(size_t at, long *value, bool *too_large) const {
    if (at != memo_at) {
      memo_at = at;
      memo_end = scan(at, &memo_value, &memo_big);
    }
    *value = memo_value;
    *too_large = memo_big;
    return memo_end;
  }

  size_t scan(size_t at, long *value, bool *too_large) const {
    size_t len, p = at;
    *too_large = false;
    *value = 0;
    if (p < n && s[p] >= '0' && s[p] <= '9') {  // ASCII digits: no other digit continues them
      long v = 0;
      for (; p < n && s[p] >= '0' && s[p] <= '9'; p++) {
        if (p - at == 9) {
          *too_large = true;
          return p;
        }
        v = v * 10 + (s[p] - '0');
      }
      *value = v;
      return p;
    }
    int32_t c = cp_at(p, &len);
    if (c == kOrdinal) {
      size_t l2;
      if (uni_digit_value(cp_at(p + len, &l2)) < 0) return at;
      p += len;
      c = cp_at(p, &len);
    }
    long v = 0;
    int32_t zero = -1;
    int digits = 0;
    const bool hebrew = hebrew_value(c) != 0;
    for (int d; !hebrew && (d = uni_digit_value(c)) >= 0 && (zero < 0 || c - d == zero);
         c = cp_at(p, &len)) {
      if (digits == 9) {
        *too_large = true;
        return p;
      }
      zero = c - d;
      v = v * 10 + d;
      digits++;
      p += len;
    }
    if (digits) {
      *value = v;
      return p;
    }
    // Hebrew letters, with a gershayim before the last or a geresh after it.
    int vals[8], k = 0, gershayim = -1;
    for (;;) {
      int hv = hebrew_value(c);
      if (hv && k < 8 && (gershayim < 0 || k == gershayim)) {
        vals[k++] = hv;
        p += len;
        c = cp_at(p, &len);
      } else if (k > 0 && gershayim < 0 && is_gershayim(c)) {
        size_t l2;
        if (!hebrew_value(cp_at(p + len, &l2))) break;
        gershayim = k;
        p += len;
        c = cp_at(p, &len);
      } else {
        if (k > 0 && gershayim < 0 && is_geresh(c)) {
          p += len;
          c = cp_at(p, &len);
        }
        break;
      }
    }
    if (k == 0 || hebrew_value(c) || is_letter(c) || !hebrew_numeral_ok(vals, k)) return at;
    long total = 0;
    for (int i = 0; i < k; i++) total += vals[i];
    *value = total;
    return p;
  }
  bool number_at(size_t at) const {
    long v;
    bool big;
    return scan_number(at, &v, &big) != at || big;
  }

  // "reason at position P: "rest"" with the rest of the input from at.
  int fail_here(const char *reason, size_t at) {
    char q[READER_QUOTE_SIZE];
    if (at >= n) return reader_fail(ORVO_READER_E_MALFORMED, fn, "%s at the end", reason);
    return reader_fail(ORVO_READER_E_MALFORMED, fn, "%s at position %zu: %s", reason, at + 1,
                       reader_quote(s + at, n - at, q));
  }

  // "reason "what" at position P" with what = s[at..end).
  int fail_quoting(ReaderCode code, const char *reason, size_t at, size_t end) {
    char q[READER_QUOTE_SIZE];
    return reader_fail(code, fn, "%s %s at position %zu", reason, reader_quote(s + at, end - at, q),
                       at + 1);
  }

  // "ambiguous book "what" at position P: Book, Book or Book" for a name
  // that means several books in its language.
  int fail_ambiguous(size_t at, const BookHit &hit) {
    char q[READER_QUOTE_SIZE];
    char books[READER_ERR_SIZE];
    size_t used = 0;
    books[0] = '\0';
    for (int i = 0; i < hit.ncandidates; i++) {
      const char *sep = i == 0 ? "" : i + 1 == hit.ncandidates ? " or " : ", ";
      const char *name = reader_book_name(hit.candidates[i]);
      int w = snprintf(books + used, sizeof books - used, "%s%s", sep, name ? name : "?");
      if (w < 0 || (size_t)w >= sizeof books - used) break;
      used += (size_t)w;
    }
    return reader_fail(ORVO_READER_E_AMBIGUOUS_BOOK, fn, "ambiguous book %s at position %zu: %s",
                       reader_quote(s + at, hit.length, q), at + 1, books);
  }

  // A number at pos: 1 with *out, 0 when there is none, -1 refused.
  int number(int *out, const char *what) {
    long v = 0;
    bool big = false;
    size_t end = scan_number(pos, &v, &big);
    if (big) return fail_here("number too large", pos);
    if (end == pos) return 0;
    if (v == 0) {
      char reason[32];
      snprintf(reason, sizeof reason, "no %s 0", what);
      return fail_here(reason, pos);
    }
    pos = end;
    *out = (int)v;
    return 1;
  }

  // "v.", "vv.", "V." (a full stop optional) and blanks before a verse
  // number at `at`: the bytes up to the number, or 0.
  size_t verse_word(size_t at) const {
    size_t p = at;
    int vs = 0;
    while (p < n && (s[p] == 'v' || s[p] == 'V') && vs < 2) p++, vs++;
    if (vs == 0) return 0;
    if (p < n && s[p] == '.') p++;
    p = skip_blanks(p);
    return number_at(p) ? p - at : 0;
  }

  // "f." or "ff." (and "s.", "ss." with READER_S_WORDS) after a verse at
  // `at`, a full stop optional, not followed by a letter: 1 for the next
  // verse, 2 for the verses to the chapter's end, with *end; else 0.
  template <class Conv>
  int follow_word(size_t at, Conv *conv, size_t *end) const {
    size_t p = at;
    if (p >= n) return 0;
    char c = s[p];
    if (!(c == 'f' || (c == 's' && (conv->flags() & READER_S_WORDS)))) return 0;
    int count = 0;
    while (p < n && s[p] == c && count < 2) p++, count++;
    size_t len;
    if (is_letter(cp_at(p, &len))) return 0;
    if (p < n && s[p] == '.') p++;
    *end = p;
    return count;
  }

  // Where a book name starting at `at` ends at the latest, so that the name
  // lookup folds no more than it needs: before a number that a chapter or
  // verse mark follows ("요한복음 3장 16절"), or at a comma after a number
  // ("תהלים כ״ג, א"); no name holds either (the data's few names with a
  // comma have a word before it).
  size_t name_room(size_t at) const {
    size_t token = at;  // where the word before i starts
    for (size_t i = at; i < n; i++) {
      unsigned char c = (unsigned char)s[i];
      if (c == ' ' || c == '\t') {
        token = i + 1;
      } else if (c >= '0' && c <= '9') {
        size_t start = i;
        while (i + 1 < n && s[i + 1] >= '0' && s[i + 1] <= '9') i++;
        size_t j = skip_blanks(i + 1), len;
        if (j < n && (unsigned char)s[j] >= 0x80) {
          int32_t m = cp_at(j, &len);
          if (m == 0xFF0C || m == 0x060C || m == 0x3001) return j;
          if (m == 0x7AE0 || m == 0x7BC7 || m == 0xC7A5 || m == 0xD3B8 || m == 0x7BC0 ||
              m == 0x8282 || m == 0xC808) {
            if (start >= at + 3 && memcmp(s + start - 3, "\xE7\xAC\xAC", 3) == 0) start -= 3;  // 第
            return start;
          }
        } else if (j < n && s[j] == ',') {
          return j;
        }
      } else if (c == ',' && token < i) {
        long v;
        bool big;
        size_t end = i;
        while (end > token && (s[end - 1] == ' ' || s[end - 1] == '\t')) end--;
        if (scan_number(token, &v, &big) == end && end > token) return i;
      }
    }
    return n;
  }

  // The name part of an unknown book at `at`, for the message: up to the
  // next separator or colon, without the chapter numbers and marks after it.
  size_t name_end(size_t at) const {
    size_t e = at, t = at, len;
    for (int32_t c; (c = cp_at(e, &len)) >= 0; e += len) {
      Punct p = punct_of(c);
      if (p == P_COMMA || p == P_SEMI || p == P_COLON) break;
      if (!(blank_cp(c) || uni_digit_value(c) >= 0 || p == P_DASH || is_chapter_mark(c) ||
            is_verse_mark(c)))
        t = e + len;
    }
    return t > at ? t : e;
  }
};

// How a span wrote chapter and verse.
enum CvSep { CV_NONE, CV_COLON, CV_COMMA, CV_DOT, CV_MARK, CV_WORD };
// With the separators allowed: "," and "." as the book's convention has them.
constexpr unsigned kByConvention = 1u << 8;

// The citation convention of the book named last, learnt when some text
// first depends on it (most citations never meet a "," or "." there).
struct Convention {
  int book, lang, english;
  uint32_t key_first, key_stop;
  const ReaderLangs *prefs;
  bool known;
  unsigned value;
  void set(const BookHit &hit, const ReaderLangs *p) {
    book = hit.book;
    lang = hit.lang;
    english = hit.english;
    key_first = hit.key_first;
    key_stop = hit.key_stop;
    prefs = p;
    known = false;
  }
  unsigned flags() {
    if (!known) {
      BookHit hit;
      memset(&hit, 0, sizeof hit);
      hit.book = book;
      hit.lang = lang;
      hit.english = english;
      hit.key_first = key_first;
      hit.key_stop = key_stop;
      value = reader_convention_of(&hit, prefs);
      known = true;
    }
    return value;
  }
};

// The chapter-verse separator after a chapter number at P.pos, as `allow`
// (CvSep bits, and kByConvention: "," and "." as conv has them) lets it:
// moves P.pos to the verse number and returns how it was written, or
// CV_NONE (P.pos after a chapter mark that has no verse after it, else
// unchanged). A ":" is taken even with no number after it, for the message.
CvSep chapter_verse(Parser &P, unsigned allow, Convention *conv) {
  size_t at = P.skip_blanks(P.pos), len;
  int32_t c = P.cp_at(at, &len);
  Punct p = punct_of(c);
  if ((allow & kByConvention) && (p == P_COMMA || p == P_DOT)) {
    unsigned f = conv->flags();
    if (f & READER_CV_COMMA) allow |= 1u << CV_COMMA;
    if (f & READER_CV_DOT) allow |= 1u << CV_DOT;
  }
  if (p == P_COLON && (allow & (1u << CV_COLON))) {
    P.pos = P.skip_blanks(at + len);
    P.pos += P.verse_word(P.pos);
    return CV_COLON;
  }
  if (is_chapter_mark(c) && (allow & (1u << CV_MARK))) {
    size_t after = P.skip_blanks(at + len);
    size_t w = P.verse_word(after);
    P.pos = at + len;
    if (!w && !P.number_at(after)) return CV_NONE;
    P.pos = after + w;
    return CV_MARK;
  }
  if ((p == P_COMMA && (allow & (1u << CV_COMMA))) || (p == P_DOT && (allow & (1u << CV_DOT)))) {
    size_t after = P.skip_blanks(at + len);
    size_t w = P.verse_word(after);
    if (!w && !P.number_at(after)) return CV_NONE;
    P.pos = after + w;
    return p == P_COMMA ? CV_COMMA : CV_DOT;
  }
  // ", v. 16" and "3 v. 16" in any convention
  if (p == P_COMMA && (allow & (1u << CV_WORD))) {
    size_t w = P.verse_word(P.skip_blanks(at + len));
    if (w) {
      P.pos = P.skip_blanks(at + len) + w;
      return CV_WORD;
    }
  }
  if (allow & (1u << CV_WORD)) {
    size_t w = P.verse_word(at);
    if (w) {
      P.pos = at + w;
      return CV_WORD;
    }
  }
  return CV_NONE;
}

// The separators that may stand between a chapter and its verse.
constexpr unsigned kChapterVerse = 1u << CV_COLON | 1u << CV_MARK | 1u << CV_WORD | kByConvention;

// Skips a verse or chapter mark (and the blanks before it) after a number.
void skip_mark(Parser &P, bool (*is_mark)(int32_t)) {
  size_t at = P.skip_blanks(P.pos), len;
  if (at < P.n && (unsigned char)P.s[at] >= 0x80 && is_mark(P.cp_at(at, &len))) P.pos = at + len;
}

}  // namespace

bool reader_ranges_push(ParsedPassage *p, const ReaderRange *r) {
  if (p->count == p->capacity) {
    size_t cap = p->capacity ? p->capacity * 2 : 16;
    ReaderRange *items = (ReaderRange *)reader_realloc(p->items, cap * sizeof(ReaderRange));
    if (!items) return false;
    p->items = items;
    size_t *ends = (size_t *)reader_realloc(p->row_ends, cap * sizeof(size_t));
    if (!ends) return false;
    p->row_ends = ends;
    p->capacity = cap;
  }
  p->row_ends[p->count] = 0;
  p->items[p->count++] = *r;
  return true;
}

void reader_passage_free(ParsedPassage *p) {
  reader_free(p->items);
  reader_free(p->row_ends);
  p->items = nullptr;
  p->row_ends = nullptr;
  p->count = p->capacity = 0;
}

int reader_parse_passage(const char *text, const ReaderLangs *prefs, ParsedPassage *out,
                         const char *fn) {
  out->count = 0;
  out->unknown_pos = out->unknown_len = 0;
  if (!text) return reader_fail(ORVO_READER_E_BAD_ARGUMENT, fn, "NULL passage");
  size_t n = strnlen(text, READER_PASSAGE_MAX + 1);
  if (n > READER_PASSAGE_MAX)
    return reader_fail(ORVO_READER_E_LIMIT, fn, "passage too long (over 65,536 bytes)");
  Parser P{text, n, 0, fn};
  P.blanks();
  if (P.at_end()) return reader_fail(ORVO_READER_E_BAD_ARGUMENT, fn, "empty passage");

  int book = 0;
  Convention conv{};         // the citation convention of the book
  int verse_chapter = 0;     // after ",": the chapter whose verses continue, or 0
  CvSep verse_cv = CV_NONE;  // how the span before wrote its chapter and verse
  char sep = 0;
  for (;;) {
    if (verse_chapter) P.pos += P.verse_word(P.pos);  // "3:16, v. 18"
    size_t item_pos = P.pos;
    BookHit hit;
    bool named = false;
    int matched = reader_match_book(text + P.pos, P.name_room(P.pos) - P.pos, prefs, &hit);
    if (matched == 2) return P.fail_ambiguous(item_pos, hit);
    if (matched == 1) {
      book = hit.book;
      conv.set(hit, prefs);
      P.pos += hit.length;
      named = true;
      verse_chapter = 0;
      P.blanks();
    } else if (!P.number_at(P.pos) || book == 0) {
      if (book == 0 && P.number_at(P.pos)) {
        // numbers, then a name that is not one: "1 Jhx 2"
        long v;
        bool big;
        size_t k = P.scan_number(P.pos, &v, &big);
        k = P.skip_blanks(k);
        size_t len;
        Punct p = P.punct_at(k, &len);
        if (k >= n || p == P_COLON || p == P_COMMA || p == P_SEMI || p == P_DASH)
          return P.fail_here("expected a book name", item_pos);
      }
      if (P.at_sep() || P.dash()) return P.fail_here("expected a book name or a number", item_pos);
      size_t end = P.name_end(item_pos);
      out->unknown_pos = item_pos;
      out->unknown_len = end - item_pos;
      return P.fail_quoting(ORVO_READER_E_UNKNOWN_BOOK, "unknown book", item_pos, end);
    }

    ReaderRange r;
    memset(&r, 0, sizeof r);
    r.book = book;
    r.sep = sep;
    if (named && (P.at_end() || P.at_sep())) {
      r.kind = READER_WHOLE_BOOK;
      r.pos = item_pos;
      r.len = P.pos - item_pos;
    } else {
      size_t span_pos = P.pos;
      int a = 0, b = 0;
      int got = P.number(&a, "chapter");
      if (got < 0) return -1;
      if (got == 0) {
        if (named) return P.fail_here("expected a chapter number", P.pos);
        return P.fail_here("expected a book name or a number", P.pos);
      }
      bool verse_form = false;
      // In a verse list a new chapter is written with ":" (or as the span
      // before wrote it, where that is not the list's separator).
      unsigned allow = kChapterVerse;
      if (verse_chapter) {
        allow = 1u << CV_COLON;
        if (verse_cv == CV_MARK || (verse_cv == CV_DOT && sep == ',')) allow |= 1u << verse_cv;
      }
      CvSep cv = chapter_verse(P, allow, &conv);
      if (cv != CV_NONE) {
        got = P.number(&b, "verse");
        if (got < 0) return -1;
        if (got == 0) return P.fail_here("expected a verse number", P.pos);
        r.c1 = a;
        r.v1 = b;
        verse_form = true;
      } else if (verse_chapter) {
        r.c1 = verse_chapter;
        r.v1 = a;
        verse_form = true;
        cv = verse_cv;
      } else {
        r.c1 = a;
      }
      if (verse_form) skip_mark(P, is_verse_mark);
      size_t after = P.skip_blanks(P.pos), follow_end = 0;
      int follow = verse_form ? P.follow_word(after, &conv, &follow_end) : 0;
      size_t d = 0;
      if (follow) {
        P.pos = follow_end;
        r.c2 = r.c1;
        r.v2 = follow == 1 ? r.v1 + 1 : READER_TO_END;
      } else {
        P.blanks();
        d = P.dash();
      }
      if (d) {
        size_t dash_pos = P.pos;
        P.pos += d;
        P.blanks();
        int c = 0, e = 0;
        got = P.number(&c, verse_form ? "verse" : "chapter");
        if (got < 0) return -1;
        if (got == 0) {
          if (P.at_end() || P.at_sep()) {
            char q[READER_QUOTE_SIZE];
            return reader_fail(ORVO_READER_E_MALFORMED, fn,
                               "open range %s at position %zu: give its last %s",
                               reader_quote(text + span_pos, P.pos - span_pos, q), span_pos + 1,
                               verse_form ? "verse" : "chapter");
          }
          return P.fail_here("expected a number after the dash", dash_pos);
        }
        // The end's chapter and verse are written as the start's were.
        allow = 1u << CV_COLON;
        if (cv == CV_NONE || cv == CV_MARK) allow |= 1u << CV_MARK;
        if (cv == CV_COMMA) allow |= 1u << CV_COMMA;
        if (cv == CV_DOT) allow |= 1u << CV_DOT;
        if (cv == CV_NONE) allow |= kByConvention;
        if (chapter_verse(P, allow, &conv) != CV_NONE) {
          got = P.number(&e, "verse");
          if (got < 0) return -1;
          if (got == 0) return P.fail_here("expected a verse number", P.pos);
          if (!verse_form) r.v1 = 1;  // "1-2:3" runs from 1:1
          r.c2 = c;
          r.v2 = e;
          verse_form = true;
        } else if (verse_form) {
          r.c2 = r.c1;
          r.v2 = c;
        } else {
          r.c2 = c;
        }
        skip_mark(P, verse_form ? is_verse_mark : is_chapter_mark);
      } else if (!follow) {
        r.c2 = r.c1;
        r.v2 = r.v1;
      }
      r.kind = verse_form ? READER_VERSES : READER_CHAPTERS;
      r.bare = !verse_form;
      size_t end = P.pos;
      while (end > span_pos && (text[end - 1] == ' ' || text[end - 1] == '\t')) end--;
      r.pos = span_pos;
      r.len = end - span_pos;
      if (r.c2 < r.c1 || (verse_form && r.c2 == r.c1 && r.v2 < r.v1))
        return P.fail_quoting(ORVO_READER_E_MALFORMED, "reversed range", span_pos, end);
      verse_chapter = verse_form ? r.c2 : 0;
      verse_cv = cv;
    }
    if (!reader_ranges_push(out, &r)) return reader_oom(fn);

    P.blanks();
    if (P.at_end()) return 0;
    size_t len;
    Punct p = P.punct_at(P.pos, &len);
    // "3,16.18": a full stop lists verses where a convention writes one so.
    if (p == P_DOT && verse_chapter && P.number_at(P.skip_blanks(P.pos + len)) &&
        (conv.flags() & (READER_CV_COMMA | READER_CV_DOT))) {
      sep = ',';
      P.pos = P.skip_blanks(P.pos + len);
      continue;
    }
    if (p == P_COMMA || p == P_SEMI) {
      sep = p == P_COMMA ? ',' : ';';
      if (sep == ';') verse_chapter = 0;
      P.pos += len;
      P.blanks();
      if (P.at_end()) {
        char reason[48];
        snprintf(reason, sizeof reason, "nothing after \"%c\"", sep);
        return P.fail_here(reason, P.pos - len);
      }
      continue;
    }
    // "3.16" where chapter and verse are not written so: say how they are.
    const ReaderRange &last = out->items[out->count - 1];
    long v;
    bool big;
    size_t verse_end = P.scan_number(P.pos + len, &v, &big);
    if (p == P_DOT && last.kind == READER_CHAPTERS && last.c1 == last.c2 &&
        verse_end > P.pos + len) {
      char q[READER_QUOTE_SIZE];
      return reader_fail(
          ORVO_READER_E_MALFORMED, fn,
          "chapter and verse are written with \":\"%s here, not \".\": %s at position %zu",
          (conv.flags() & READER_CV_COMMA) ? " or \",\"" : "",
          reader_quote(text + last.pos, verse_end - last.pos, q), last.pos + 1);
    }
    return P.fail_here("unexpected text", P.pos);
  }
}

// ---- text ---------------------------------------------------------------

void reader_text_add(ReaderText *t, const char *s, size_t n) {
  // Once an allocation has failed, later pieces are dropped too, so the text can end early but
  // never has a gap in the middle.
  if (t->failed) return;
  // The extra byte is for the terminator. With len 60, n 10 and cap 64, 71 bytes are needed and
  // the capacity becomes 128.
  if (t->len + n + 1 > t->cap) {
    size_t cap = t->cap ? t->cap : 64;
    while (cap < t->len + n + 1) cap *= 2;
    char *p = (char *)reader_realloc(t->p, cap);
    if (!p) {
      t->failed = 1;
      return;
    }
    t->p = p;
    t->cap = cap;
  }
  memcpy(t->p + t->len, s, n);
  t->len += n;
  t->p[t->len] = '\0';
}

void reader_text_addf(ReaderText *t, const char *fmt, ...) {
  char buf[128];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // vsnprintf returns the full length even when it had to cut, so the count is limited to the 127
  // bytes that buf really holds.
  if (n > 0) reader_text_add(t, buf, (size_t)n < sizeof buf ? (size_t)n : sizeof buf - 1);
}

void reader_text_free(ReaderText *t) {
  reader_free(t->p);
  *t = ReaderText{nullptr, 0, 0, 0};
}

namespace {

void add_uint(ReaderText *t, int n) {
  char buf[12];
  reader_text_add(t, buf, orvo_put_uint(buf, (uint32_t)n));
}

void add_ref(ReaderText *t, int chapter, int verse) {
  add_uint(t, chapter);
  reader_text_add(t, ":", 1);
  add_uint(t, verse);
}

}  // namespace

void reader_canonical(const ReaderRange *ranges, size_t count, ReaderText *out) {
  static const char DASH[] = "\xE2\x80\x93";
  for (size_t i = 0; i < count; i++) {
    const ReaderRange &r = ranges[i];
    const ReaderRange *prev = i ? &ranges[i - 1] : nullptr;
    if (prev) reader_text_add(out, r.sep == ',' ? ", " : "; ", 2);
    bool same_book = prev && prev->book == r.book && prev->kind != READER_WHOLE_BOOK;
    // After "," a bare number would continue the verses of the chapter before.
    bool verse_context = same_book && r.sep == ',' && prev->kind == READER_VERSES;
    bool name = !same_book || r.kind == READER_WHOLE_BOOK ||
                (verse_context && r.kind == READER_CHAPTERS);
    if (name) {
      const char *b = reader_book_name(r.book);
      reader_text_add(out, b, strlen(b));
      if (r.kind == READER_WHOLE_BOOK) continue;
      reader_text_add(out, " ", 1);
    }
    if (r.kind == READER_CHAPTERS) {
      add_uint(out, r.c1);
      if (r.c2 != r.c1) {
        reader_text_add(out, DASH, 3);
        add_uint(out, r.c2);
      }
      continue;
    }
    bool short_form = verse_context && !name && prev->c2 == r.c1;
    if (short_form)
      add_uint(out, r.v1);
    else
      add_ref(out, r.c1, r.v1);
    if (r.v2 == READER_TO_END && r.c2 == r.c1) {
      reader_text_add(out, "ff.", 3);
    } else if (r.c2 != r.c1) {
      reader_text_add(out, DASH, 3);
      add_ref(out, r.c2, r.v2);
    } else if (r.v2 != r.v1) {
      reader_text_add(out, DASH, 3);
      add_uint(out, r.v2);
    }
  }
}
