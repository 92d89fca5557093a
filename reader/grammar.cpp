// Parsing passages and writing their canonical form.
#include "grammar.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "reader_context.h"

namespace {

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct Parser {
  const char *s;
  size_t n, pos;
  const char *fn;

  void blanks() {
    while (pos < n && is_blank(s[pos])) pos++;
  }
  bool at_end() const { return pos >= n; }
  bool at_sep() const { return pos < n && (s[pos] == ',' || s[pos] == ';'); }
  // A dash at pos: its length in bytes, or 0.
  size_t dash() const {
    if (pos < n && s[pos] == '-') return 1;
    if (pos + 2 < n + 0 && (unsigned char)s[pos] == 0xE2 && (unsigned char)s[pos + 1] == 0x80 &&
        ((unsigned char)s[pos + 2] == 0x93 || (unsigned char)s[pos + 2] == 0x94))
      return 3;
    return 0;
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
    return reader_fail(code, fn, "%s %s at position %zu", reason, reader_quote(s + at, end - at, q), at + 1);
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
    return reader_fail(ORVO_READER_E_AMBIGUOUS_BOOK, fn, "ambiguous book %s at position %zu: %s", reader_quote(s + at, hit.length, q),
                       at + 1, books);
  }

  // A decimal number at pos: 1 with *out, 0 when there is none, -1 refused.
  int number(int *out, const char *what) {
    if (pos >= n || !is_digit(s[pos])) return 0;
    size_t start = pos;
    long v = 0;
    while (pos < n && is_digit(s[pos])) {
      if (pos - start >= 9) return fail_here("number too large", start);
      v = v * 10 + (s[pos] - '0');
      pos++;
    }
    if (v == 0) {
      char reason[32];
      snprintf(reason, sizeof reason, "no %s 0", what);
      return fail_here(reason, start);
    }
    *out = (int)v;
    return 1;
  }

  // The name part of an unknown book at pos, for the message: up to the
  // next separator or colon, without the chapter numbers after it.
  size_t name_end(size_t at) const {
    size_t e = at;
    while (e < n && s[e] != ',' && s[e] != ';' && s[e] != ':') e++;
    size_t t = e;
    while (t > at && (is_blank(s[t - 1]) || is_digit(s[t - 1]) || s[t - 1] == '-')) t--;
    return t > at ? t : e;
  }
};

bool push(ParsedPassage *p, const ReaderRange &r) {
  if (p->count == p->capacity) {
    size_t cap = p->capacity ? p->capacity * 2 : 16;
    ReaderRange *items = (ReaderRange *)reader_realloc(p->items, cap * sizeof(ReaderRange));
    if (!items) return false;
    p->items = items;
    p->capacity = cap;
  }
  p->items[p->count++] = r;
  return true;
}

}  // namespace

void reader_passage_free(ParsedPassage *p) {
  reader_free(p->items);
  p->items = nullptr;
  p->count = p->capacity = 0;
}

int reader_parse_passage(const char *text, const ReaderLangs *prefs, ParsedPassage *out,
                         const char *fn) {
  out->count = 0;
  if (!text) return reader_fail(ORVO_READER_E_BAD_ARGUMENT, fn, "NULL passage");
  size_t n = strnlen(text, READER_PASSAGE_MAX + 1);
  if (n > READER_PASSAGE_MAX) return reader_fail(ORVO_READER_E_LIMIT, fn, "passage too long (over 65,536 bytes)");
  Parser P{text, n, 0, fn};
  P.blanks();
  if (P.at_end()) return reader_fail(ORVO_READER_E_BAD_ARGUMENT, fn, "empty passage");

  int book = 0;
  int verse_chapter = 0;  // after ",": the chapter whose verses continue, or 0
  char sep = 0;
  for (;;) {
    size_t item_pos = P.pos;
    BookHit hit;
    bool named = false;
    int matched = reader_match_book(text + P.pos, n - P.pos, prefs, &hit);
    if (matched == 2) return P.fail_ambiguous(item_pos, hit);
    if (matched == 1) {
      book = hit.book;
      P.pos += hit.length;
      named = true;
      verse_chapter = 0;
      P.blanks();
    } else if (!is_digit(text[P.pos]) || book == 0) {
      if (book == 0 && is_digit(text[P.pos])) {
        // digits, then a name that is not one: "1 Jhx 2"
        size_t k = P.pos;
        while (k < n && (is_digit(text[k]) || is_blank(text[k]))) k++;
        if (k >= n || text[k] == ':' || text[k] == ',' || text[k] == ';' || text[k] == '-')
          return P.fail_here("expected a book name", item_pos);
      }
      if (P.at_sep() || P.dash()) return P.fail_here("expected a book name or a number", item_pos);
      return P.fail_quoting(ORVO_READER_E_UNKNOWN_BOOK, "unknown book", item_pos, P.name_end(item_pos));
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
      P.blanks();
      if (!P.at_end() && text[P.pos] == ':') {
        P.pos++;
        P.blanks();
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
      } else {
        r.c1 = a;
      }
      P.blanks();
      size_t d = P.dash();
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
            return reader_fail(ORVO_READER_E_MALFORMED, fn, "open range %s at position %zu: give its last %s",
                               reader_quote(text + span_pos, P.pos - span_pos, q), span_pos + 1,
                               verse_form ? "verse" : "chapter");
          }
          return P.fail_here("expected a number after the dash", dash_pos);
        }
        P.blanks();
        if (!P.at_end() && text[P.pos] == ':') {
          P.pos++;
          P.blanks();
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
      } else {
        r.c2 = r.c1;
        r.v2 = r.v1;
      }
      r.kind = verse_form ? READER_VERSES : READER_CHAPTERS;
      r.bare = !verse_form;
      size_t end = P.pos;
      while (end > span_pos && is_blank(text[end - 1])) end--;
      r.pos = span_pos;
      r.len = end - span_pos;
      if (r.c2 < r.c1 || (verse_form && r.c2 == r.c1 && r.v2 < r.v1))
        return P.fail_quoting(ORVO_READER_E_MALFORMED, "reversed range", span_pos, end);
      verse_chapter = verse_form ? r.c2 : 0;
    }
    if (!push(out, r)) return reader_oom(fn);

    P.blanks();
    if (P.at_end()) return 0;
    if (text[P.pos] == ',' || text[P.pos] == ';') {
      sep = text[P.pos];
      if (sep == ';') verse_chapter = 0;
      P.pos++;
      P.blanks();
      if (P.at_end()) {
        char reason[48];
        snprintf(reason, sizeof reason, "nothing after \"%c\"", sep);
        return P.fail_here(reason, P.pos - 1);
      }
      continue;
    }
    return P.fail_here("unexpected text", P.pos);
  }
}

// ---- text ---------------------------------------------------------------

void reader_text_add(ReaderText *t, const char *s, size_t n) {
  if (t->failed) return;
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
  if (n > 0) reader_text_add(t, buf, (size_t)n < sizeof buf ? (size_t)n : sizeof buf - 1);
}

void reader_text_free(ReaderText *t) {
  reader_free(t->p);
  *t = ReaderText{nullptr, 0, 0, 0};
}

namespace {

void add_uint(ReaderText *t, int n) {
  char buf[12];
  reader_text_add(t, buf, reader_put_uint(buf, (unsigned)n));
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
    if (short_form) add_uint(out, r.v1);
    else add_ref(out, r.c1, r.v1);
    if (r.c2 != r.c1) {
      reader_text_add(out, DASH, 3);
      add_ref(out, r.c2, r.v2);
    } else if (r.v2 != r.v1) {
      reader_text_add(out, DASH, 3);
      add_uint(out, r.v2);
    }
  }
}
