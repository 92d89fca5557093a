// The reader's one home for Unicode character work below folding: decoding
// UTF-8, the classes of a code point and the utf8proc options of a fold.
// Search folding (fold.cpp) and book-name folding (booknames_norm.cpp, also
// linked into the build-time book-name generator) both stand on it. They
// fold differently by design: a search text is folded a grapheme cluster at
// a time and composed to NFC, so that a match maps back to whole characters;
// a book name is folded one code point at a time and left decomposed, with
// default-ignorable code points dropped, so that every typed code point
// maps to its part of the key.
#ifndef ORVO_READER_UNICODE_H
#define ORVO_READER_UNICODE_H

#include <stddef.h>
#include <stdint.h>

#include <utf8proc.h>

// Decodes one code point at s (n >= 1 bytes). Returns its length; an invalid
// byte reads as U+FFFD of length 1.
size_t uni_decode(const unsigned char *s, size_t n, int32_t *cp);

// A letter (Unicode categories L*).
int uni_is_letter(int32_t cp);

// A decimal digit (Nd).
int uni_is_digit(int32_t cp);

// A combining mark (Mn, Mc, Me).
int uni_is_mark(int32_t cp);

// A part of a word for search: a letter, a mark or any number (L*, M*, N*).
int uni_is_word_char(int32_t cp);

// A character that is a word of its own in search: the letters of scripts
// written without blanks between words (Han ideographs, hiragana, katakana
// and their marks of repetition and length), so that a run of them is read
// as a phrase of characters. Told from utf8proc's tables: a wide (East Asian
// width 2) letter of category Lo or Lm that is not a Hangul syllable or jamo
// (Korean puts blanks between its words).
int uni_is_own_word(int32_t cp);

// The three classes above at once, as UNI_WORD_* bits: read from a table of
// the Basic Multilingual Plane filled from utf8proc once per process, and
// from utf8proc above it.
enum { UNI_WORD_CHAR = 1, UNI_WORD_MARK = 2, UNI_WORD_OWN = 4 };
unsigned uni_word_class(int32_t cp);

// A blank: a space separator, a line or paragraph separator, or a tab, line
// feed, vertical tab, form feed or carriage return.
int uni_is_blank(int32_t cp);

// A default-ignorable code point (direction marks, joiners, the BOM).
int uni_is_ignorable(int32_t cp);

// A blank (uni_is_blank) or a default-ignorable code point: what separates
// without being read.
int uni_is_blank_or_ignorable(int32_t cp);

// Punctuation or a symbol (categories P* and S*), where a separator may be.
int uni_is_punct_or_symbol(int32_t cp);

// Dash punctuation (Pd): the hyphen-minus, en and em dashes, the wave dash...
int uni_is_dash(int32_t cp);

// The value 0..9 of a decimal digit of any script (Nd: ASCII, full-width,
// Arabic-Indic, Persian, Devanagari...), or -1. Decimal digits are encoded
// in runs of whole sets from 0 to 9, so a digit's value is its distance from
// the start of its run, modulo 10; cp - value is the zero of its set.
int uni_digit_value(int32_t cp);

// The one code point of cp's compatibility decomposition ("：" U+FF1A is
// ":"; "；" is ";"), or cp itself where it has none or several.
int32_t uni_compat_single(int32_t cp);

// The letters that readers type without their stroke or as two letters and
// that Unicode gives no decomposition, so that removing marks cannot reach
// them: đ Đ ł Ł ø Ø ħ Ħ as d D l L o O h H, œ Œ æ Æ as oe OE ae AE. Writes
// the plain letters of cp to out (room for 2) and returns their number, or
// 0 for any other code point.
int uni_plain_letters(int32_t cp, int32_t out[2]);

// What a fold does, as utf8proc options.
enum : unsigned {
  UNI_CASE = 0x1u,     // full case folding
  UNI_MARKS = 0x2u,    // combining marks removed
  UNI_COMPOSE = 0x4u,  // composed to NFC (else left decomposed)
  UNI_IGNORE = 0x8u    // default-ignorable code points dropped
};
utf8proc_option_t uni_options(unsigned what);

#endif
