// Aligned readings (orvo_reader_aligned) and English references of a
// version's verses.
#ifndef ORVO_READER_ALIGNED_H
#define ORVO_READER_ALIGNED_H

#include <stddef.h>

enum { READER_ALIGNED_ROWS_MAX = 100000 };

// The English reference of a version's own verse, written into out:
// "Psalms 23:1" for synodal's Psalms 22:1, "Acts 19:40–41" for a verse that
// holds two English verses (an en dash), "Psalms 3:0" for a psalm title.
// Writes "" and returns 0 for a verse with no English counterpart; otherwise
// returns the length written. version_id is a built-in id; any other (NULL,
// "user") is read in English numbering.
size_t reader_english_ref(const char *version_id, int book, int chapter, int verse, char *out,
                          size_t size);

// The same for a version of versification profile `profile` (vers_profile()).
size_t reader_english_ref_in(int profile, int book, int chapter, int verse, char *out, size_t size);

#endif
