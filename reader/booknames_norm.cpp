// Folding of book names for matching (see booknames_norm.h).
#include "booknames_norm.h"

#include <string.h>

#include <utf8proc.h>

#include "orvo_ascii.h"
#include "unicode.h"

namespace {

constexpr size_t kMaxCodepoints = 512;

bool is_space(int32_t cp) { return uni_is_blank(cp); }

bool is_letter(int32_t cp) { return cp < 0x80 ? orvo_ascii_letter(cp) : uni_is_letter(cp); }

bool is_digit(int32_t cp) { return cp < 0x80 ? orvo_ascii_digit((char)cp) : uni_is_digit(cp); }

// Signs written after a letter used as a numeral: apostrophes, primes, the
// Greek numeral sign and tonos, the Hebrew geresh.
bool is_numeral_sign(int32_t cp) {
  return cp == 0x27 || cp == 0x2019 || cp == 0x2032 || cp == 0x02B9 || cp == 0x0374 ||
         cp == 0x0384 || cp == 0x05F3;
}

bool word_starts_at(const int32_t *cp, size_t i) {
  return i == 0 || !(bn_is_word_char(cp[i - 1]) || is_digit(cp[i - 1]));
}

// Does a numeral end at index k: a run of digits starting a word, or one
// letter starting a word followed by a numeral sign?
bool numeral_ends_at(const int32_t *cp, size_t k) {
  if (is_digit(cp[k])) {
    size_t a = k;
    while (a > 0 && is_digit(cp[a - 1])) a--;
    return word_starts_at(cp, a);
  }
  return is_numeral_sign(cp[k]) && k >= 1 && is_letter(cp[k - 1]) && word_starts_at(cp, k - 1);
}

}  // namespace

bool bn_is_word_char(int32_t cp) {
  if (cp < 0x80) return orvo_ascii_letter(cp);
  return uni_is_letter(cp) || uni_is_mark(cp);
}

size_t bn_fold(const char *s, size_t n, bool strip_marks, char *out, size_t cap, BnUnit *units,
               size_t max_units, size_t *nunits, bool stop_at_separators) {
  int32_t cp[kMaxCodepoints];
  uint32_t end[kMaxCodepoints];
  size_t count = 0, pos = 0;
  size_t limit = units && max_units < kMaxCodepoints ? max_units : kMaxCodepoints;
  while (pos < n && count < limit) {
    utf8proc_int32_t c = (unsigned char)s[pos];
    utf8proc_ssize_t len = 1;
    if (c >= 0x80)
      len = utf8proc_iterate((const utf8proc_uint8_t *)s + pos, (utf8proc_ssize_t)(n - pos), &c);
    if (len <= 0 || c == 0) break;
    // No name holds these: a reference's chapter and verse, or its list, follow.
    if (stop_at_separators && (c == ':' || c == ';')) break;
    pos += (size_t)len;
    cp[count] = c;
    end[count] = (uint32_t)pos;
    count++;
  }

  // Separators to drop after a numeral: an optional '.', then blanks, when a
  // letter follows.
  bool drop[kMaxCodepoints];
  memset(drop, 0, count);
  for (size_t k = 0; k + 1 < count; k++) {
    if (!numeral_ends_at(cp, k)) continue;
    size_t j = k + 1;
    if (cp[j] == '.') j++;
    while (j < count && is_space(cp[j])) j++;
    if (j > k + 1 && j < count && is_letter(cp[j]))
      for (size_t i = k + 1; i < j; i++) drop[i] = true;
  }

  const utf8proc_option_t opts = uni_options(UNI_CASE | UNI_IGNORE |
                                             (strip_marks ? UNI_MARKS : 0u));
  if (cap == 0) {
    if (nunits) *nunits = 0;
    return 0;
  }
  size_t o = 0, done = 0;
  for (; done < count; done++) {
    int32_t c = cp[done];
    if (drop[done]) {
      // folds to nothing
    } else if (is_space(c)) {
      if (o > 0 && out[o - 1] != ' ') {
        if (o + 1 >= cap) break;
        out[o++] = ' ';
      }
    } else if (c < 0x80) {
      if (o + 1 >= cap) break;
      out[o++] = (char)orvo_ascii_fold((unsigned char)c);
    } else {
      utf8proc_int32_t dec[32];
      int bc = 0;
      utf8proc_ssize_t m = utf8proc_decompose_char(c, dec, 32, opts, &bc);
      if (m < 0 || m > 32) break;
      uint8_t bytes[32 * 4];
      size_t b = 0;
      for (utf8proc_ssize_t i = 0; i < m; i++) b += (size_t)utf8proc_encode_char(dec[i], bytes + b);
      if (o + b >= cap) break;
      for (size_t i = 0; i < b; i++) out[o++] = (char)bytes[i];
    }
    if (units) {
      units[done].src_end = end[done];
      units[done].out_end = (uint32_t)o;
      units[done].cp = c;
    }
  }
  out[o] = '\0';
  if (nunits) *nunits = done;
  return o;
}
