// Parsing the book filter of a search with the reader's book matcher.
#include "search_books.h"

#include <string.h>

#include "reader_context.h"
#include "orvo_ascii.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Narrows the view in place and copies nothing. n is tested before a byte is read, so an all-blank
// item ends with n at 0 and a null s of length 0 is never read.
void trim(const char *&s, size_t &n) {
  while (n && is_blank(*s)) s++, n--;
  while (n && is_blank(s[n - 1])) n--;
}

// The book that s[0..n) names in full, or 0.
int whole_book(const char *s, size_t n, const ReaderLangs *prefs) {
  BookHit hit;
  // The match may cover only the front of s, so the name counts only if nothing but blanks follows
  // hit.length. Were "Matthew" matched in "Matthew-John", the dash would stop the skip and the
  // result be 0.
  if (reader_match_book(s, n, prefs, &hit) != 1) return 0;
  size_t rest = hit.length;
  while (rest < n && is_blank(s[rest])) rest++;
  return rest == n ? hit.book : 0;
}

// Where a range's dash is in s[0..n): a hyphen or an en dash not at the
// start (book names hold neither). Sets *dash_len; n when there is none.
size_t find_dash(const char *s, size_t n, size_t *dash_len) {
  // Starting at 1 leaves a leading dash in the item, so the left side of a range has at least one
  // byte.
  for (size_t i = 1; i < n; i++) {
    if (s[i] == '-') {
      *dash_len = 1;
      return i;
    }
    if (i + 3 <= n && memcmp(s + i, "\xE2\x80\x93", 3) == 0) {
      *dash_len = 3;
      return i;
    }
  }
  return n;
}

int bad_item(ReaderCode code, const char *fn, const char *what, const char *s, size_t n) {
  char q[READER_QUOTE_SIZE];
  return reader_fail(code, fn, "%s %s", what, reader_quote(s, n, q));
}

}  // namespace

int search_parse_books(const char *fn, const char *filter, const ReaderLangs *prefs,
                       bool allowed[READER_BOOK_COUNT + 1]) {
  const size_t total = filter ? strlen(filter) : 0;
  const char *all = filter;
  size_t all_n = total;
  trim(all, all_n);
  // Every entry is written before an item is read, so items only add books. Index 0 stays false,
  // as books count from 1.
  for (int b = 0; b <= READER_BOOK_COUNT; b++) allowed[b] = all_n == 0 && b > 0;
  if (all_n == 0) return 0;
  size_t i = 0;
  for (;;) {
    size_t start = i;
    while (i < total && filter[i] != ',') i++;
    const char *s = filter + start;
    size_t n = i - start;
    trim(s, n);
    if (n == 0) {
      char q[READER_QUOTE_SIZE];
      // The position is where the item starts, before trimming. In "John," the comma is stepped
      // over, the next item starts at offset 5 with no bytes, and position 6 is reported.
      return reader_fail(ORVO_READER_E_MALFORMED, fn, "empty book at position %zu of %s", start + 1,
                         reader_quote(filter, total, q));
    }
    int lo = 0, hi = 0;
    if (orvo_ascii_equal_n(s, n, "ot", 2)) {
      lo = 1, hi = 39;
    } else if (orvo_ascii_equal_n(s, n, "nt", 2)) {
      lo = 40, hi = 66;
    } else if (orvo_ascii_equal_n(s, n, "apocrypha", 9)) {
      lo = 67, hi = 86;
    } else if ((lo = hi = whole_book(s, n, prefs)) == 0) {
      size_t dash_len = 0;
      // Reached only when the whole item names no book. "Matthew-John" splits at 7, leaving 7
      // bytes on the left and 12 - 7 - 1 = 4 on the right.
      const size_t d = find_dash(s, n, &dash_len);
      if (d == n) return bad_item(ORVO_READER_E_UNKNOWN_BOOK, fn, "unknown book", s, n);
      const char *a = s, *b = s + d + dash_len;
      size_t an = d, bn = n - d - dash_len;
      trim(a, an);
      trim(b, bn);
      lo = whole_book(a, an, prefs);
      hi = whole_book(b, bn, prefs);
      // Zero means no book, so both ends are tested before they are compared; if both fail, the
      // left one is named.
      if (!lo) return bad_item(ORVO_READER_E_UNKNOWN_BOOK, fn, "unknown book", a, an);
      if (!hi) return bad_item(ORVO_READER_E_UNKNOWN_BOOK, fn, "unknown book", b, bn);
      if (hi < lo) return bad_item(ORVO_READER_E_MALFORMED, fn, "backward book range", s, n);
    }
    // Items may overlap or repeat. Books set here stay set if a later item fails, so allowed means
    // something only after a return of 0.
    for (int b = lo; b <= hi; b++) allowed[b] = true;
    if (i == total) return 0;
    i++;  // the comma
  }
}
