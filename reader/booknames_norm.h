// Matching form of a book name, shared by the build-time table generator and
// the reader library, so that stored keys and typed input are folded alike.
#ifndef ORVO_READER_BOOKNAMES_NORM_H
#define ORVO_READER_BOOKNAMES_NORM_H

#include <stddef.h>
#include <stdint.h>

// One input code point and where its folded output ends.
struct BnUnit {
  uint32_t src_end;  // bytes of the input consumed up to and including it
  uint32_t out_end;  // bytes of output written up to and including it
  int32_t cp;        // the code point as typed
};

// Folds up to n bytes of s for matching and writes the result to out (at
// most cap - 1 bytes, NUL-terminated): Unicode case folding (which also turns
// final sigma into sigma), canonical decomposition, default-ignorable code
// points (direction marks, joiners) dropped, runs of white space as
// one blank, and the '.' and blank after a leading numeral dropped ("1. Mose",
// "1 Mose", "1.Mose" and "1Mose" fold alike; a numeral is a run of digits or
// a Greek or Hebrew letter with a numeral sign or apostrophe, "Αʹ", "א'").
// With strip_marks, combining marks (accents, Hebrew points, Arabic vowel
// signs) are dropped too.
//
// When units is not NULL, one BnUnit per input code point read is stored
// (up to max_units) and *nunits is set. Reading stops at the end of the
// input, at an invalid UTF-8 sequence, at a NUL byte, when out or units are
// full, and with stop_at_separators at a ':' or ';' (which no name holds).
// Returns the length of out.
size_t bn_fold(const char *s, size_t n, bool strip_marks, char *out, size_t cap, BnUnit *units,
               size_t max_units, size_t *nunits, bool stop_at_separators = false);

// Letter or mark (Unicode categories L* and M*): a code point that continues a word.
bool bn_is_word_char(int32_t cp);

#endif
