/*
 * Case-folded substring scanning over a text block, the inner loop of search.
 * Only the ASCII letters A to Z of the text are folded (to a to z); the query
 * is folded by the caller. Three paths give identical results: portable C,
 * SSE2 (always present on x86-64) and AVX2 (chosen at run time).
 */
#ifndef ORVO_SCAN_H
#define ORVO_SCAN_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { ORVO_SCAN_PORTABLE = 0, ORVO_SCAN_SSE2 = 1, ORVO_SCAN_AVX2 = 2 };

#define ORVO_SCAN_NONE ((size_t)-1)

/* The fastest path this processor runs. */
int orvo_scan_best_path(void);

/* 1 when the processor runs path, else 0. */
int orvo_scan_path_available(int path);

/* The first position p with from <= p and p + n <= end at which the n bytes
 * text[p .. p + n) equal q[0 .. n) once each text byte from 'A' to 'Z' has
 * 0x20 added; ORVO_SCAN_NONE when there is none. q holds n >= 1 bytes that
 * are already folded (no byte from 'A' to 'Z'). Reads text[from .. end) only.
 * An unavailable path falls back to the portable one. */
size_t orvo_scan_find(int path, const char *text, size_t from, size_t end, const unsigned char *q,
                      size_t n);

#ifdef __cplusplus
}
#endif

#endif /* ORVO_SCAN_H */
