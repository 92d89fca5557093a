// No field terms yet: every name is unknown to the parser.
#include "field_terms.h"

int reader_field_known(const char *name, size_t n) {
  (void)name;
  (void)n;
  return 0;
}

int reader_field_verses(const char *fn, const char *name, size_t name_len, const char *value,
                        size_t value_len, const ReaderShape *v, U32List *out) {
  (void)fn;
  (void)name;
  (void)name_len;
  (void)value;
  (void)value_len;
  (void)v;
  (void)out;
  return 0;
}
