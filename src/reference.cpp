// The reference parser: "Book ch[:v]" split into a book name and numbers.
#include "reference.h"

#include <stdlib.h>
#include <string.h>

// A number as strtol reads it in base 10, narrowed to its low 32 bits.
static int32_t read_number(const char *s) {
  long value = strtol(s, nullptr, 10);
  return (int32_t)(uint32_t)(unsigned long)value;
}

extern "C" int orvo_parse_reference(const char *ref, char *work, size_t size, OrvoRef *out) {
  size_t n = strnlen(ref, size - 1);
  memcpy(work, ref, n);
  work[n] = '\0';

  out->verse = 0;
  out->has_verse = 0;
  char *colon = strchr(work, ':');
  if (colon) {
    *colon = '\0';
    out->verse = read_number(colon + 1);
    out->has_verse = 1;
  }
  char *blank = strrchr(work, ' ');
  if (!blank) return -1;
  out->chapter = read_number(blank + 1);
  *blank = '\0';
  out->book = work;
  return 0;
}
