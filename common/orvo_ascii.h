/*
 * ASCII case folding, for every layer (the core, the reader, the tools): the
 * letters A to Z become a to z and every other byte stays as it is,
 * whatever the locale; and the ASCII digits, the only ones the core reads.
 * The only folding the core does; the reader's Unicode folding builds on it
 * for ASCII bytes.
 */
#ifndef ORVO_ASCII_H
#define ORVO_ASCII_H

#include <stddef.h>

/* c with A to Z mapped to a to z. */
static inline unsigned char orvo_ascii_fold(unsigned char c) {
  return (unsigned)(c - 'A') < 26u ? (unsigned char)(c + ('a' - 'A')) : c;
}

/* 1 when the NUL-terminated strings a and b are equal once folded, else 0. */
static inline int orvo_ascii_equal(const char *a, const char *b) {
  const unsigned char *x = (const unsigned char *)a;
  const unsigned char *y = (const unsigned char *)b;
  for (;; x++, y++) {
    if (orvo_ascii_fold(*x) != orvo_ascii_fold(*y)) return 0;
    if (*x == 0) return 1;
  }
}

/* 1 when the first n bytes of s and of prefix are equal once folded; both
 * hold at least n bytes. */
static inline int orvo_ascii_prefix(const char *s, const char *prefix, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (orvo_ascii_fold((unsigned char)s[i]) != orvo_ascii_fold((unsigned char)prefix[i])) return 0;
  return 1;
}

/* 1 when the n bytes of a and of b are equal once folded. */
static inline int orvo_ascii_equal_n(const char *a, size_t an, const char *b, size_t bn) {
  return an == bn && orvo_ascii_prefix(a, b, an);
}

/* 1 when c is one of the ASCII letters a to z or A to Z, else 0. */
static inline int orvo_ascii_letter(int c) { return (unsigned)((c | 0x20) - 'a') < 26u; }

/* 1 when c is one of the ASCII digits 0 to 9, else 0. */
static inline int orvo_ascii_digit(char c) { return c >= '0' && c <= '9'; }

#endif /* ORVO_ASCII_H */
