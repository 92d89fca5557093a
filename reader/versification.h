// Versification: how each version numbers its verses, and the English (KJV)
// numbering every version is aligned to.
//
// A scheme maps a version's own (book, chapter, verse) to English verses.
// The English scheme is the identity. org (Hebrew, with UBS/NA numbering in
// the New Testament), rso (Russian Synodal) and vul (Vulgate) come from the
// mapping table; martin has rows of its own. A verse a scheme does not list
// keeps its number. Verse 0 in English is a psalm title, which the English
// numbering leaves unnumbered.
//
// Each built-in version has a profile: a scheme for the whole version, with
// chapters that follow another scheme (svv numbers Acts 19 in the Greek way,
// martin numbers its Psalms in the Hebrew way). An imported version, or an
// unknown id, has the English scheme throughout.
#ifndef ORVO_READER_VERSIFICATION_H
#define ORVO_READER_VERSIFICATION_H

#include <stddef.h>

typedef enum VersScheme {
  VERS_ENGLISH = 0,
  VERS_ORG,
  VERS_RSO,
  VERS_VUL,
  VERS_MARTIN,
  VERS_SCHEME_COUNT
} VersScheme;

typedef struct VersRef {
  int book;     // 1..86
  int chapter;  // 1..
  int verse;    // 1.., or 0 for an English psalm title
} VersRef;

// At most this many English verses for one verse of a version.
enum { VERS_MAX_TARGETS = 16 };

// "kjv", "org", "rso", "vul" or "martin".
const char *vers_scheme_name(VersScheme s);

// The profile of a built-in version by id (ASCII case ignored): 0 for a
// version numbered in English throughout (and for NULL, "", "user" or an
// unknown id), otherwise a positive handle for vers_scheme_at().
int vers_profile(const char *id);

// The scheme a profile uses for its own chapter (book, chapter).
VersScheme vers_scheme_at(int profile, int book, int chapter);

// The English verses of verse `src` in scheme s, in order, at most max of
// them into out. Returns how many: 1 for most verses, several where the
// version joins English verses, 0 where the verse has no English
// counterpart.
int vers_to_english(VersScheme s, VersRef src, VersRef *out, int max);

// The same for a verse of a version, in the scheme of its chapter.
int vers_version_to_english(int profile, VersRef src, VersRef *out, int max);

// Where a verse is shown in an English reading: its English verses, or for
// a verse with no counterpart the English verse of the nearest verse before
// it in its chapter (after it, when it is the first). Never 0 for a verse
// of a chapter that holds any mapped verse.
int vers_version_place(int profile, VersRef src, VersRef *out, int max);

// The other way: the version's own verses that hold English verse e, in
// order, at most max of them into out: those the rows of the schemes the
// version uses send to e, and e's own numbers where they are not sent
// elsewhere. Returns how many (0 where every verse of that number is sent
// elsewhere and none comes to e). Whether the version has the verses is for
// its shape to say.
int vers_english_to_version(int profile, VersRef e, VersRef *out, int max);

// A version's own chapters that may hold verses of English (book, chapter):
// the chapter of the same number and every chapter a row sends there.
// Writes at most max (book, chapter) pairs, verse 0; returns how many.
int vers_source_chapters(int profile, int book, int chapter, VersRef *out, int max);

// The own books whose verses may fall in English `book` (the book itself,
// and e.g. Daniel for Bel and the Dragon in the Vulgate). Writes at most
// max, ascending; returns how many.
int vers_source_books(int profile, int book, int *out, int max);

// ---- aligned readings -------------------------------------------------

// What the aligner needs of one version: its profile, and its verses.
typedef struct VersShape {
  int profile;
  // Verses (book, chapter) holds in the version (the highest number), 0 if none.
  int (*verse_count)(const void *ctx, int book, int chapter);
  // 1 when the verse has text; NULL means every numbered verse has.
  int (*has_text)(const void *ctx, int book, int chapter, int verse);
  const void *ctx;
} VersShape;

// A span of one book in English numbering. verse_first 0 takes the title of
// the first chapter as well; the chapters after it always include theirs.
typedef struct VersSpan {
  int book;
  int chapter_first, verse_first;
  int chapter_last, verse_last;  // verse_last past the end means "to the end"
} VersSpan;

// The rows of an aligned reading: one per English verse that some version
// holds, in order; for row r and version i, the version's own verses are
// refs[cell[r * versions + i] .. cell[r * versions + i + 1]).
typedef struct VersAligned {
  int versions;
  int row_count;
  VersRef *rows;
  int *cell;
  VersRef *refs;
} VersAligned;

// Aligns n versions over the span. Every verse of each version whose place
// (vers_version_place) falls in the span appears under each English verse
// of that place. Returns 0, or -1 when out of memory (out is then empty).
// Free the result with vers_aligned_free().
int vers_align(const VersShape *shapes, int n, const VersSpan *span, VersAligned *out);

void vers_aligned_free(VersAligned *a);

#endif
