// Book names in the readers' own languages: matching typed names in any of
// the languages of the book-name data, and the name to show for each book.
// Internal to the reader library.
#ifndef ORVO_READER_BOOKNAMES_H
#define ORVO_READER_BOOKNAMES_H

#include <stddef.h>
#include <stdint.h>

#include "book_match.h"

#define BOOKNAMES_MAX_CANDIDATES 8

// The result of booknames_match().
struct BookNameHit {
  int book;         // book number 1..86 when matched, else 0
  int lang;         // language index of the form that decided
  size_t len;       // bytes of the input taken by the name (with a trailing '.',
                    // and the 《 》 brackets of a Chinese title)
  int ncandidates;  // with an ambiguous form: the books it may name, in order
  int candidates[BOOKNAMES_MAX_CANDIDATES];
  uint32_t key_first, key_stop;  // with a book: the table entries of the name
};

// The languages (bit = language index) whose forms among the table entries
// [key_first, key_stop) name book.
uint64_t booknames_langs_naming(uint32_t key_first, uint32_t key_stop, int book);

// The languages whose form of the name of a hit (reader_match_book) names
// its book: the data's, and English for the reader's own English name.
uint64_t reader_hit_langs(const BookHit *hit);

// Finds the longest book name that fits at the start of s (n bytes): the name
// ends the text or is followed by white space, '.', ',', ';', a digit when
// it does not end in one, or 第 and a digit; a following '.' is taken with it.
// Names compare after folding (case, marks, final sigma, white space, the
// separator after a leading numeral; see booknames_norm.h); a form typed with
// the same marks as the data's beats one that matches only without them.
//
// A form shared by several languages is resolved in the order lang_order
// (nlang language indexes, duplicates and -1 ignored), then English, then the
// other languages in the data's order.
//
// Returns 1 with out->book set, 0 when no name fits (out->book 0), or 2 when
// the longest fitting form is ambiguous in the first language that has it:
// out->book is 0 and out->candidates lists its books.
int booknames_match(const char *s, size_t n, const int *lang_order, int nlang, BookNameHit *out);

// The reader's book matcher behind its English names: combines the English
// hit `english` (book 0: none) with the book-name data's in prefs' languages
// (see reader_match_book in books.h for the rule). Returns 1, 2 or 0 as
// reader_match_book does.
int reader_match_local(const char *s, size_t n, const ReaderLangs *prefs, const BookHit *english,
                       BookHit *out);

// The books whose names, in any language of the data, are nearest to the
// name s[0..n) that matched none (folded as names are; a slip or two: an
// edit distance of 1 for up to 3 letters, 2 for up to 6, else 3; a name
// typed with a number only near numbered books' names and the other way
// round). At most max books, those with a nearest form in a language
// ranked first (lang_order, English, the others) chosen first, written in
// book order into books; *lang is the language of the best-ranked nearest
// form, the one to show them in. Returns how many (0: none is near).
int booknames_nearest(const char *s, size_t n, const int *lang_order, int nlang, int *books,
                      int max, int *lang);

// The name of a book to show to readers of a language ("Jean", "От Иоанна",
// "約翰福音"), or NULL when the data has none (the caller shows English).
const char *booknames_local_name(int lang, int book);

// The language index of a catalogue "lang" field ("fra", "zho"), or -1 when
// the data has no names for it (and for NULL).
int booknames_lang_of_catalogue(const char *lang_field);

// The ISO 639-3 code of a language index, or "" when out of range.
const char *booknames_lang_code(int lang);

// Number of languages in the data.
int booknames_lang_count(void);

// The language index of a built-in version by its id (ASCII case ignored),
// from the core's catalogue; -1 for an imported or unknown version.
int booknames_lang_of_version(const char *id);

// The catalogue language code of a version ("fra"), or "" as above.
const char *booknames_catalogue_lang_of_version(const char *id);

// The name of book 1..86 shown to readers of a language: the data's name,
// or the library's English name for English, for no language (-1) and where
// the data has none. NULL only for a number outside 1..86.
const char *booknames_show_name(int lang, int book);

// Writes "<shown name> chapter:verse" for readers of lang into out (size
// bytes, NUL-terminated, cut to fit): "Jean 3:16", "От Иоанна 3:16".
// Returns its length.
size_t booknames_local_ref(int lang, int book, int chapter, int verse, char *out, size_t size);

// The catalogue languages of the versions of an id list ("lsg, synodal"),
// in its order, into codes (at most max; static strings); ids without one
// (imports, unknown ids) are left out. Returns the count.
int booknames_langs_of_versions(const char *list, const char **codes, int max);

#endif
