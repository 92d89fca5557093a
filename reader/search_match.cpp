// Word matching over folded copies.
//
// The scanner compares text bytes with A to Z lowered. In a copy folded for
// case there are no such bytes, so its matches are exact; without case
// folding a scanner match is a candidate, kept only when the bytes equal the
// word as it is. A whole-word match must have no letter, digit or combining
// mark right before or after it inside its verse; a candidate that fails
// either test is dropped and the scan goes on one byte later.
//
// For several words the longest (the rarest, as a rule) drives: its scan
// runs over the whole range, and only the verses it finds are searched for
// the others.
#include "search_match.h"

#include <stdint.h>
#include <string.h>

#include "fold.h"
#include "unicode.h"
#include "scan.h"
#include "orvo_ascii.h"

namespace {

// The verse holding byte m: the first k in [lo, hi) with starts[k + 1] > m.
uint32_t verse_of(const uint32_t *starts, uint32_t lo, uint32_t hi, size_t m) {
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (starts[mid + 1] > m)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// The first place of w in text[from .. end), or ORVO_SCAN_NONE. Without case
// folding the bytes must be equal, so the C library's linear-time memmem
// finds them: the scanner, which folds A to Z, would offer every place that
// differs in case only, each to be refused and the scan started again.
size_t find(const SearchPlan *plan, const SearchWord &w, const char *text, size_t from,
            size_t end) {
  if (!plan->exact) return orvo_scan_find(plan->path, text, from, end, w.scan, w.n);
  const void *p = memmem(text + from, end - from, w.bytes, w.n);
  return p ? (size_t)(static_cast<const char *>(p) - text) : ORVO_SCAN_NONE;
}

bool valid_at(const SearchPlan *plan, const SearchWord &w, const char *text, size_t m, size_t vs,
              size_t ve) {
  if (plan->whole) {
    if (m > vs && uni_is_word_char(fold_cp_before(text, m))) return false;
    if (m + w.n < ve && uni_is_word_char(fold_cp_at(text, m + w.n, ve))) return false;
  }
  return true;
}

// Where the next candidate may start after a match at m was refused, within
// text[.. limit). With whole words, no valid match starts inside a word
// other than at its first character, so the search goes on past the run of
// word characters that m begins (every byte is passed over once, however
// many candidates a long word holds); else at m + 1.
size_t next_from(const SearchPlan *plan, const char *text, size_t m, size_t limit) {
  if (!plan->whole) return m + 1;
  size_t p = m;
  while (p < limit) {
    const unsigned char c = static_cast<unsigned char>(text[p]);
    if (c < 0x80) {  // ASCII: letters and digits are the word characters
      if (!orvo_ascii_letter(c) && !orvo_ascii_digit((char)c)) break;
      p++;
      continue;
    }
    int32_t cp;
    const size_t n = uni_decode(reinterpret_cast<const unsigned char *>(text) + p, limit - p, &cp);
    if (!uni_is_word_char(cp)) break;
    p += n;
  }
  return p > m ? p : m + 1;
}

}  // namespace

int search_plan(SearchPlan *plan, const char *folded, size_t len, bool all_words, bool exact,
                bool whole, unsigned char *scratch) {
  plan->count = 0;
  plan->driver = 0;
  plan->exact = exact;
  plan->whole = whole;
  plan->path = orvo_scan_best_path();
  const unsigned char *s = reinterpret_cast<const unsigned char *>(folded);
  size_t i = 0;
  while (i < len) {
    // Skip blanks, then take a word (or, for a phrase, everything left).
    int32_t cp;
    size_t n = uni_decode(s + i, len - i, &cp);
    if (uni_is_blank(cp)) {
      i += n;
      continue;
    }
    size_t start = i, end = i;
    while (i < len) {
      n = uni_decode(s + i, len - i, &cp);
      const bool blank = uni_is_blank(cp);
      if (blank && all_words) break;
      i += n;
      if (!blank) end = i;
    }
    if (plan->count == SEARCH_MAX_WORDS) return -1;
    SearchWord &w = plan->words[plan->count++];
    w.bytes = folded + start;
    w.n = end - start;
    w.scan = scratch + start;
    for (size_t k = start; k < end; k++) {
      const unsigned char c = s[k];
      scratch[k] = orvo_ascii_fold(c);
    }
  }
  for (int k = 1; k < plan->count; k++)
    if (plan->words[k].n > plan->words[plan->driver].n) plan->driver = k;
  return plan->count;
}

size_t search_find(const SearchPlan *plan, int wi, const char *text, size_t from, size_t end,
                   size_t vs, size_t ve) {
  const SearchWord &w = plan->words[wi];
  while (from < end) {
    const size_t m = find(plan, w, text, from, end);
    if (m == ORVO_SCAN_NONE) return SIZE_MAX;
    if (valid_at(plan, w, text, m, vs, ve)) return m;
    from = next_from(plan, text, m, end);
  }
  return SIZE_MAX;
}

long search_verses(const SearchPlan *plan, const char *text, const uint32_t *starts, uint32_t first,
                   uint32_t last, int (*hit)(void *ctx, uint32_t k, size_t match), void *ctx) {
  if (first >= last || plan->count == 0) return 0;
  const SearchWord &d = plan->words[plan->driver];
  size_t pos = starts[first];
  const size_t end = starts[last];
  uint32_t k = first;
  long calls = 0;
  while (pos < end) {
    const size_t m = find(plan, d, text, pos, end);
    if (m == ORVO_SCAN_NONE) break;
    k = verse_of(starts, k, last - 1, m);
    const size_t vs = starts[k], ve = starts[k + 1] - 1;  // the NUL is not the verse's
    if (m + d.n > ve) {
      pos = m + 1;
      continue;
    }
    if (!valid_at(plan, d, text, m, vs, ve)) {
      pos = next_from(plan, text, m, ve);
      continue;
    }
    bool all = true;
    for (int w = 0; all && w < plan->count; w++)
      if (w != plan->driver) all = search_find(plan, w, text, vs, ve, vs, ve) != SIZE_MAX;
    if (all) {
      const size_t first_match = plan->driver == 0 ? m : search_find(plan, 0, text, vs, ve, vs, ve);
      calls++;
      if (hit(ctx, k, first_match - vs)) break;
    }
    pos = starts[k + 1];
    if (++k >= last) break;
  }
  return calls;
}
