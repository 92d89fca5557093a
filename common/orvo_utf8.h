/*
 * UTF-8 checking and cleaning, for the reader and the tools (not the core,
 * which passes verse bytes on as they are): a byte that does not begin a
 * valid character is replaced by U+FFFD. Characters are read by utf8proc.
 */
#ifndef ORVO_UTF8_H
#define ORVO_UTF8_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <utf8proc.h>

/* The length of the ASCII run at the start of s[0..n). */
static inline size_t orvo_utf8_ascii_run(const char *s, size_t n) {
  size_t i = 0;
  while (i + 8 <= n) {
    uint64_t w;
    memcpy(&w, s + i, 8);
    if (w & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < n && (unsigned char)s[i] < 0x80) i++;
  return i;
}

/* The length of the valid character at s[0..n) (n >= 1), or 0. */
static inline size_t orvo_utf8_char_len(const char *s, size_t n) {
  if ((unsigned char)s[0] < 0x80) return 1;
  utf8proc_int32_t cp;
  utf8proc_ssize_t len = utf8proc_iterate((const utf8proc_uint8_t *)s, (utf8proc_ssize_t)n, &cp);
  return len > 0 && cp >= 0 ? (size_t)len : 0;
}

/* 1 when s[0..n) is valid UTF-8. */
static inline int orvo_utf8_valid(const char *s, size_t n) {
  size_t i = 0;
  while (i < n) {
    i += orvo_utf8_ascii_run(s + i, n - i);
    if (i >= n) break;
    size_t len = orvo_utf8_char_len(s + i, n - i);
    if (len == 0) return 0;
    i += len;
  }
  return 1;
}

/* Writes s[0..n) into out (room for 3 * n bytes) with each byte that does
 * not begin a valid character replaced by U+FFFD; returns the length
 * written. */
static inline size_t orvo_utf8_clean(const char *s, size_t n, char *out) {
  size_t i = 0, w = 0;
  while (i < n) {
    size_t run = orvo_utf8_ascii_run(s + i, n - i);
    memcpy(out + w, s + i, run);
    i += run;
    w += run;
    if (i >= n) break;
    size_t len = orvo_utf8_char_len(s + i, n - i);
    if (len == 0) {
      memcpy(out + w, "\xEF\xBF\xBD", 3);
      w += 3;
      i++;
    } else {
      memcpy(out + w, s + i, len);
      w += len;
      i += len;
    }
  }
  return w;
}

#endif /* ORVO_UTF8_H */
