// Reading the word tables where they lie, and the two indexes built from
// them once per process (reader/once.h): the postings of each list, and the
// dictionary's entries in order of their folded lemmas.
#include "words.h"

#include <stdlib.h>
#include <string.h>

#include "fold.h"
#include "once.h"
#include "orvo_ascii.h"
#include "reader_context.h"

namespace {

// Offsets in this table count bytes from the start of words_blob, except string and field offsets,
// which count from T.pool.
const WordsTable &T = words_table;

// Views the blob in place without copying, so an offset passed here must fall on an address
// aligned for X.
template <class X>
const X *at(uint32_t off) {
  return reinterpret_cast<const X *>(words_blob + off);
}

const WordForm *forms(int hebrew) { return at<WordForm>(hebrew ? T.hebrew_form : T.greek_form); }

// The form number of word i. Greek numbers are plain 16-bit values, while Hebrew ones are packed
// at hebrew_word_bits each with no gaps, so a number may straddle bytes.
uint32_t word_at(int hebrew, uint32_t i) {
  if (!hebrew) return at<uint16_t>(T.greek_words)[i];
  const uint64_t pos = (uint64_t)i * T.hebrew_word_bits;
  uint64_t w;
  // Loads from the byte where the field begins; the shift below then drops the 0 to 7 bits of the
  // word before. With 15-bit fields, word 3 begins at bit 45: byte 5, shift 5. The last words read
  // past their own bytes, which is why the blob needs the padding.
  memcpy(&w, words_blob + T.hebrew_words + (pos >> 3), sizeof w);  // 8 bytes of padding
  return (uint32_t)((w >> (pos & 7)) & ((UINT64_C(1) << T.hebrew_word_bits) - 1));
}

// Indexed by WordList, so the order must match that enum; words_list_find returns the position as
// a list number.
const char *const LIST_NAMES[WORDS_LIST_COUNT] = {"OSHB", "RP2018", "TR1550", "TR1894"};

}  // namespace

const char *words_list_name(WordList l) { return LIST_NAMES[l]; }

int words_list_find(const char *name, size_t n) {
  for (int i = 0; i < WORDS_LIST_COUNT; i++)
    if (orvo_ascii_equal_n(name, n, LIST_NAMES[i], strlen(LIST_NAMES[i]))) return i;
  return -1;
}

int words_list_profile(WordList l) {
  // OSHB is numbered as wlc, RP2018 as byz; the TR lists as the King James.
  static const int oshb = vers_profile("wlc"), rp = vers_profile("byz");
  return l == WORDS_OSHB ? oshb : l == WORDS_RP2018 ? rp : 0;
}

uint32_t words_verse_count(WordList l) { return T.list[l].verses; }

long words_verse_index(WordList l, int book, int chapter, int verse) {
  // Each part must fit its 8 bits of the key, or it would spill into the next part and match
  // another verse.
  if (book < 1 || book > 255 || chapter < 1 || chapter > 255 || verse < 1 || verse > 255) return -1;
  // The layout words_verse_ref unpacks: book 1, chapter 2, verse 3 is 0x010203. Ascending keys are
  // therefore in book, chapter, verse order, which the binary search needs.
  const uint32_t key = words_ref_pack(book, chapter, verse);
  const uint32_t *refs = at<uint32_t>(T.list[l].verse_ref);
  uint32_t lo = 0, hi = T.list[l].verses;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (refs[mid] < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < T.list[l].verses && refs[lo] == key ? (long)lo : -1;
}

VersRef words_verse_ref(WordList l, uint32_t vi) {
  const uint32_t r = at<uint32_t>(T.list[l].verse_ref)[vi];
  return VersRef{(int)(r >> 16), (int)((r >> 8) & 0xFF), (int)(r & 0xFF)};
}

uint32_t words_in_verse(WordList l, uint32_t vi) { return at<uint8_t>(T.list[l].verse_len)[vi]; }

// Word k of verse vi. Neither is checked: k must be below words_in_verse, or the result belongs to
// a later verse.
const WordForm *words_form(WordList l, uint32_t vi, uint32_t k) {
  const int hebrew = words_list_hebrew(l);
  // Counts from the start of the language's word table, which the Greek lists share.
  const uint32_t first = at<uint32_t>(T.list[l].verse_word)[vi];
  return forms(hebrew) + word_at(hebrew, first + k);
}

// Writes at most max distinct numbers to out and returns how many. The form's own number comes
// first; a Greek form marked multi adds those in its lemma string. With strongs 5 and lemma "G5
// G12", out becomes 5, 12.
int words_form_numbers(const WordForm *f, int hebrew, int *out, int max) {
  int n = 0;
  if (f->strongs && max > 0) out[n++] = f->strongs;
  if (hebrew || !f->multi) return n;
  for (const char *s = words_string(f->lemma); *s && n < max; s++) {
    if (*s != 'G') continue;
    // atoi stops at the first non-digit, so the rest of the lemma string does no harm; a G without
    // digits gives 0 and is dropped below.
    const int v = atoi(s + 1);
    bool seen = false;
    for (int i = 0; i < n; i++) seen = seen || out[i] == v;
    if (v > 0 && v <= WORDS_GREEK_MAX && !seen) out[n++] = v;
  }
  return n;
}

// Looks vi up in an ascending list of verse ordinals. OSHB has a second list, used when the
// version is bhs.
int words_differs(WordList l, uint32_t vi, const char *version_id) {
  const WordListTable &t = T.list[l];
  uint32_t off = t.differs, n = t.differs_count;
  if (l == WORDS_OSHB && version_id && orvo_ascii_equal(version_id, "bhs")) {
    off = t.differs_bhs;
    n = t.differs_bhs_count;
  }
  const uint16_t *d = at<uint16_t>(off);
  uint32_t lo = 0, hi = n;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (d[mid] < vi)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < n && d[lo] == vi;
}

const char *words_pool(uint32_t off) {
  return reinterpret_cast<const char *>(words_blob + T.pool + off);
}

const char *words_string(uint16_t index) { return words_pool(at<uint32_t>(T.strings)[index]); }

// Writes the form's text as UTF-8, cut to fit size, and returns its length without the NUL. With
// size 0 nothing is written, not even the NUL.
size_t words_text(const WordForm *f, int hebrew, int keep_dividers, char *out, size_t size) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(words_pool(f->text));
  size_t len = 0;
  if (size == 0) return 0;
  for (; *s; s++) {
    if (*s == '/' && !keep_dividers) continue;
    if (!hebrew || *s < 0x80) {
      if (len + 1 >= size) break;
      out[len++] = (char)*s;
      continue;
    }
    // Hebrew is stored one byte per character: 0xD0 becomes U+05E0, written 0xD7 0xA0. The highest
    // byte gives U+060F, so two bytes are enough.
    const unsigned cp = *s - 0x80u + 0x0590u;  // two bytes of UTF-8
    // Stops before a character that would not fit whole with the NUL, so a Hebrew letter is never
    // split.
    if (len + 2 >= size) break;
    out[len++] = (char)(0xC0 | (cp >> 6));
    out[len++] = (char)(0x80 | (cp & 0x3F));
  }
  out[len] = '\0';
  return len;
}

// ---- the dictionary -------------------------------------------------------

uint32_t words_entry_count(void) { return T.entries; }

const WordEntry *words_entry_at(uint32_t i) { return at<WordEntry>(T.entry) + i; }

const WordEntry *words_entry(int hebrew, int number) {
  const WordEntry *e = at<WordEntry>(T.entry);
  uint32_t lo = 0, hi = T.entries;
  // Hebrew entries come first, then Greek, each ascending.
  const uint32_t key = (uint32_t)(hebrew ? 0 : 1) << 16 | (uint32_t)number;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    // Must build the key exactly as above. Hebrew 8000 is 8000 and Greek 5 is 65541, so Hebrew
    // sorts before Greek.
    const uint32_t k = (uint32_t)(e[mid].hebrew ? 0 : 1) << 16 | e[mid].number;
    if (k < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  // The search stops at the first entry not below the key, which may be a neighbour, so number and
  // language are both compared again.
  if (lo < T.entries && e[lo].number == number && (e[lo].hebrew != 0) == (hebrew != 0))
    return e + lo;
  return nullptr;
}

// Fields lie back to back, each ended by a NUL, and an empty one still takes its NUL. k is not
// checked against the number of fields.
const char *words_entry_field(const WordEntry *e, int k) {
  const char *s = words_pool(e->fields);
  for (int i = 0; i < k; i++) s += strlen(s) + 1;
  return s;
}

// Reads a letter and digits, such as "G25" or " h0025 " (both number 25). Returns 0 on anything
// else and then leaves *hebrew and *number untouched.
int words_parse_number(const char *s, size_t n, int *hebrew, int *number) {
  while (n && (*s == ' ' || *s == '\t')) s++, n--;
  while (n && (s[n - 1] == ' ' || s[n - 1] == '\t')) n--;
  // A letter and one to six digits, so v stays at or below 999999 and cannot overflow.
  if (n < 2 || n > 7) return 0;
  const char c = (char)(s[0] | 0x20);
  if (c != 'h' && c != 'g') return 0;
  long v = 0;
  for (size_t i = 1; i < n; i++) {
    if (s[i] < '0' || s[i] > '9') return 0;
    v = v * 10 + (s[i] - '0');
  }
  if (v < 1 || v > (c == 'h' ? WORDS_HEBREW_MAX : WORDS_GREEK_MAX)) return 0;
  *hebrew = c == 'h';
  *number = (int)v;
  return 1;
}

namespace {

// Folds s[0..n) (case and marks) into out; -1 when out of memory.
int fold_lemma(FoldMemo *memo, const char *s, size_t n, FoldBuf *out) {
  // fold_append adds at the end, so the length is reset to reuse one buffer for many lemmas.
  out->len = 0;
  return fold_append(memo, s, n, out);
}

struct LemmaIndex {
  char *folded;     // every entry's folded lemma, each followed by a NUL
  uint32_t *start;  // [entries]: where entry i's fold begins
  uint32_t *order;  // entries sorted by fold, then number order
};

// qsort passes no context to its comparison, hence a global.
const LemmaIndex *g_sort_index;  // for the comparison of qsort during the build

int cmp_lemma(const void *a, const void *b) {
  const LemmaIndex *x = g_sort_index;
  const uint32_t i = *(const uint32_t *)a, j = *(const uint32_t *)b;
  const int c = strcmp(x->folded + x->start[i], x->folded + x->start[j]);
  // Entries with equal folds keep entry order; qsort alone would leave their order open.
  return c ? c : (i < j ? -1 : i > j);
}

void *build_lemmas(void *ctx) {
  const char *fn = static_cast<const char *>(ctx);
  FoldMemo *memo = fold_memo_new(FOLD_CASE | FOLD_MARKS);
  LemmaIndex *x = static_cast<LemmaIndex *>(reader_malloc(sizeof(LemmaIndex)));
  uint32_t *start = static_cast<uint32_t *>(reader_malloc(T.entries * sizeof(uint32_t)));
  uint32_t *order = static_cast<uint32_t *>(reader_malloc(T.entries * sizeof(uint32_t)));
  FoldBuf all = {nullptr, 0, 0}, one = {nullptr, 0, 0};
  bool ok = memo && x && start && order;
  for (uint32_t i = 0; ok && i < T.entries; i++) {
    const char *lemma = words_entry_field(words_entry_at(i), WORDS_F_LEMMA);
    ok = fold_lemma(memo, lemma, strlen(lemma), &one) == 0 &&
         fold_buf_reserve(&all, one.len + 1) == 0;
    if (!ok) break;
    // An offset and not a pointer, since all.data may move as it grows.
    start[i] = (uint32_t)all.len;
    memcpy(all.data + all.len, one.data, one.len);
    all.len += one.len;
    all.data[all.len++] = '\0';
    order[i] = i;
  }
  fold_buf_free(&one);
  fold_memo_free(memo);
  if (!ok) {
    fold_buf_free(&all);
    reader_free(x);
    reader_free(start);
    reader_free(order);
    reader_oom(fn);
    return nullptr;
  }
  x->folded = all.data;
  x->start = start;
  x->order = order;
  // The build runs under the once module's lock, so the sort's global is
  // used by one build at a time.
  g_sort_index = x;
  qsort(order, T.entries, sizeof(uint32_t), cmp_lemma);
  g_sort_index = nullptr;
  return x;
}

ReaderOnce g_lemmas;

}  // namespace

// Puts up to max entry indices whose whole fold equals that of s into out and returns their count,
// or -1 when the index cannot be built. A key that is only the beginning of a lemma does not match
// it.
int words_find_lemma(const char *fn, const char *s, size_t n, uint32_t *out, int max) {
  const LemmaIndex *x = static_cast<const LemmaIndex *>(
      reader_once(&g_lemmas, build_lemmas, const_cast<char *>(fn)));
  if (!x) return -1;
  FoldMemo *memo = fold_memo_new(FOLD_CASE | FOLD_MARKS);
  FoldBuf key = {nullptr, 0, 0};
  if (!memo || fold_lemma(memo, s, n, &key) != 0 || fold_buf_reserve(&key, 1) != 0) {
    fold_memo_free(memo);
    fold_buf_free(&key);
    return reader_oom(fn);
  }
  fold_memo_free(memo);
  key.data[key.len] = '\0';
  // The first entry whose fold is not below the key.
  uint32_t lo = 0, hi = T.entries;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (strcmp(x->folded + x->start[x->order[mid]], key.data) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  int found = 0;
  // A key that folds to nothing finds nothing.
  for (; key.len && lo < T.entries && found < max; lo++) {
    if (strcmp(x->folded + x->start[x->order[lo]], key.data) != 0) break;
    out[found++] = x->order[lo];
  }
  fold_buf_free(&key);
  // dictionary order
  for (int i = 1; i < found; i++)
    for (int j = i; j > 0 && out[j - 1] > out[j]; j--) {
      const uint32_t t = out[j];
      out[j] = out[j - 1];
      out[j - 1] = t;
    }
  return found;
}

// ---- postings -------------------------------------------------------------

namespace {

struct Postings {
  // Number k's verses are verse[start[k] .. start[k + 1]), so the highest number needs one more
  // entry after it.
  uint32_t *start;  // [max + 2]
  uint16_t *verse;
};

struct PostingsBuild {
  const char *fn;
  WordList list;
};

void *build_postings(void *ctx) {
  const PostingsBuild *b = static_cast<const PostingsBuild *>(ctx);
  const WordList l = b->list;
  const int hebrew = words_list_hebrew(l);
  const int max = hebrew ? WORDS_HEBREW_MAX : WORDS_GREEK_MAX;
  Postings *p = static_cast<Postings *>(reader_malloc(sizeof(Postings)));
  uint32_t *start = static_cast<uint32_t *>(reader_malloc(((size_t)max + 2) * sizeof(uint32_t)));
  uint32_t *last = static_cast<uint32_t *>(reader_malloc(((size_t)max + 1) * sizeof(uint32_t)));
  if (!p || !start || !last) {
    reader_free(p);
    reader_free(start);
    reader_free(last);
    reader_oom(b->fn);
    return nullptr;
  }
  const uint32_t verses = T.list[l].verses;
  // Two passes over the words: count each number's verses, then fill.
  for (int pass = 0; pass < 2; pass++) {
    // last[k] is the latest verse in which k was seen, so a number repeated in a verse is posted
    // once. It must be reset for the second pass, or each number's final verse would look already
    // seen and be left out.
    for (int k = 0; k <= max; k++) last[k] = UINT32_MAX;
    if (pass == 1) {
      uint32_t sum = 0;
      for (int k = 0; k <= max + 1; k++) {
        // Turns counts into starts: with max 2, counts 0, 2, 1, 0 become 0, 0, 2, 3 and sum is 3.
        const uint32_t c = start[k];
        start[k] = sum;
        sum += c;
      }
      // Asks for at least one element, so that null can only mean out of memory.
      p->verse = static_cast<uint16_t *>(reader_malloc((sum ? sum : 1) * sizeof(uint16_t)));
      if (!p->verse) {
        reader_free(p);
        reader_free(start);
        reader_free(last);
        reader_oom(b->fn);
        return nullptr;
      }
    } else {
      memset(start, 0, ((size_t)max + 2) * sizeof(uint32_t));
    }
    for (uint32_t v = 0; v < verses; v++) {
      const uint32_t n = words_in_verse(l, v);
      for (uint32_t k = 0; k < n; k++) {
        int nums[4];
        // Both passes must take the same numbers from a form, or the fill would overrun the
        // counted runs.
        const int c = words_form_numbers(words_form(l, v, k), hebrew, nums, 4);
        for (int i = 0; i < c; i++) {
          if (last[nums[i]] == v) continue;
          last[nums[i]] = v;
          if (pass == 0)
            start[nums[i]]++;
          else
            p->verse[start[nums[i]]++] = (uint16_t)v;
        }
      }
    }
  }
  // start[k] now ends number k's run: shift back to starts.
  for (int k = max + 1; k > 0; k--) start[k] = start[k - 1];
  start[0] = 0;
  reader_free(last);
  p->start = start;
  return p;
}

ReaderOnce g_postings[WORDS_LIST_COUNT];

}  // namespace

// The ascending verse ordinals that hold number, owned by the kept index and not to be freed by
// the caller.
const uint16_t *words_postings(const char *fn, WordList l, int number, uint32_t *count) {
  PostingsBuild b = {fn, l};
  const Postings *p = static_cast<const Postings *>(
      reader_once(&g_postings[l], build_postings, &b));
  *count = 0;
  if (!p) return nullptr;
  const int max = words_list_hebrew(l) ? WORDS_HEBREW_MAX : WORDS_GREEK_MAX;
  // Out of range gives a non-null pointer with count 0, so null stays the sign of failure.
  if (number < 1 || number > max) return p->verse;
  *count = p->start[number + 1] - p->start[number];
  return p->verse + p->start[number];
}
