// The reference field of an import line, read without the C library's
// formatted scanning (which costs more than the rest of an import's work on
// a line), with the same results.
#include "reference_field.h"

#include <limits.h>
#include <stdint.h>

#include "orvo_ascii.h"

namespace {

// White space as the C locale's isspace knows it.
inline bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One %d conversion at *p: false when no digit follows the white space and
// the sign. A value beyond the range of a long is held at its end, as strtol
// does; the int is its low 32 bits, as the conversion stores it.
bool read_int(const char **p, int *out) {
  const char *s = *p;
  while (is_space(*s)) s++;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (!orvo_ascii_digit(*s)) return false;
  const uint64_t limit = negative ? (uint64_t)LONG_MAX + 1 : (uint64_t)LONG_MAX;
  uint64_t value = 0;
  for (; orvo_ascii_digit(*s); s++) {
    const uint64_t d = (uint64_t)(*s - '0');
    value = value > (limit - d) / 10 ? limit : value * 10 + d;
  }
  const uint64_t bits = negative ? (uint64_t)0 - value : value;
  *out = (int)(uint32_t)bits;
  *p = s;
  return true;
}

}  // namespace

extern "C" int orvo_read_reference_field(const char *field, char name[ORVO_FIELD_NAME_BYTES + 1],
                                         int *chapter, int *verse) {
  if (!*field) return -1;  // input ends before the first conversion
  int n = 0;
  while (n < ORVO_FIELD_NAME_BYTES && field[n] && !orvo_ascii_digit(field[n])) {
    name[n] = field[n];
    n++;
  }
  if (n == 0) return 0;
  name[n] = '\0';
  const char *p = field + n;
  if (!read_int(&p, chapter)) return 1;
  if (!read_int(&p, verse)) return 2;
  return 3;
}
