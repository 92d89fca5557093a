/* The reference parser shared by lookup and cross-references. */
#ifndef ORVO_REFERENCE_H
#define ORVO_REFERENCE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A reference "Book ch[:v]" split in place. */
typedef struct OrvoRef {
  char *book;      /* the book name: everything before the last blank */
  int32_t chapter; /* after the last blank */
  int32_t verse;   /* after the first colon; 0 without one */
  int has_verse;   /* 1 when the reference holds a colon */
} OrvoRef;

/* Copies ref into work (at most size - 1 bytes, NUL-terminated) and splits
 * it: the verse after the first colon, the chapter after the last blank
 * before it, the book name before that blank. Numbers are read as strtol
 * reads them in base 10 and narrowed to their low 32 bits. Returns 0, or -1
 * when there is no blank (no chapter and no book name to read). */
int orvo_parse_reference(const char *ref, char *work, size_t size, OrvoRef *out);

#ifdef __cplusplus
}
#endif

#endif /* ORVO_REFERENCE_H */
