/* Container decoding: decipher, inflate, check and split into a record. */
#ifndef ORVO_DECODE_H
#define ORVO_DECODE_H

#include <stddef.h>

#include "record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Raw DEFLATE inflate of the whole stream: returns a heap buffer (release
 * with orvo_free) and its length, or null on any failure. Bytes after the
 * final block are ignored. */
void *orvo_inflate_to_heap(const void *src, size_t src_len, size_t *out_len);

/* Deciphers, inflates, validates and splits a container into the counts and
 * arrays of record. 0 on success; -1 with a message, nothing held, record
 * unchanged. */
int orvo_decode_container(const unsigned char *blob, size_t length, LoadedVersion *record);

#ifdef __cplusplus
}
#endif

#endif /* ORVO_DECODE_H */
