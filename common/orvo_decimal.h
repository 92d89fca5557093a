/*
 * Decimal numbers written into a buffer, for every layer that writes
 * references and numbered lines without printf (the core's chapters, the
 * reader's references): the digits of an unsigned number, most significant
 * first, with no sign, no padding and no terminating NUL.
 */
#ifndef ORVO_DECIMAL_H
#define ORVO_DECIMAL_H

#include <stddef.h>
#include <stdint.h>

/* The most digits orvo_put_uint writes: those of 4,294,967,295. */
enum { ORVO_UINT_DIGITS_MAX = 10 };

/* Writes the decimal digits of n at out, which has room for
 * ORVO_UINT_DIGITS_MAX bytes (no NUL); returns their count (1 to 10). */
static inline size_t orvo_put_uint(char *out, uint32_t n) {
  char tmp[ORVO_UINT_DIGITS_MAX];
  size_t k = 0;
  do {
    tmp[k++] = (char)('0' + n % 10);
    n /= 10;
  } while (n);
  for (size_t j = 0; j < k; j++) out[j] = tmp[k - 1 - j];
  return k;
}

#endif
