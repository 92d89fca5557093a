// Writing results: strings enter a yyjson document as valid UTF-8, and a
// finished document becomes the thread's result.
#ifndef ORVO_READER_JSON_OUT_H
#define ORVO_READER_JSON_OUT_H

#include <stddef.h>

#include "yyjson.h"

// A new document on the reader's allocator, or NULL when out of memory.
yyjson_mut_doc *reader_doc_new(void);

// A string value holding a copy of s[0..n), each byte that is not part of a
// valid UTF-8 character replaced by U+FFFD. NULL when out of memory.
yyjson_mut_val *reader_json_str(yyjson_mut_doc *doc, const char *s, size_t n);

// Writes doc (minified) as the thread's result and frees doc. Returns 0, or
// -1 with "fn: out of memory" (the result is then "").
int reader_json_finish(const char *fn, yyjson_mut_doc *doc);

#endif
