/* Verse and chapter retrieval from the thread's current version. */
#ifndef ORVO_RETRIEVAL_H
#define ORVO_RETRIEVAL_H

#include <stddef.h>

#include "record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Formats chapter `chapter` of slot into the chapter buffer (each verse's
 * number, a line feed and its text, cut to 262,143 bytes); returns its
 * length. A chapter index beyond the record reads as a chapter without
 * verses. */
size_t orvo_format_chapter(const LoadedVersion *v, int slot, int chapter);

#ifdef __cplusplus
}
#endif

#endif /* ORVO_RETRIEVAL_H */
