// Parsing codes spelled out in plain words, and matched against what a
// reader asks for. One home for both code systems of the word data:
//
//   - the OSHB's Hebrew and Aramaic codes ("HVqp3ms", "HR/Ncfsa": a
//     language letter, then one part per morpheme separated by "/");
//   - Robinson's Greek codes ("V-AAI-3S", "N-NSF", "PREP", "P-1GS").
//
// A word with two analyses ("N-NSF|N-VSF") reads as both, joined by "or".
#ifndef ORVO_READER_MORPH_H
#define ORVO_READER_MORPH_H

#include <stddef.h>

// Writes the plain parsing of code into out (size bytes, NUL-terminated,
// cut at the end): "verb, qal, perfect, 3rd person masculine singular";
// "preposition + noun, common, feminine singular absolute"; "verb, aorist
// active indicative, 3rd person singular". A letter the tables do not know
// is written as it stands, in brackets. Returns the length.
size_t morph_spell(const char *code, int hebrew, char *out, size_t size);

// What a morph: term asks: a code or its first parts ("V-AAI", "V-2A",
// "HVq", "Vqp", "Ncmp"), or plain words that must all be in the parsing
// ("aorist imperative", "qal,perfect", "participle").
enum { MORPH_QUERY_MAX = 64, MORPH_QUERY_WORDS = 8 };
typedef struct MorphQuery {
  int words;                         // 0: a code; else how many words
  char code[MORPH_QUERY_MAX];        // the code as given
  char word[MORPH_QUERY_WORDS][24];  // the words, lower case
} MorphQuery;

// Parses a term's value. Returns 0, or -1 for a value that is neither (too
// long, empty, too many words).
int morph_query_parse(const char *value, size_t n, MorphQuery *q);

// 1 when a word of code (in its language) is what q asks, else 0. A code
// query matches when each of its "-"-separated parts (Greek) begins the
// code's part at the same place, an empty part matching any; for Hebrew,
// when it begins one of the code's morphemes.
int morph_matches(const MorphQuery *q, const char *code, int hebrew);

#endif
