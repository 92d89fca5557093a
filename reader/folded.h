// Folded copies of versions for search: every verse position of a version,
// in book, chapter and verse order, folded for one flag set and laid end to
// end, each followed by a NUL byte (no query holds one, so no match runs
// from one verse into the next), with the offset of each verse. A match is
// taken back to its verse through the offsets and to its bytes in the verse
// by folding that one verse again, as far as the match, with
// fold_prefix_with_spans(), so the copy needs no per-byte map.
//
// Copies of built-in versions are kept per process, one per version and flag
// set, built on the first search that needs them (any other thread asking
// for the same copy meanwhile waits for it) and then read by every thread;
// the current version read without a name (an import) gets a fresh copy
// each call.
#ifndef ORVO_READER_FOLDED_H
#define ORVO_READER_FOLDED_H

#include <stddef.h>
#include <stdint.h>

#include "book_match.h"
#include "fold.h"
#include "door.h"

struct FoldedVersion {
  const ReaderShape *shape;  // the version, for named versions
  unsigned flags;            // FOLD_CASE | FOLD_MARKS bits
  char *text;                // the folded verses, each followed by a NUL
  size_t len;
  uint32_t *starts;  // [verses + 1]: where each verse begins; starts[verses] = len
  uint32_t verses;
  // Verse ordinals of the books: book b (1..86) is verses
  // [book_first[b], book_first[b + 1]).
  uint32_t book_first[READER_BOOK_COUNT + 2];
  // Chapter c (1..) of book b begins at ordinal chapter_first[book_chapters[b] + c - 1].
  uint32_t book_chapters[READER_BOOK_COUNT + 2];
  uint32_t *chapter_first;
  size_t source_bytes;  // bytes of verse text folded
};

// The folded copy of shape's version for flags (FOLD_CASE | FOLD_MARKS bits).
// Built-in versions: the process's copy, built now if needed. The current
// version: built into *scratch (release with folded_release). NULL with
// "fn: reason" on failure (out of memory, or the core refusing a call).
const FoldedVersion *folded_get(const char *fn, ReaderShape *shape, unsigned flags,
                                FoldedVersion *scratch);

// Whether the copies of shape's version (and its word indexes) are kept
// per process; when not, each call builds its own into the scratch given.
bool folded_kept(const ReaderShape *shape);

// Releases a copy's arrays and zeroes it.
void folded_release(FoldedVersion *fv);

// Book, chapter and verse of verse ordinal k (< fv->verses).
void folded_position(const FoldedVersion *fv, uint32_t k, int *book, int *chapter, int *verse);

// The thread's memo for flags, made on first use; NULL when out of memory.
FoldMemo *folded_memo(unsigned flags);

// The bytes all kept copies of the process take, and the verse bytes they
// were folded from (for the memory figure of the benchmarks).
void folded_usage(size_t *copy_bytes, size_t *source_bytes);

// (The thread's memos are released at thread exit: reader_release_search,
// declared with the other releases in reader_context.h.)

#endif
