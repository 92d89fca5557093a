// Decoding and the classes of code points, from utf8proc's tables.
#include "unicode.h"

// Turns UTF-8 bytes into code points and sorts code points into classes for search and folding.
// uni_decode yields one code point per call, and the class tests look it up in utf8proc. Several
// of them compare the category with a range, which relies on utf8proc's enum keeping the L, M, N,
// P and S groups together and in that order. uni_word_class caches three of these tests in a table
// that is read-only once built.
size_t uni_decode(const unsigned char *s, size_t n, int32_t *cp) {
  const unsigned c = s[0];
  if (c < 0x80) {
    *cp = (int32_t)c;
    return 1;
  }
  size_t len;
  uint32_t v, lo = 0x80, hi = 0xBF;
  // Lead bytes C0 and C1 are left out because they could only start overlong forms of ASCII. E2 82
  // AC takes the next branch: v goes 0x2, 0x82, 0x20AC.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    v = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    v = c & 0x0F;
    // The narrowed bounds for the second byte reject overlong forms after E0 and F0, and values
    // above U+10FFFF after F4.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    v = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    *cp = 0xFFFD;
    return 1;
  }
  // The length is tested first, so s[1] is not read past n. A failure consumes one byte, so
  // decoding resumes at the very next one.
  if (n < len || s[1] < lo || s[1] > hi) {
    *cp = 0xFFFD;
    return 1;
  }
  v = (v << 6) | (s[1] & 0x3F);
  for (size_t i = 2; i < len; i++) {
    if ((s[i] & 0xC0) != 0x80) {
      *cp = 0xFFFD;
      return 1;
    }
    v = (v << 6) | (s[i] & 0x3F);
  }
  *cp = (int32_t)v;
  return len;
}

int uni_is_letter(int32_t cp) {
  const int c = utf8proc_category(cp);
  return c >= UTF8PROC_CATEGORY_LU && c <= UTF8PROC_CATEGORY_LO;
}

int uni_is_digit(int32_t cp) { return utf8proc_category(cp) == UTF8PROC_CATEGORY_ND; }

int uni_is_mark(int32_t cp) {
  const int c = utf8proc_category(cp);
  return c >= UTF8PROC_CATEGORY_MN && c <= UTF8PROC_CATEGORY_ME;
}

int uni_is_word_char(int32_t cp) {
  const int c = utf8proc_category(cp);
  return c >= UTF8PROC_CATEGORY_LU && c <= UTF8PROC_CATEGORY_NO;
}

int uni_is_own_word(int32_t cp) {
  if (cp < 0x80) return 0;
  const utf8proc_property_t *p = utf8proc_get_property(cp);
  if (p->category != UTF8PROC_CATEGORY_LO && p->category != UTF8PROC_CATEGORY_LM) return 0;
  if (utf8proc_charwidth(cp) != 2) return 0;
  switch (p->boundclass) {
    case UTF8PROC_BOUNDCLASS_L:
    case UTF8PROC_BOUNDCLASS_V:
    case UTF8PROC_BOUNDCLASS_T:
    case UTF8PROC_BOUNDCLASS_LV:
    case UTF8PROC_BOUNDCLASS_LVT: return 0;  // Hangul
    default: return 1;
  }
}

namespace {

unsigned word_class_of(int32_t cp) {
  return (uni_is_word_char(cp) ? UNI_WORD_CHAR : 0) | (uni_is_mark(cp) ? UNI_WORD_MARK : 0) |
         (uni_is_own_word(cp) ? UNI_WORD_OWN : 0);
}

// Holds a byte of UNI_WORD_* bits for each code point below 0x10000, 64 KB in all.
struct WordClasses {
  unsigned char c[0x10000];
  WordClasses() {
    for (int32_t cp = 0; cp < 0x10000; cp++) c[cp] = (unsigned char)word_class_of(cp);
  }
};

}  // namespace

unsigned uni_word_class(int32_t cp) {
  static const WordClasses table;  // filled on first use, by one thread
  return cp >= 0 && cp < 0x10000 ? table.c[cp] : word_class_of(cp);
}

int uni_is_blank(int32_t cp) {
  if (cp >= 9 && cp <= 13) return 1;
  const int c = utf8proc_category(cp);
  return c == UTF8PROC_CATEGORY_ZS || c == UTF8PROC_CATEGORY_ZL || c == UTF8PROC_CATEGORY_ZP;
}

int uni_plain_letters(int32_t cp, int32_t out[2]) {
  static const struct {
    int32_t cp;
    char plain[3];
  } LETTERS[] = {
      {0x00C6, "AE"}, {0x00D8, "O"}, {0x00E6, "ae"}, {0x00F8, "o"}, {0x0110, "D"},  {0x0111, "d"},
      {0x0126, "H"},  {0x0127, "h"}, {0x0141, "L"},  {0x0142, "l"}, {0x0152, "OE"}, {0x0153, "oe"},
  };
  // Rejects code points outside the table's lowest and highest entries before the scan; a letter
  // added beyond them needs these bounds widened.
  if (cp < 0xC6 || cp > 0x153) return 0;
  for (const auto &l : LETTERS)
    if (l.cp == cp) {
      out[0] = l.plain[0];
      out[1] = l.plain[1];
      return l.plain[1] ? 2 : 1;
    }
  return 0;
}

utf8proc_option_t uni_options(unsigned what) {
  // One of compose or decompose is always set, which utf8proc requires before it accepts
  // UTF8PROC_STRIPMARK.
  int o = (what & UNI_COMPOSE) ? UTF8PROC_STABLE | UTF8PROC_COMPOSE : UTF8PROC_DECOMPOSE;
  if (what & UNI_CASE) o |= UTF8PROC_CASEFOLD;
  if (what & UNI_MARKS) o |= UTF8PROC_STRIPMARK;
  if (what & UNI_IGNORE) o |= UTF8PROC_IGNORE;
  return (utf8proc_option_t)o;
}

int uni_is_ignorable(int32_t cp) { return utf8proc_get_property(cp)->ignorable; }

int uni_is_blank_or_ignorable(int32_t cp) {
  if (cp >= 9 && cp <= 13) return 1;
  const utf8proc_property_t *p = utf8proc_get_property(cp);
  return p->ignorable || p->category == UTF8PROC_CATEGORY_ZS ||
         p->category == UTF8PROC_CATEGORY_ZL || p->category == UTF8PROC_CATEGORY_ZP;
}

int uni_is_punct_or_symbol(int32_t cp) {
  const int c = utf8proc_category(cp);
  return c >= UTF8PROC_CATEGORY_PC && c <= UTF8PROC_CATEGORY_SO;
}

int uni_is_dash(int32_t cp) { return utf8proc_category(cp) == UTF8PROC_CATEGORY_PD; }

int uni_digit_value(int32_t cp) {
  if (cp >= '0' && cp <= '9') return cp - '0';
  if (cp < 0x80 || !uni_is_digit(cp)) return -1;
  // Walks back to the start of the run: U+0663 reaches U+0660 and gives 3. Adjoining sets form one
  // run, so U+1D7D9 is 11 past U+1D7CE and gives 1.
  int32_t start = cp;
  while (start > 0 && uni_is_digit(start - 1)) start--;
  return (int)((cp - start) % 10);
}

int32_t uni_compat_single(int32_t cp) {
  if (cp < 0x80) return cp;
  utf8proc_int32_t out[4];
  int boundclass = 0;
  utf8proc_ssize_t n = utf8proc_decompose_char(
      cp, out, 4, (utf8proc_option_t)(UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT), &boundclass);
  // n is the full length needed, even above 4, so a ligature such as U+FB01 (two letters) returns
  // unchanged.
  return n == 1 ? out[0] : cp;
}
