// The original-language word tables: their layout, shared by the build-time
// generator (tools/words/), which writes them as one constant blob of the
// reader library, and the reader, which reads them where they lie.
//
// Four word lists (WordList): the Hebrew Bible of the OSHB in the Hebrew
// numbering of wlc and bhs, and the Greek New Testament of RP2018 (byz),
// TR1550 and TR1894 (the King James numbering). Each list holds its verses
// in canonical order: a packed reference (book << 16 | chapter << 8 |
// verse), where its words begin in its language's word array, and how many
// there are. A word is the index of its form: the distinct (text, lemma,
// morphology, Strong's number, kind) of the language. Verses of the Greek
// lists that hold the same forms share their words (TR1550 and TR1894 differ
// in 229 verses), so each run of words is stored once.
//
// Hebrew words are hebrew_word_bits bits each (17: 116,087 forms), packed
// least significant bit first with 8 bytes of padding after the last; Greek
// words are 16-bit form indexes.
//
// Strings live in one pool, each ended by a NUL; lemmas and morphology codes
// are indexes into a table of pool offsets. Hebrew text of the pool (a
// form's segmented word) is written one byte a character: U+0591..U+05FF as
// 0x81..0xEF (code point - 0x0590 + 0x80), any ASCII byte as itself; every
// other string is UTF-8.
//
// Dictionary: the entries of strongs.tsv.gz in their order (Hebrew numbers,
// then Greek, ascending), each with its seven text fields NUL-separated in
// the pool and its occurrences (words) in each list.
//
// The postings of word study (number -> verses) are not stored: the reader
// builds them once per process from the word arrays, which keeps the
// library within its size.
#ifndef ORVO_READER_WORDS_TABLE_H
#define ORVO_READER_WORDS_TABLE_H

#include <stddef.h>
#include <stdint.h>

typedef enum WordList {
  WORDS_OSHB = 0,
  WORDS_RP2018,
  WORDS_TR1550,
  WORDS_TR1894,
  WORDS_LIST_COUNT
} WordList;

enum {
  WORDS_HEBREW_MAX = 8674,  // the highest Hebrew Strong's number
  WORDS_GREEK_MAX = 5624,   // the highest Greek one
  WORDS_ENTRY_FIELDS = 7,   // lemma, transliteration, pronunciation, gloss, derivation,
                            // definition, KJV usage
};

// Kinds of a word (WordForm.kind).
enum { WORD_PLAIN = 'w', WORD_KETIV = 'k', WORD_QERE = 'q' };

typedef struct WordForm {
  uint32_t text;  // pool offset: Hebrew segmented ("בְּ/רֵאשִׁ֖ית", coded), Greek surface
  uint16_t lemma;    // string index: Hebrew OSHB lemma ("b/7225"), Greek Strong's field
                     // ("G25", "G686+G1065", "G1093|G1093")
  uint16_t morph;    // string index: the morphology code ("HR/Ncfsa", "V-AAI-3S", "N-NSF|N-VSF")
  uint16_t strongs;  // the plain Strong's number of the lexical part (first), 0 for none
  uint8_t kind;      // WORD_PLAIN, WORD_KETIV, WORD_QERE
  uint8_t multi;     // 1 when the lemma field holds more than one number (Greek "+", "|")
} WordForm;

typedef struct WordEntry {
  uint32_t fields;  // pool offset of the seven NUL-separated fields
  uint16_t number;  // 1.. of its language
  uint8_t hebrew;   // 1 Hebrew (H), 0 Greek (G)
  uint8_t pad;
  uint16_t counts[WORDS_LIST_COUNT];  // words of each list carrying the number (the most, the
                                      // article G3588, has about 20,000)
} WordEntry;

typedef struct WordListTable {
  uint32_t verses;      // verses of the list
  uint32_t words;       // words of the list
  uint32_t verse_ref;   // blob offset: uint32_t[verses], packed references, ascending
  uint32_t verse_word;  // blob offset: uint32_t[verses], first word in the language's array
  uint32_t verse_len;   // blob offset: uint8_t[verses], words of each verse
  uint32_t differs;     // blob offset: uint16_t[differs_count], verses whose words differ
                        // from the library's text of the list (wlc, byz), ascending
  uint32_t differs_count;
  uint32_t differs_bhs;  // the same against bhs (OSHB only)
  uint32_t differs_bhs_count;
} WordListTable;

typedef struct WordsTable {
  WordListTable list[WORDS_LIST_COUNT];
  uint32_t hebrew_words, greek_words;  // blob offsets: packed bits and uint16_t form indexes
  uint32_t hebrew_word_bits;           // bits of a Hebrew word
  uint32_t hebrew_forms, greek_forms;  // counts
  uint32_t hebrew_form, greek_form;    // blob offsets: WordForm[]
  uint32_t strings;                    // blob offset: uint32_t[], pool offsets
  uint32_t entries;                    // count
  uint32_t entry;                      // blob offset: WordEntry[]
  uint32_t pool;                       // blob offset of the string pool
  uint32_t size;                       // bytes of the blob
} WordsTable;

// The generated tables (generated/words/words_table.cpp).
extern const WordsTable words_table;
extern const unsigned char words_blob[];

static inline uint32_t words_ref_pack(int book, int chapter, int verse) {
  return (uint32_t)book << 16 | (uint32_t)chapter << 8 | (uint32_t)verse;
}

#endif
