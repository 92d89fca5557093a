// Field terms of the search language over the word tables:
//   strongs:G25   the verses where a word carries the number;
//   lemma:ἀγαπάω  the same for every entry of the lemma (case, accents and
//                 points ignored);
//   morph:V-AAI   the verses where a word's parsing is what is asked: a code
//                 or its first parts, or plain words ("aorist imperative");
//                 a Strong's number first ("G25 participle", "H1254,Vq")
//                 asks it of the words that carry that number.
// The words are those of the version's verses as orvo_reader_words pairs
// them: OSHB for the Old Testament, RP2018 for byz's New Testament, TR1894
// for any other's, each verse of the data taken to the version's own verses
// through the alignment of versions.
#include "field_terms.h"

#include <stdlib.h>
#include <string.h>

#include "morph.h"
#include "orvo_ascii.h"
#include "reader_context.h"
#include "versification.h"
#include "words.h"

namespace {

enum Field { F_NONE = -1, F_STRONGS, F_LEMMA, F_MORPH };

int field_of(const char *name, size_t n) {
  static const char *const NAMES[] = {"strongs", "lemma", "morph"};
  for (int i = 0; i < 3; i++)
    if (orvo_ascii_equal_n(name, n, NAMES[i], strlen(NAMES[i]))) return i;
  return F_NONE;
}

// The verse ordinal of a version's own verse, or -1 when it lacks it.
long ordinal_of(const ReaderShape *v, VersRef r) {
  if (r.book < 1 || r.book > READER_BOOK_COUNT || r.verse < 1) return -1;
  const ReaderBookShape &b = v->books[r.book - 1];
  if (b.state != 1 || r.chapter < 1 || r.chapter > b.chapters) return -1;
  if ((uint32_t)r.verse > b.verses[r.chapter - 1]) return -1;
  return (long)(v->chapter_first[v->book_chapters[r.book] + (uint32_t)r.chapter - 1] +
                (uint32_t)r.verse - 1);
}

bool same_numbering(const ReaderShape *v, WordList l) {
  if (l == WORDS_OSHB) return orvo_ascii_equal(v->id, "wlc") || orvo_ascii_equal(v->id, "bhs");
  if (l == WORDS_RP2018) return orvo_ascii_equal(v->id, "byz");
  return false;
}

// Appends the version's ordinals of the data's verse vi of list l.
bool add_verse(const ReaderShape *v, int profile, WordList l, uint32_t vi, U32List *out) {
  const VersRef r = words_verse_ref(l, vi);
  if (same_numbering(v, l)) {
    const long k = ordinal_of(v, r);
    return k < 0 || u32_push(out, (uint32_t)k);
  }
  VersRef eng[VERS_MAX_TARGETS];
  const int ne = vers_version_to_english(words_list_profile(l), r, eng, VERS_MAX_TARGETS);
  for (int i = 0; i < ne; i++) {
    VersRef t[VERS_MAX_TARGETS];
    const int nt = vers_english_to_version(profile, eng[i], t, VERS_MAX_TARGETS);
    for (int k = 0; k < nt; k++) {
      const long o = ordinal_of(v, t[k]);
      if (o >= 0 && !u32_push(out, (uint32_t)o)) return false;
    }
  }
  return true;
}

int cmp_u32(const void *a, const void *b) {
  const uint32_t x = *(const uint32_t *)a, y = *(const uint32_t *)b;
  return x < y ? -1 : x > y;
}

// Sorts out[from..] and keeps each ordinal once.
void sort_unique(U32List *out, size_t from) {
  uint32_t *p = out->items + from;
  const size_t n = out->count - from;
  if (n < 2) return;
  qsort(p, n, sizeof(uint32_t), cmp_u32);
  size_t kept = 1;
  for (size_t i = 1; i < n; i++)
    if (p[i] != p[kept - 1]) p[kept++] = p[i];
  out->count = from + kept;
}

// Whether a form carries Strong's number n.
bool carries(const WordForm *f, int hebrew, int n) {
  int nums[4];
  const int c = words_form_numbers(f, hebrew, nums, 4);
  for (int i = 0; i < c; i++)
    if (nums[i] == n) return true;
  return false;
}

// The lists whose words v's verses are paired with.
int lists_of(const ReaderShape *v, WordList *out) {
  out[0] = WORDS_OSHB;
  out[1] = orvo_ascii_equal(v->id, "byz") ? WORDS_RP2018 : WORDS_TR1894;
  return 2;
}

}  // namespace

int reader_field_known(const char *name, size_t n) { return field_of(name, n) != F_NONE; }

int reader_field_verses(const char *fn, const char *name, size_t name_len, const char *value,
                        size_t value_len, const ReaderShape *v, U32List *out) {
  const int field = field_of(name, name_len);
  char q[READER_QUOTE_SIZE];
  if (field == F_NONE)
    return reader_fail(ORVO_READER_E_BAD_ARGUMENT, fn, "unknown field %s",
                       reader_quote(name, name_len, q));
  if (!v || v->row < 0 || !v->chapter_first) return 0;  // the current version has no word data
  const int profile = vers_profile(v->id);
  const size_t from = out->count;
  WordList lists[2];
  const int nl = lists_of(v, lists);

  if (field == F_STRONGS || field == F_LEMMA) {
    int nums[64], hebrew[64], nn = 0;
    if (field == F_STRONGS) {
      if (!words_parse_number(value, value_len, &hebrew[0], &nums[0]))
        return reader_fail(ORVO_READER_E_BAD_ARGUMENT, fn, "not a Strong's number: %s",
                           reader_quote(value, value_len, q));
      nn = 1;
    } else {
      uint32_t found[64];
      const int n = words_find_lemma(fn, value, value_len, found, 64);
      if (n < 0) return -1;
      for (int i = 0; i < n; i++) {
        const WordEntry *e = words_entry_at(found[i]);
        nums[nn] = e->number;
        hebrew[nn++] = e->hebrew;
      }
    }
    for (int i = 0; i < nn; i++) {
      const WordList l = lists[hebrew[i] ? 0 : 1];
      uint32_t count;
      const uint16_t *p = words_postings(fn, l, nums[i], &count);
      if (!p) return -1;
      for (uint32_t k = 0; k < count; k++)
        if (!add_verse(v, profile, l, p[k], out)) return reader_oom(fn);
    }
    sort_unique(out, from);
    return 0;
  }

  // A leading Strong's number: the same word must carry it.
  int only_hebrew = -1, only = 0;
  {
    size_t i = 0;
    while (i < value_len && value[i] == ' ') i++;
    size_t e = i;
    while (e < value_len && value[e] != ' ' && value[e] != ',' && value[e] != '+') e++;
    int h, n;
    if (e < value_len && words_parse_number(value + i, e - i, &h, &n)) {
      only_hebrew = h;
      only = n;
      while (e < value_len && (value[e] == ' ' || value[e] == ',' || value[e] == '+')) e++;
      value += e;
      value_len -= e;
    }
  }
  MorphQuery mq;
  if (morph_query_parse(value, value_len, &mq) != 0)
    return reader_fail(ORVO_READER_E_BAD_ARGUMENT, fn, "not a parsing code or words: %s",
                       reader_quote(value, value_len, q));
  // Each code is matched once: a verdict per string index (0 unknown, 1
  // no, 2 yes).
  uint8_t *verdict = static_cast<uint8_t *>(reader_malloc(65536));
  if (!verdict) return reader_oom(fn);
  for (int li = 0; li < nl; li++) {
    const WordList l = lists[li];
    const int heb = words_list_hebrew(l);
    if (only_hebrew >= 0 && only_hebrew != heb) continue;
    memset(verdict, 0, 65536);
    const uint32_t verses = words_verse_count(l);
    for (uint32_t vi = 0; vi < verses; vi++) {
      const uint32_t n = words_in_verse(l, vi);
      bool hit = false;
      for (uint32_t k = 0; k < n && !hit; k++) {
        const WordForm *f = words_form(l, vi, k);
        if (only && !carries(f, heb, only)) continue;
        const uint16_t m = f->morph;
        if (!verdict[m]) verdict[m] = morph_matches(&mq, words_string(m), heb) ? 2 : 1;
        hit = verdict[m] == 2;
      }
      if (hit && !add_verse(v, profile, l, vi, out)) {
        reader_free(verdict);
        return reader_oom(fn);
      }
    }
  }
  reader_free(verdict);
  sort_unique(out, from);
  return 0;
}
