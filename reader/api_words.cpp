// orvo_reader_words, orvo_reader_strongs, orvo_reader_word_study: the
// Hebrew and Greek words of the tables compiled into the library, beside
// the versions' texts through the alignment of versions.
#include <stdlib.h>
#include <string.h>

#include "aligned.h"
#include "door.h"
#include "grammar.h"
#include "json_out.h"
#include "morph.h"
#include "orvo_ascii.h"
#include "orvo_bible_reader.h"
#include "orvo_decimal.h"
#include "passage.h"
#include "reader_context.h"
#include "versification.h"
#include "words.h"
#include "words_notice.h"

namespace {

// Builds the JSON answers to three queries: the words behind a passage, the dictionary entries for
// a number or lemma, and the verses where such a word occurs. A passage runs from the version's
// verses to those of a word list, and a word study runs the other way, both passing through
// English verse numbering unless the version is the list's own text. key_entries resolves the key
// for both dictionary queries, and put_entry writes what it finds. Failures to build JSON travel
// as a false result up to the exported function, which frees the document and reports out of
// memory.
const char FN_WORDS[] = "orvo_reader_words";
const char FN_STRONGS[] = "orvo_reader_strongs";
const char FN_STUDY[] = "orvo_reader_word_study";

bool blank(const char *s) {
  // A null pointer counts as blank, so the exported functions can test their optional arguments
  // here before strchr or strlen reads them.
  if (!s) return true;
  while (*s == ' ' || *s == '\t') s++;
  return *s == '\0';
}

enum { REF_MAX = 96, TEXT_MAX = 512, PARSING_MAX = 512 };

// "H430", "G25" at out; returns its length.
size_t put_number(char *out, int hebrew, int number) {
  // Any nonzero hebrew gives H. The letter, ten digits at most for a 32-bit unsigned and the
  // terminator need 12 bytes, which the callers' 16-byte buffers hold.
  out[0] = hebrew ? 'H' : 'G';
  const size_t n = 1 + orvo_put_uint(out + 1, (unsigned)number);
  out[n] = '\0';
  return n;
}

// yyjson writes a raw value out verbatim and keeps only the pointer, so WORDS_SOURCE_JSON must
// itself be valid JSON.
yyjson_mut_val *source_value(yyjson_mut_doc *doc) { return yyjson_mut_raw(doc, WORDS_SOURCE_JSON); }

// Adds field `field` of the entries of a word's numbers to o under key,
// joined (" + " between them); an entry missing reads as "".
bool add_joined(yyjson_mut_doc *doc, yyjson_mut_val *o, const char *key, const WordEntry *const *e,
                int n, int field) {
  // yyjson_mut_obj_add_str keeps the pointer without copying, which suits a table string but not
  // buf, a local that is gone before the document is written. A lone number whose entry is missing
  // skips this path and comes out of the loop as "".
  if (n == 1 && e[0]) return yyjson_mut_obj_add_str(doc, o, key, words_entry_field(e[0], field));
  char buf[TEXT_MAX];
  size_t len = 0;
  // Two entries "a" and "b" give "a + b"; if the second is missing the separator stays, giving "a
  // + ", so the parts still line up with the numbers in strongs.
  for (int i = 0; i < n; i++) {
    const char *t = e[i] ? words_entry_field(e[i], field) : "";
    const size_t tl = strlen(t);
    if (i && len + 3 < sizeof buf) {
      memcpy(buf + len, " + ", 3);
      len += 3;
    }
    // len never passes 511: the separator goes in only if it leaves len at 511 or less, and the
    // copy is cut to room. That keeps this unsigned subtraction from wrapping.
    const size_t room = sizeof buf - 1 - len;
    memcpy(buf + len, t, tl < room ? tl : room);
    len += tl < room ? tl : room;
  }
  return yyjson_mut_obj_add_val(doc, o, key, reader_json_str(doc, buf, len));
}

// One word as JSON, appended to arr. false when out of memory.
bool put_word(yyjson_mut_doc *doc, yyjson_mut_val *arr, const WordForm *f, int hebrew,
              uint32_t position) {
  // The object joins arr before it is filled, so a failure further on leaves a partial word
  // behind; the caller must then drop the whole document.
  yyjson_mut_val *o = yyjson_mut_arr_add_obj(doc, arr);
  if (!o) return false;
  char text[TEXT_MAX];
  // The same buffer is used again for the segmented form below, which works because
  // yyjson_mut_obj_add_strncpy copies the bytes into the document.
  size_t len = words_text(f, hebrew, 0, text, sizeof text);
  bool ok = yyjson_mut_obj_add_uint(doc, o, "position", position) &&
            yyjson_mut_obj_add_strncpy(doc, o, "surface", text, len);
  if (ok && hebrew) {
    len = words_text(f, hebrew, 1, text, sizeof text);
    const char *kind = f->kind == WORD_KETIV ? "ketiv" : f->kind == WORD_QERE ? "qere" : "word";
    ok = yyjson_mut_obj_add_strncpy(doc, o, "segmented", text, len) &&
         yyjson_mut_obj_add_str(doc, o, "kind", kind);
  }
  int nums[4];
  const int n = words_form_numbers(f, hebrew, nums, 4);
  // An earlier failure leaves strongs null, so the next line carries it on as well as a failed
  // allocation.
  yyjson_mut_val *strongs = ok ? yyjson_mut_obj_add_arr(doc, o, "strongs") : nullptr;
  ok = strongs != nullptr;
  for (int i = 0; ok && i < n; i++) {
    char num[16];
    const size_t nl = put_number(num, hebrew, nums[i]);
    ok = yyjson_mut_arr_add_strncpy(doc, strongs, num, nl);
  }
  const WordEntry *entries[4];
  // Entries are looked up in the order of nums, so part i of lemma, transliteration and gloss
  // belongs to element i of strongs. A number without an entry leaves a null, which add_joined
  // accepts.
  for (int i = 0; i < n; i++) entries[i] = words_entry(hebrew, nums[i]);
  ok = ok && add_joined(doc, o, "lemma", entries, n, WORDS_F_LEMMA) &&
       add_joined(doc, o, "transliteration", entries, n, WORDS_F_TRANSLIT) &&
       add_joined(doc, o, "gloss", entries, n, WORDS_F_GLOSS);
  if (ok && hebrew) ok = yyjson_mut_obj_add_str(doc, o, "oshb_lemma", words_string(f->lemma));
  const char *code = words_string(f->morph);
  char parsing[PARSING_MAX];
  len = morph_spell(code, hebrew, parsing, sizeof parsing);
  return ok && yyjson_mut_obj_add_str(doc, o, "morph", code) &&
         yyjson_mut_obj_add_strncpy(doc, o, "parsing", parsing, len);
}

// The list of a verse of a version: OSHB for the Old Testament, RP2018 for
// byz's New Testament, TR1894 for any other's; -1 for other books.
int list_for(const char *version_id, int book) {
  // For "kjv", book 1 gives OSHB and book 43 gives TR1894; for "byz", book 43 gives RP2018. Book
  // 70 gives -1, and orvo_reader_words then leaves the verse's data array empty.
  if (book >= 1 && book <= 39) return WORDS_OSHB;
  if (book >= 40 && book <= 66)
    return orvo_ascii_equal(version_id, "byz") ? WORDS_RP2018 : WORDS_TR1894;
  return -1;
}

// Whether the version is the list's own text (same numbering, same words
// apart from the verses listed as differing).
bool own_text(const char *version_id, int list) {
  // No version counts as TR1894's own text, so verses set beside that list are always reported as
  // "beside", never "same" or "differs".
  if (list == WORDS_OSHB)
    return orvo_ascii_equal(version_id, "wlc") || orvo_ascii_equal(version_id, "bhs");
  return list == WORDS_RP2018 && orvo_ascii_equal(version_id, "byz");
}

// The data's verses for a version's own verse: indexes of list l, in order,
// each once; at most max. Returns how many.
int data_verses(const char *version_id, int profile, int l, VersRef own, uint32_t *out, int max) {
  const WordList list = (WordList)l;
  // The list's own text shares its numbering, so the verse is looked up directly. Going through
  // English numbering could turn one verse into several or into another.
  if (own_text(version_id, l)) {
    const long vi = words_verse_index(list, own.book, own.chapter, own.verse);
    if (vi < 0 || max < 1) return 0;
    out[0] = (uint32_t)vi;
    return 1;
  }
  VersRef eng[VERS_MAX_TARGETS];
  const int ne = vers_version_to_english(profile, own, eng, VERS_MAX_TARGETS);
  int n = 0;
  // Each English verse may lead to several verses of the list, and two English verses may lead to
  // the same one. If both reach index 7, the scan of out keeps only the first 7, so its words are
  // not listed twice. A verse the list does not hold gives a negative index and is passed over.
  for (int i = 0; i < ne; i++) {
    VersRef t[VERS_MAX_TARGETS];
    const int nt = vers_english_to_version(words_list_profile(list), eng[i], t, VERS_MAX_TARGETS);
    for (int k = 0; k < nt && n < max; k++) {
      const long vi = words_verse_index(list, t[k].book, t[k].chapter, t[k].verse);
      if (vi < 0) continue;
      bool seen = false;
      for (int j = 0; j < n; j++) seen = seen || out[j] == (uint32_t)vi;
      if (!seen) out[n++] = (uint32_t)vi;
    }
  }
  return n;
}

}  // namespace

// ---- the words of a passage -------------------------------------------------

extern "C" int orvo_reader_words(const char *version, const char *passage) {
  const char *fn = FN_WORDS;
  // From here version is never null or blank, which the strchr below depends on.
  if (blank(version)) version = "kjv";
  if (strchr(version, ',')) {
    // This exit comes before reader_passage_open, so it makes the two opening calls that the other
    // exported functions make at their start.
    reader_set_result(nullptr, 0);
    reader_thread_hold();
    char q[READER_QUOTE_SIZE];
    return reader_fail(ORVO_READER_E_BAD_ARGUMENT, fn, "one version only: %s",
                       reader_quote(version, strlen(version), q));
  }
  ParsedPassage parsed{};
  ReaderVersionSet set;
  set.count = 0;
  // Each later step runs only while rc is 0, and no path returns early from here on, so the frees
  // at the end serve success and failure alike.
  int rc = reader_passage_open(fn, version, passage, &parsed, &set);
  ReaderRows rows = {nullptr, 0, 0};
  long empty = -1;
  if (rc == 0) rc = reader_resolve(fn, &set, &parsed, &rows, &empty);
  yyjson_mut_doc *doc = nullptr;
  if (rc == 0 && rows.count > 0) {
    doc = reader_doc_new();
    if (!doc) rc = reader_oom(fn);
  }
  if (rc == 0 && doc) {
    // The comma test above leaves a single version, so only the first of the set is used.
    ReaderShape *shape = set.v[0];
    const char *vid = shape->id;
    const int profile = vers_profile(vid);
    ReaderChapterCache cc{};
    ReaderText canon = {nullptr, 0, 0, 0};
    reader_canonical(parsed.items, parsed.count, &canon);
    yyjson_mut_val *root = yyjson_mut_obj(doc);
    yyjson_mut_val *verses = yyjson_mut_arr(doc);
    bool ok = root && verses && !canon.failed;
    if (ok) {
      yyjson_mut_doc_set_root(doc, root);
      ok = yyjson_mut_obj_add_strncpy(doc, root, "passage", canon.p ? canon.p : "", canon.len) &&
           yyjson_mut_obj_add_str(doc, root, "version", shape->label) &&
           yyjson_mut_obj_add_val(doc, root, "source", source_value(doc)) &&
           yyjson_mut_obj_add_val(doc, root, "verses", verses);
    }
    // The passage text was copied into the document by yyjson_mut_obj_add_strncpy, so its buffer
    // can go before the loop. Freeing it outside the ok branch covers the failed case too.
    reader_text_free(&canon);
    for (size_t k = 0; ok && k < rows.count; k++) {
      const ReaderRow &row = rows.items[k];
      const VersRef own = {row.book, row.chapter, row.verse};
      char ref[REF_MAX];
      const size_t ref_len = reader_put_verse_ref(ref, own);
      size_t tlen;
      const char *text = reader_verse(fn, shape, &cc, row.book, row.chapter, row.verse, &tlen);
      // ok stays true here, so the check after the loop does not replace this failure with an
      // out-of-memory report.
      if (!text) {
        rc = -1;
        break;
      }
      yyjson_mut_val *o = yyjson_mut_arr_add_obj(doc, verses);
      ok = o && yyjson_mut_obj_add_strncpy(doc, o, "ref", ref, ref_len) &&
           yyjson_mut_obj_add_str(doc, o, "book", reader_book_name(row.book)) &&
           yyjson_mut_obj_add_int(doc, o, "book_number", row.book) &&
           yyjson_mut_obj_add_int(doc, o, "chapter", row.chapter) &&
           yyjson_mut_obj_add_int(doc, o, "verse", row.verse) &&
           yyjson_mut_obj_add_val(doc, o, "text", reader_json_str(doc, text, tlen));
      // The array is added before the list is chosen, so every finished verse has a data field,
      // empty when no word list covers the book or no verse matches.
      yyjson_mut_val *data = ok ? yyjson_mut_obj_add_arr(doc, o, "data") : nullptr;
      ok = data != nullptr;
      const int l = list_for(vid, row.book);
      if (!ok || l < 0) continue;
      uint32_t dv[VERS_MAX_TARGETS];
      const int nd = data_verses(vid, profile, l, own, dv, VERS_MAX_TARGETS);
      const bool own_words = own_text(vid, l);
      const int hebrew = words_list_hebrew((WordList)l);
      for (int i = 0; ok && i < nd; i++) {
        const WordList list = (WordList)l;
        // Only a list's own text can be the same or differ word by word. A translation such as
        // "kjv" skips the lookup and gets "beside".
        const bool differs = own_words && words_differs(list, dv[i], vid);
        char dref[REF_MAX];
        const size_t dref_len = reader_put_verse_ref(dref, words_verse_ref(list, dv[i]));
        yyjson_mut_val *g = yyjson_mut_arr_add_obj(doc, data);
        ok = g && yyjson_mut_obj_add_str(doc, g, "edition", words_list_name(list)) &&
             yyjson_mut_obj_add_strncpy(doc, g, "ref", dref, dref_len) &&
             yyjson_mut_obj_add_str(doc, g, "agreement",
                                    !own_words ? "beside"
                                    : differs  ? "differs"
                                               : "same");
        if (ok && differs)
          ok = yyjson_mut_obj_add_str(
              doc, g, "note",
              "the text and the word data differ in this verse: the words "
              "are the data's and do not pair with the text's word by word");
        yyjson_mut_val *words = ok ? yyjson_mut_obj_add_arr(doc, g, "words") : nullptr;
        ok = words != nullptr;
        const uint32_t nw = words_in_verse(list, dv[i]);
        // w counts from 0 in the tables, while position in the JSON counts from 1.
        for (uint32_t w = 0; ok && w < nw; w++)
          ok = put_word(doc, words, words_form(list, dv[i], w), hebrew, w + 1);
      }
    }
    if (rc == 0 && !ok) rc = reader_oom(fn);
    if (rc == 0) {
      rc = reader_json_finish(fn, doc);
      // reader_json_finish takes the document over whatever it returns; clearing the pointer keeps
      // the free below from releasing it a second time.
      doc = nullptr;
    }
  }
  if (doc) yyjson_mut_doc_free(doc);
  // No document is made when no rows resolve, so the answer for an absent passage is set here,
  // while parsed and set are still alive.
  if (rc == 0 && rows.count == 0) rc = reader_passage_absent(fn, &set, &parsed, empty);
  reader_rows_free(&rows);
  reader_passage_free(&parsed);
  return rc;
}

// ---- the dictionary ------------------------------------------------------------

namespace {

// Sizes both the found arrays and Study::nums, so every entry a key yields fits in a study.
enum { KEY_ENTRIES_MAX = 64 };

// The entries a key names: a number's, or every entry of a lemma. Returns
// how many (0: none), or -1 with the message set.
int key_entries(const char *fn, const char *key, uint32_t *out) {
  // Both routes return positions for words_entry_at. A key that parses as a number but has no
  // entry returns 0 at once and is not tried as a lemma.
  int hebrew, number;
  if (words_parse_number(key, strlen(key), &hebrew, &number)) {
    const WordEntry *e = words_entry(hebrew, number);
    if (!e) return 0;
    // The subtraction turns the pointer into an index, which relies on the entries lying in one
    // contiguous array from words_entry_at(0).
    out[0] = (uint32_t)(e - words_entry_at(0));
    return 1;
  }
  const char *s = key;
  size_t n = strlen(s);
  while (n && (*s == ' ' || *s == '\t')) s++, n--;
  while (n && (s[n - 1] == ' ' || s[n - 1] == '\t')) n--;
  // Only the length marks the end of the trimmed lemma: trailing blanks are still in the string
  // after s + n.
  return words_find_lemma(fn, s, n, out, KEY_ENTRIES_MAX);
}

// orvo_reader_strongs asks for the full form; the word study asks for the short one, which has
// just the number, lemma, transliteration and gloss.
bool put_entry(yyjson_mut_doc *doc, yyjson_mut_val *arr, const WordEntry *e, bool full) {
  yyjson_mut_val *o = yyjson_mut_arr_add_obj(doc, arr);
  char num[16];
  const size_t nl = put_number(num, e->hebrew, e->number);
  bool ok = o && yyjson_mut_obj_add_strncpy(doc, o, "number", num, nl);
  if (ok && full) ok = yyjson_mut_obj_add_str(doc, o, "language", e->hebrew ? "hebrew" : "greek");
  // k indexes both this table and words_entry_field, so the names must stay in the order of the
  // WORDS_F_ constants.
  static const char *const KEYS[WORDS_ENTRY_FIELDS] = {
      "lemma",      "transliteration", "pronunciation", "gloss",
      "derivation", "definition",      "kjv_usage"};
  for (int k = 0; ok && k < WORDS_ENTRY_FIELDS; k++) {
    if (!full && k != WORDS_F_LEMMA && k != WORDS_F_TRANSLIT && k != WORDS_F_GLOSS) continue;
    ok = yyjson_mut_obj_add_str(doc, o, KEYS[k], words_entry_field(e, k));
  }
  if (ok && full) {
    yyjson_mut_val *occ = yyjson_mut_obj_add_obj(doc, o, "occurrences");
    ok = occ != nullptr;
    // Each list gets a key even when its count is 0, so readers of the JSON can rely on all of
    // them being there.
    for (int l = 0; ok && l < WORDS_LIST_COUNT; l++)
      ok = yyjson_mut_obj_add_uint(doc, occ, words_list_name((WordList)l), e->counts[l]);
  }
  return ok;
}

}  // namespace

extern "C" int orvo_reader_strongs(const char *key) {
  const char *fn = FN_STRONGS;
  reader_set_result(nullptr, 0);
  reader_thread_hold();
  if (blank(key)) return reader_fail(ORVO_READER_E_BAD_ARGUMENT, fn, "no number or lemma");
  uint32_t found[KEY_ENTRIES_MAX];
  const int n = key_entries(fn, key, found);
  // A negative count means the lookup failed and has set its own message; zero is an ordinary
  // miss, reported below as a note.
  if (n < 0) return -1;
  char q[READER_QUOTE_SIZE];
  if (n == 0)
    return reader_note(ORVO_READER_E_NOT_FOUND, fn, "no entry for %s",
                       reader_quote(key, strlen(key), q));
  yyjson_mut_doc *doc = reader_doc_new();
  if (!doc) return reader_oom(fn);
  yyjson_mut_val *root = yyjson_mut_obj(doc);
  yyjson_mut_val *entries = yyjson_mut_arr(doc);
  bool ok = root && entries;
  if (ok) {
    yyjson_mut_doc_set_root(doc, root);
    ok = yyjson_mut_obj_add_val(doc, root, "query", reader_json_str(doc, key, strlen(key))) &&
         yyjson_mut_obj_add_val(doc, root, "source", source_value(doc)) &&
         yyjson_mut_obj_add_val(doc, root, "entries", entries);
  }
  for (int i = 0; ok && i < n; i++) ok = put_entry(doc, entries, words_entry_at(found[i]), true);
  if (!ok) {
    // yyjson values live in their document's pool, so this one call also releases arrays that were
    // never attached to the root.
    yyjson_mut_doc_free(doc);
    return reader_oom(fn);
  }
  return reader_json_finish(fn, doc);
}

// ---- word study ------------------------------------------------------------------

namespace {

struct Study {
  WordList list;
  int hebrew;
  int nums[KEY_ENTRIES_MAX];
  int nn;
  ReaderVersionSet set;
  int profile[READER_MAX_VERSIONS];
  ReaderChapterCache cc[READER_MAX_VERSIONS];
  ReaderText text;
  yyjson_mut_doc *doc;
  bool failed;  // a version's text could not be had (message set)
};

// Both values widen to int first, so the difference lies between -65535 and 65535 and cannot
// overflow.
int cmp_u16(const void *a, const void *b) {
  return (int)*(const uint16_t *)a - (int)*(const uint16_t *)b;
}

// True once for a word however many of the study's numbers it has. The counts and the listed words
// both go through this test, so they agree.
bool carries(const Study *s, const WordForm *f) {
  int nums[4];
  const int n = words_form_numbers(f, s->hebrew, nums, 4);
  for (int i = 0; i < n; i++)
    for (int k = 0; k < s->nn; k++)
      if (nums[i] == s->nums[k]) return true;
  return false;
}

// The text of version vi for the data's verse dv (through English verses),
// as "refs" and "texts" entries. false when out of memory (message set).
bool put_texts(Study *s, int vi, VersRef data_ref, yyjson_mut_val *refs, yyjson_mut_val *texts) {
  // Success adds exactly one element to refs and one to texts, null when the version has none of
  // the verses. Element i of both therefore belongs to element i of the versions array.
  const char *fn = FN_STUDY;
  ReaderShape *shape = s->set.v[vi];
  VersRef eng[VERS_MAX_TARGETS];
  const int ne = vers_version_to_english(words_list_profile(s->list), data_ref, eng,
                                         VERS_MAX_TARGETS);
  VersRef own[VERS_MAX_TARGETS];
  int no = 0;
  // The reverse of data_verses: from the list's numbering to English, then to the version's.
  // Repeats are dropped so that a verse's text is not joined to itself.
  for (int i = 0; i < ne; i++) {
    VersRef t[VERS_MAX_TARGETS];
    const int nt = vers_english_to_version(s->profile[vi], eng[i], t, VERS_MAX_TARGETS);
    for (int k = 0; k < nt && no < VERS_MAX_TARGETS; k++) {
      bool seen = false;
      for (int j = 0; j < no; j++)
        seen = seen || (own[j].book == t[k].book && own[j].chapter == t[k].chapter &&
                        own[j].verse == t[k].verse);
      if (!seen) own[no++] = t[k];
    }
  }
  // Only the length is reset, so the buffer's storage serves the next verse and version;
  // orvo_reader_word_study frees it at the end.
  s->text.len = 0;
  int held = 0;
  VersRef first = {0, 0, 0};
  const char *one = nullptr;
  size_t one_len = 0;
  for (int i = 0; i < no; i++) {
    const ReaderBookShape *bs = reader_shape_book(fn, shape, own[i].book);
    // A null shape is a failure and ends the study, while a book, chapter or verse the version
    // does not have is merely skipped. failed tells the caller that a message is already set.
    if (!bs) return s->failed = true, false;
    if (bs->state != 1 || own[i].chapter < 1 || own[i].chapter > bs->chapters) continue;
    if (own[i].verse < 1 || (uint32_t)own[i].verse > reader_verse_count(bs, own[i].chapter))
      continue;
    size_t len;
    const char *t = reader_verse(fn, shape, &s->cc[vi], own[i].book, own[i].chapter, own[i].verse,
                                 &len);
    if (!t) return s->failed = true, false;
    if (held == 0) {
      first = own[i];
      one = t;
      one_len = len;
    } else {
      if (held == 1) reader_text_add(&s->text, one, one_len);
      if (s->text.len && len) reader_text_add(&s->text, " ", 1);
      reader_text_add(&s->text, t, len);
    }
    held++;
  }
  if (s->text.failed) return reader_oom(fn), false;
  yyjson_mut_doc *doc = s->doc;
  if (held == 0) return yyjson_mut_arr_add_null(doc, refs) && yyjson_mut_arr_add_null(doc, texts);
  // The reference names only the first verse found, even when texts holds several joined together.
  char ref[REF_MAX];
  const size_t rl = reader_put_verse_ref(ref, first);
  yyjson_mut_val *t = held == 1 ? reader_json_str(doc, one, one_len)
                                : reader_json_str(doc, s->text.p, s->text.len);
  return yyjson_mut_arr_add_strncpy(doc, refs, ref, rl) && t && yyjson_mut_arr_append(texts, t);
}

}  // namespace

extern "C" int orvo_reader_word_study(const char *key, const char *edition, const char *versions,
                                      int limit) {
  const char *fn = FN_STUDY;
  reader_set_result(nullptr, 0);
  reader_thread_hold();
  if (blank(key)) return reader_fail(ORVO_READER_E_BAD_ARGUMENT, fn, "no number or lemma");
  uint32_t found[KEY_ENTRIES_MAX];
  const int ne = key_entries(fn, key, found);
  if (ne < 0) return -1;
  char q[READER_QUOTE_SIZE];
  if (ne == 0)
    return reader_note(ORVO_READER_E_NOT_FOUND, fn, "no entry for %s",
                       reader_quote(key, strlen(key), q));
  Study st{};
  Study *s = &st;
  // The entries of the key's language: the first entry's.
  s->hebrew = words_entry_at(found[0])->hebrew;
  // A lemma may match entries of both languages, and those unlike the first are left out, since
  // one word list covers one language. The first always matches itself, so nums[0] is set.
  for (int i = 0; i < ne; i++)
    if (words_entry_at(found[i])->hebrew == s->hebrew)
      s->nums[s->nn++] = words_entry_at(found[i])->number;
  int l = s->hebrew ? WORDS_OSHB : WORDS_TR1894;
  if (!blank(edition)) {
    l = words_list_find(edition, strlen(edition));
    if (l < 0)
      return reader_fail(ORVO_READER_E_BAD_ARGUMENT, fn, "unknown edition %s",
                         reader_quote(edition, strlen(edition), q));
    // With G25 and a Hebrew edition the message begins "G25 is Greek" and goes on to name the
    // edition and its language.
    if (words_list_hebrew((WordList)l) != s->hebrew) {
      char num[16];
      put_number(num, s->hebrew, s->nums[0]);
      return reader_fail(ORVO_READER_E_BAD_ARGUMENT, fn, "%s is %s, %s %s", num,
                         s->hebrew ? "Hebrew" : "Greek", words_list_name((WordList)l),
                         words_list_hebrew((WordList)l) ? "Hebrew" : "Greek");
    }
  }
  s->list = (WordList)l;
  if (!blank(versions)) {
    if (reader_open_versions(fn, versions, &s->set) != 0) return -1;
    for (int i = 0; i < s->set.count; i++) s->profile[i] = vers_profile(s->set.v[i]->id);
  }
  // The verses: the union of each number's postings.
  uint16_t *verses = nullptr;
  size_t nv = 0;
  {
    // The first pass adds up the counts to size the buffer and the second copies. Nothing is
    // allocated yet, so a failed lookup can return directly. Asking for at least one element
    // avoids a zero-size request.
    size_t total = 0;
    for (int i = 0; i < s->nn; i++) {
      uint32_t c;
      if (!words_postings(fn, s->list, s->nums[i], &c)) return -1;
      total += c;
    }
    verses = static_cast<uint16_t *>(reader_malloc((total ? total : 1) * sizeof(uint16_t)));
    if (!verses) return reader_oom(fn);
    for (int i = 0; i < s->nn; i++) {
      uint32_t c;
      const uint16_t *p = words_postings(fn, s->list, s->nums[i], &c);
      memcpy(verses + nv, p, c * sizeof(uint16_t));
      nv += c;
    }
    // Numbers can share verses: {3, 9} and {3, 5} sort to 3, 3, 5, 9 and shrink in place to 3, 5,
    // 9. Without this a shared verse would be listed and counted twice. A single number's postings
    // are used in the order they come.
    if (s->nn > 1) {
      qsort(verses, nv, sizeof(uint16_t), cmp_u16);
      size_t kept = 0;
      for (size_t i = 0; i < nv; i++)
        if (!kept || verses[kept - 1] != verses[i]) verses[kept++] = verses[i];
      nv = kept;
    }
  }
  if (nv == 0) {
    reader_free(verses);
    return reader_note(ORVO_READER_E_NOT_FOUND, fn, "%s does not occur in %s",
                       reader_quote(key, strlen(key), q), words_list_name(s->list));
  }
  // The bound applies to all verses found, so a small limit argument does not get a very common
  // word past it.
  if (nv > ORVO_READER_WORDS_VERSES_MAX) {
    reader_free(verses);
    return reader_fail(ORVO_READER_E_LIMIT, fn, "more than %d verses",
                       ORVO_READER_WORDS_VERSES_MAX);
  }
  // Counts per book.
  uint32_t book_verses[67] = {0}, book_words[67] = {0};
  uint32_t occurrences = 0;
  for (size_t i = 0; i < nv; i++) {
    const int b = words_verse_ref(s->list, verses[i]).book;
    book_verses[b]++;
    // A verse with two matching words adds 1 to book_verses and 2 to book_words.
    const uint32_t n = words_in_verse(s->list, verses[i]);
    for (uint32_t w = 0; w < n; w++)
      if (carries(s, words_form(s->list, verses[i], w))) {
        book_words[b]++;
        occurrences++;
      }
  }
  yyjson_mut_doc *doc = reader_doc_new();
  s->doc = doc;
  s->text = ReaderText{nullptr, 0, 0, 0};
  // If the document could not be made, these stay null and ok turns false, so every loop below is
  // skipped and the shared cleanup still runs.
  yyjson_mut_val *root = doc ? yyjson_mut_obj(doc) : nullptr;
  yyjson_mut_val *entries = doc ? yyjson_mut_arr(doc) : nullptr;
  yyjson_mut_val *books = doc ? yyjson_mut_arr(doc) : nullptr;
  yyjson_mut_val *vlist = doc ? yyjson_mut_arr(doc) : nullptr;
  yyjson_mut_val *rows = doc ? yyjson_mut_arr(doc) : nullptr;
  bool ok = root && entries && books && vlist && rows;
  if (ok) {
    yyjson_mut_doc_set_root(doc, root);
    // The arrays are attached while empty and filled later, which fixes the order of the keys.
    // verse_count and occurrences cover every verse found, not just those shown.
    ok = yyjson_mut_obj_add_val(doc, root, "query", reader_json_str(doc, key, strlen(key))) &&
         yyjson_mut_obj_add_str(doc, root, "edition", words_list_name(s->list)) &&
         yyjson_mut_obj_add_val(doc, root, "source", source_value(doc)) &&
         yyjson_mut_obj_add_val(doc, root, "entries", entries) &&
         yyjson_mut_obj_add_uint(doc, root, "verse_count", nv) &&
         yyjson_mut_obj_add_uint(doc, root, "occurrences", occurrences) &&
         yyjson_mut_obj_add_val(doc, root, "versions", vlist) &&
         yyjson_mut_obj_add_int(doc, root, "limit", limit > 0 ? limit : 0) &&
         yyjson_mut_obj_add_val(doc, root, "books", books) &&
         yyjson_mut_obj_add_val(doc, root, "verses", rows);
  }
  for (int i = 0; ok && i < s->nn; i++)
    ok = put_entry(doc, entries, words_entry(s->hebrew, s->nums[i]), false);
  for (int i = 0; ok && i < s->set.count; i++)
    ok = yyjson_mut_arr_add_str(doc, vlist, s->set.v[i]->label);
  for (int b = 1; ok && b <= 66; b++) {
    // Books without a match are left out.
    if (!book_verses[b]) continue;
    yyjson_mut_val *o = yyjson_mut_arr_add_obj(doc, books);
    ok = o && yyjson_mut_obj_add_str(doc, o, "book", reader_book_name(b)) &&
         yyjson_mut_obj_add_int(doc, o, "book_number", b) &&
         yyjson_mut_obj_add_uint(doc, o, "verses", book_verses[b]) &&
         yyjson_mut_obj_add_uint(doc, o, "occurrences", book_words[b]);
  }
  // With 120 verses, a limit of 50 shows 50, while 0, a negative limit or 200 shows all 120. The
  // books list still counts all 120.
  const size_t shown = limit > 0 && (size_t)limit < nv ? (size_t)limit : nv;
  for (size_t i = 0; ok && i < shown; i++) {
    const VersRef r = words_verse_ref(s->list, verses[i]);
    char ref[REF_MAX];
    const size_t rl = reader_put_verse_ref(ref, r);
    yyjson_mut_val *o = yyjson_mut_arr_add_obj(doc, rows);
    ok = o && yyjson_mut_obj_add_strncpy(doc, o, "ref", ref, rl) &&
         yyjson_mut_obj_add_int(doc, o, "book_number", r.book) &&
         yyjson_mut_obj_add_int(doc, o, "chapter", r.chapter) &&
         yyjson_mut_obj_add_int(doc, o, "verse", r.verse);
    yyjson_mut_val *words = ok ? yyjson_mut_obj_add_arr(doc, o, "words") : nullptr;
    ok = words != nullptr;
    const uint32_t n = words_in_verse(s->list, verses[i]);
    for (uint32_t w = 0; ok && w < n; w++) {
      const WordForm *f = words_form(s->list, verses[i], w);
      // w keeps counting over words that do not match, so position is the word's place in the
      // whole verse, as in orvo_reader_words.
      if (!carries(s, f)) continue;
      yyjson_mut_val *wo = yyjson_mut_arr_add_obj(doc, words);
      char text[TEXT_MAX];
      const size_t tl = words_text(f, s->hebrew, 0, text, sizeof text);
      ok = wo && yyjson_mut_obj_add_uint(doc, wo, "position", w + 1) &&
           yyjson_mut_obj_add_strncpy(doc, wo, "surface", text, tl) &&
           yyjson_mut_obj_add_str(doc, wo, "morph", words_string(f->morph));
    }
    // Without versions the row has no refs or texts fields at all, rather than empty ones.
    if (!ok || s->set.count == 0) continue;
    yyjson_mut_val *refs = yyjson_mut_obj_add_arr(doc, o, "refs");
    yyjson_mut_val *texts = yyjson_mut_obj_add_arr(doc, o, "texts");
    ok = refs && texts;
    for (int vi = 0; ok && vi < s->set.count; vi++) ok = put_texts(s, vi, r, refs, texts);
  }
  // Both buffers are released before any status is looked at, so the three returns below need not
  // repeat it.
  reader_free(verses);
  reader_text_free(&s->text);
  if (!doc) return reader_oom(fn);
  if (!ok) {
    yyjson_mut_doc_free(doc);
    // When a version's text could not be had, its message is kept; any other failure here is
    // reported as out of memory.
    return s->failed ? -1 : reader_oom(fn);
  }
  return reader_json_finish(fn, doc);
}
