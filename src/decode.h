/* Container decoding: check, decipher, inflate and arrange into a record. */
#ifndef ORVO_DECODE_H
#define ORVO_DECODE_H

#include <stddef.h>

#include "catalogue.h"
#include "record.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { ORVO_INFLATE_OK = 0, ORVO_INFLATE_NOMEM = 1, ORVO_INFLATE_CORRUPT = 2 };

/* Raw DEFLATE inflate of src into exactly `size` bytes at out: OK when the
 * stream decodes to that many bytes, NOMEM when the decompressor cannot be
 * allocated, CORRUPT otherwise (a stream that does not decode, or decodes to
 * another size). Bytes after the final block are ignored. */
int orvo_inflate_exact(const void *src, size_t src_len, void *out, size_t size);

/* Raw DEFLATE inflate of a stream of unknown output size: returns a heap
 * buffer (release with orvo_free) and its length, or null on any failure,
 * with *status (when not null) telling NOMEM from CORRUPT. Bytes after the
 * final block are ignored. */
void *orvo_inflate_to_heap(const void *src, size_t src_len, size_t *out_len, int *status);

/* Deciphers, inflates, validates and splits a container into the counts and
 * arrays of record, all of them slices of one heap block (record->block).
 * payload_size is the inflated size recorded when the container was packed,
 * or 0 when it is not known (the payload is then inflated into a growing
 * buffer first and copied). A stream that does not inflate to exactly
 * payload_size bytes is corrupt. The container's CRC is not checked here
 * (orvo_load_container does that first), so that tests reach the decoder's
 * own checks. 0 on success; -1 with a message, nothing held, record
 * unchanged. Memory that runs out, also while inflating, is "out of
 * memory"; only a stream that does not decode is "corrupt blob". */
int orvo_decode_container_sized(const unsigned char *blob, size_t length, size_t payload_size,
                                LoadedVersion *record);

/* orvo_decode_container_sized with the payload size unknown. */
int orvo_decode_container(const unsigned char *blob, size_t length, LoadedVersion *record);

/* A built-in container as bible_load takes it: checked against its
 * recorded CRC-32 and refused as a corrupt blob on a mismatch, before
 * anything is allocated or deciphered; then decoded with its recorded
 * payload size. */
int orvo_load_container(const VersionInfo *row, LoadedVersion *record);

#ifdef __cplusplus
}
#endif

#endif /* ORVO_DECODE_H */
