// Reading the original-language word tables (words_table.h): the verses and
// words of each list, the dictionary, and the indexes built from them once
// per process (the postings of word study, the entries by folded lemma).
#ifndef ORVO_READER_WORDS_H
#define ORVO_READER_WORDS_H

#include <stddef.h>
#include <stdint.h>

#include "versification.h"
#include "words_table.h"

// The list's name as the data gives it ("OSHB", "RP2018", "TR1550",
// "TR1894"), and the list of a name (ASCII case ignored), or -1.
const char *words_list_name(WordList l);
int words_list_find(const char *name, size_t n);

// 1 for the Hebrew list.
static inline int words_list_hebrew(WordList l) { return l == WORDS_OSHB; }

// The versification profile the list's numbering follows (vers_profile()).
int words_list_profile(WordList l);

// Verses of a list, the index of a verse (or -1), and the verse of an index.
uint32_t words_verse_count(WordList l);
long words_verse_index(WordList l, int book, int chapter, int verse);
VersRef words_verse_ref(WordList l, uint32_t vi);

// The words of verse vi, and the form of its k-th word (k < count).
uint32_t words_in_verse(WordList l, uint32_t vi);
const WordForm *words_form(WordList l, uint32_t vi, uint32_t k);

// Every Strong's number of a form, in order and each once: the plain one,
// and for a Greek field of two ("G686+G1065") the others; at most max into
// out. Returns how many (0 for a Hebrew word of prefixes and suffixes only).
int words_form_numbers(const WordForm *f, int hebrew, int *out, int max);

// 1 when the words of verse vi are not the text of version_id word for
// word (wlc and bhs against OSHB, byz against RP2018), else 0.
int words_differs(WordList l, uint32_t vi, const char *version_id);

// A string of the pool, and a lemma or code by its index.
const char *words_pool(uint32_t off);
const char *words_string(uint16_t index);

// A form's text as UTF-8 into out (size bytes, NUL-terminated, cut at a
// character): Hebrew decoded, with the morpheme dividers "/" kept when
// keep_dividers is set, else dropped. Returns the length.
size_t words_text(const WordForm *f, int hebrew, int keep_dividers, char *out, size_t size);

// ---- the dictionary -------------------------------------------------------

enum {
  WORDS_F_LEMMA = 0,
  WORDS_F_TRANSLIT,
  WORDS_F_PRONUNCIATION,
  WORDS_F_GLOSS,
  WORDS_F_DERIVATION,
  WORDS_F_DEFINITION,
  WORDS_F_KJV_USAGE
};

uint32_t words_entry_count(void);
const WordEntry *words_entry_at(uint32_t i);

// The entry of a number, or NULL (a number without an entry).
const WordEntry *words_entry(int hebrew, int number);

// Field k (WORDS_F_*) of an entry, NUL-terminated.
const char *words_entry_field(const WordEntry *e, int k);

// Parses a Strong's number: "H430", "g25", "G0025" (ASCII case ignored,
// blanks around it allowed). Returns 1 with *hebrew and *number set, or 0.
int words_parse_number(const char *s, size_t n, int *hebrew, int *number);

// The entries whose lemma folds (case and marks removed) to the fold of
// s[0..n): their indexes in dictionary order, at most max into out. Returns
// how many, or -1 with "fn: out of memory".
int words_find_lemma(const char *fn, const char *s, size_t n, uint32_t *out, int max);

// ---- postings -------------------------------------------------------------

// The verses (indexes of list l, ascending, each once) where a word carries
// Strong's number `number` of the list's language; *count gets how many.
// Built once per process on first use. NULL with "fn: out of memory" when
// the index cannot be built; a number no word carries gives a non-NULL
// pointer and *count 0.
const uint16_t *words_postings(const char *fn, WordList l, int number, uint32_t *count);

#endif
