// The reader's one door to the core: the catalogue, the corpora of the
// built-in versions, the current version read through the core, verse texts
// and the kinds of core failures.
#include "door.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "orvo_ascii.h"
#include "orvo_decimal.h"
#include "orvo_utf8.h"
#include "reader_context.h"
#include "messages.h"
#include "hash.h"
#include "once.h"
#include "parallel.h"
#include "u32list.h"
#include "orvo_bible.h"
#include "yyjson.h"

namespace {

enum { CATALOGUE_MAX = 128, CATALOGUE_ID_SIZE = 32, CATALOGUE_LANG_SIZE = 16 };
// Slots of the catalogue's table of ids (rows + 1, by the hash of the id in
// lower case), kept at most a quarter full.
enum { CATALOGUE_SLOTS = 4 * CATALOGUE_MAX };

// ---- kinds of core failures ------------------------------------------------

// The core reports failures as text only; this table is the one place that
// reads it. Every message of the core is here.
ReaderCode kind_of_core(const char *message) {
  static const struct {
    const char *message;
    ReaderCode code;
  } KINDS[] = {
      {ORVO_MSG_LOAD_NULL, ORVO_READER_E_BAD_ARGUMENT},
      {ORVO_MSG_LOAD_UNKNOWN, ORVO_READER_E_UNKNOWN_VERSION},
      {ORVO_MSG_LOAD_FULL, ORVO_READER_E_LIMIT},
      {ORVO_MSG_LOAD_OOM, ORVO_READER_E_NO_MEMORY},
      {ORVO_MSG_LOAD_TOO_SMALL, ORVO_READER_E_IO},
      {ORVO_MSG_LOAD_CORRUPT, ORVO_READER_E_IO},
      {ORVO_MSG_LOAD_BAD_MAGIC, ORVO_READER_E_IO},
      {ORVO_MSG_LOAD_BAD_COUNTS, ORVO_READER_E_IO},
      {ORVO_MSG_LOAD_TRUNCATED_BLOB, ORVO_READER_E_IO},
      {ORVO_MSG_LOAD_TRUNCATED_DATA, ORVO_READER_E_IO},
      {ORVO_MSG_LOAD_INCONSISTENT, ORVO_READER_E_IO},
      {ORVO_MSG_LOOKUP_NULL, ORVO_READER_E_BAD_ARGUMENT},
      {ORVO_MSG_LOOKUP_NO_VERSION, ORVO_READER_E_NO_VERSION},
      {ORVO_MSG_LOOKUP_SYNTAX, ORVO_READER_E_MALFORMED},
      {ORVO_MSG_LOOKUP_UNKNOWN_BOOK, ORVO_READER_E_UNKNOWN_BOOK},
      {ORVO_MSG_LOOKUP_NO_BOOK, ORVO_READER_E_NOT_IN_VERSION},
      {ORVO_MSG_LOOKUP_NO_CHAPTER, ORVO_READER_E_NOT_IN_VERSION},
      {ORVO_MSG_LOOKUP_NO_VERSE, ORVO_READER_E_NOT_IN_VERSION},
      {ORVO_MSG_LOOKUP_NO_TEXT, ORVO_READER_E_NOT_IN_VERSION},
      {ORVO_MSG_TEXT_NO_VERSION, ORVO_READER_E_NO_VERSION},
      {ORVO_MSG_TEXT_UNKNOWN_BOOK, ORVO_READER_E_UNKNOWN_BOOK},
      {ORVO_MSG_TEXT_NO_BOOK, ORVO_READER_E_NOT_IN_VERSION},
      {ORVO_MSG_TEXT_NO_VERSE, ORVO_READER_E_NOT_IN_VERSION},
      {ORVO_MSG_CHAPTER_NO_VERSION, ORVO_READER_E_NO_VERSION},
      {ORVO_MSG_CHAPTER_UNKNOWN_BOOK, ORVO_READER_E_UNKNOWN_BOOK},
      {ORVO_MSG_CHAPTER_NO_BOOK, ORVO_READER_E_NOT_IN_VERSION},
      {ORVO_MSG_CHAPTER_NO_CHAPTER, ORVO_READER_E_NOT_IN_VERSION},
      {ORVO_MSG_SEARCH_EMPTY, ORVO_READER_E_BAD_ARGUMENT},
      {ORVO_MSG_SEARCH_SHORT, ORVO_READER_E_BAD_ARGUMENT},
      {ORVO_MSG_SEARCH_HIT_LIMIT, ORVO_READER_E_LIMIT},
      {ORVO_MSG_FIELD_INDEX, ORVO_READER_E_BAD_ARGUMENT},
      {ORVO_MSG_FIELD_UNKNOWN, ORVO_READER_E_BAD_ARGUMENT},
      {ORVO_MSG_XREF_NULL, ORVO_READER_E_BAD_ARGUMENT},
      {ORVO_MSG_XREF_SYNTAX, ORVO_READER_E_MALFORMED},
      {ORVO_MSG_XREF_UNKNOWN_BOOK, ORVO_READER_E_UNKNOWN_BOOK},
      {ORVO_MSG_XREF_OOM, ORVO_READER_E_NO_MEMORY},
      {ORVO_MSG_IMPORT_NULL, ORVO_READER_E_BAD_ARGUMENT},
      {ORVO_MSG_IMPORT_OPEN, ORVO_READER_E_IO},
      {ORVO_MSG_IMPORT_SIZE, ORVO_READER_E_IO},
      {ORVO_MSG_IMPORT_OOM, ORVO_READER_E_NO_MEMORY},
      {ORVO_MSG_IMPORT_EMPTY, ORVO_READER_E_MALFORMED},
      {ORVO_MSG_IMPORT_FULL, ORVO_READER_E_LIMIT},
  };
  if (!message[0]) return ORVO_READER_OK;
  for (const auto &k : KINDS)
    if (strcmp(message, k.message) == 0) return k.code;
  return ORVO_READER_E_IO;
}

// Passes the core's last failure on as the reader's.
int core_failed(const char *fn) {
  const char *e = bible_last_error();
  return reader_fail(kind_of_core(e), fn, "%s", e);
}

// ---- work on a thread of the reader's own ---------------------------------

// Runs work() on a new thread, so that what the core holds for it (a loaded
// version, its buffers) is released when that thread ends and the calling
// thread's core state stays as it was. The calling thread's allocation seam
// is carried over and back; a failure's text and kind are passed back.
// -1 with "fn: out of memory" when no thread can be started.
template <class F>
int on_own_thread(const char *fn, F work) {
  long seam = reader_alloc_seam();
  int rc = -1;
  ReaderCode code = ORVO_READER_OK;
  char err[READER_ERR_SIZE] = "";
  try {
    std::thread t([&] {
      reader_alloc_fail_after(seam);
      rc = work();
      if (rc != 0) {
        snprintf(err, sizeof err, "%s", reader_error());
        code = reader_code();
      }
      seam = reader_alloc_seam();
    });
    t.join();
  } catch (...) {
    return reader_oom(fn);
  }
  reader_alloc_fail_after(seam);
  if (rc != 0) reader_set_error(code, err);
  return rc;
}

// ---- the catalogue ---------------------------------------------------------

struct Catalogue {
  int count = 0;
  char id[CATALOGUE_MAX][CATALOGUE_ID_SIZE];
  size_t id_len[CATALOGUE_MAX];  // each search names every version it reads: no strlen there
  char lang[CATALOGUE_MAX][CATALOGUE_LANG_SIZE];
  uint8_t slot[CATALOGUE_SLOTS] = {};  // a search finds every id it names here
};

// The hash of id[0 .. n) folded to lower case (n < CATALOGUE_ID_SIZE).
uint32_t id_hash(const char *id, size_t n) {
  char lower[CATALOGUE_ID_SIZE];
  for (size_t i = 0; i < n; i++) lower[i] = (char)orvo_ascii_fold((unsigned char)id[i]);
  return reader_hash(lower, n);
}

void parse_catalogue(Catalogue &out) {
  const char *json = bible_versions_json();
  yyjson_doc *doc = yyjson_read(json, strlen(json), 0);
  yyjson_val *arr = yyjson_doc_get_root(doc);
  size_t i, n;
  yyjson_val *row;
  yyjson_arr_foreach(arr, i, n, row) {
    const char *id = yyjson_get_str(yyjson_obj_get(row, "id"));
    const char *lang = yyjson_get_str(yyjson_obj_get(row, "lang"));
    if (!id || strlen(id) >= CATALOGUE_ID_SIZE || out.count >= CATALOGUE_MAX) continue;
    snprintf(out.id[out.count], CATALOGUE_ID_SIZE, "%s", id);
    out.id_len[out.count] = strlen(id);
    snprintf(out.lang[out.count], CATALOGUE_LANG_SIZE, "%s", lang ? lang : "");
    size_t j = id_hash(id, out.id_len[out.count]) % CATALOGUE_SLOTS;
    while (out.slot[j]) j = (j + 1) % CATALOGUE_SLOTS;
    out.slot[j] = (uint8_t)(out.count + 1);
    out.count++;
  }
  yyjson_doc_free(doc);
}

// The listing is written into the JSON buffer of the thread that asks for
// it, which holds what a host last read there (its cross-references), so it
// is read on a thread of the reader's own. Only when no thread can be
// started is it read here.
Catalogue read_catalogue() {
  Catalogue out;
  if (on_own_thread("orvo_reader", [&out] {
        parse_catalogue(out);
        return 0;
      }) != 0) {
    out = Catalogue();
    parse_catalogue(out);
  }
  return out;
}

const Catalogue &catalogue() {
  static const Catalogue table = read_catalogue();
  return table;
}

// ---- shapes -----------------------------------------------------------------

// The thread's view: the built-in versions it opened, its current version of
// this call, the spans of the chapter last split, and the era of its core
// calls (each bible_chapter starts a new one, so a chapter text read before
// it is known to be gone).
__thread ReaderShape *g_opened[READER_MAX_VERSIONS];
__thread int g_opened_count;
__thread ReaderShape *g_current;
__thread ReaderSpanList g_spans;
__thread ReaderSpanList g_learn_spans;
__thread unsigned long g_era;

void release_book(ReaderBookShape *b) {
  reader_free(b->verses);
  reader_free(b->empty);
  memset(b, 0, sizeof *b);
}

void release_shape(ReaderShape *s) {
  if (!s) return;
  for (ReaderBookShape &b : s->books) release_book(&b);
  reader_free(s->text);
  reader_free(s->starts);
  reader_free(s->chapter_first);
  reader_free(s);
}

ReaderShape *new_shape(const char *id, const char *label, int row) {
  ReaderShape *s = (ReaderShape *)reader_malloc(sizeof(ReaderShape));
  if (!s) return nullptr;
  memset(s, 0, sizeof *s);
  snprintf(s->id, sizeof s->id, "%s", id);
  snprintf(s->label, sizeof s->label, "%s", label);
  s->row = row;
  return s;
}

// What bible_lookup of "Book C:V" says of a position.
enum Probe { PROBE_FAILED, PROBE_NO_BOOK, PROBE_NO_CHAPTER, PROBE_NO_VERSE, PROBE_HELD };

Probe probe(int book, long chapter, long verse) {
  char ref[96];
  snprintf(ref, sizeof ref, "%s %ld:%ld", reader_book_name(book), chapter, verse);
  int rc = bible_lookup(ref);
  if (rc == 0) return PROBE_HELD;
  if (rc < 0) return PROBE_FAILED;
  const char *e = bible_last_error();
  if (strcmp(e, ORVO_MSG_LOOKUP_NO_BOOK) == 0) return PROBE_NO_BOOK;
  if (strcmp(e, ORVO_MSG_LOOKUP_NO_CHAPTER) == 0) return PROBE_NO_CHAPTER;
  if (strcmp(e, ORVO_MSG_LOOKUP_NO_VERSE) == 0) return PROBE_NO_VERSE;
  return PROBE_HELD;  // "no text": an empty position
}

// The last n >= lo for which exists(n) holds, given exists(lo); exists(n) is
// monotone (true up to the answer).
template <class F>
long last_true(long lo, F exists) {
  long hi = lo;
  while (hi < (1L << 30) && exists(hi * 2)) hi *= 2;
  long bad = hi * 2;  // exists(bad) is false
  while (bad - hi > 1) {
    long mid = hi + (bad - hi) / 2;
    if (exists(mid))
      hi = mid;
    else
      bad = mid;
  }
  return hi;
}

bool push_empty(ReaderBookShape *b, uint32_t chapter, uint32_t verse, uint32_t *cap) {
  if (b->empty_count == *cap) {
    uint32_t n = *cap ? *cap * 2 : 8;
    uint64_t *p = (uint64_t *)reader_realloc(b->empty, n * sizeof(uint64_t));
    if (!p) return false;
    b->empty = p;
    *cap = n;
  }
  b->empty[b->empty_count++] = (uint64_t)chapter << 32 | verse;
  return true;
}

// The texts of a corpus as they are read.
struct CorpusText {
  char *text;
  size_t len, cap;
  U32List starts, chapters;
};

void drop(CorpusText *t) {
  reader_free(t->text);
  reader_free(t->starts.items);
  reader_free(t->chapters.items);
  *t = CorpusText{};
}

// Appends one verse and its NUL: 0, -1 out of memory, -2 past 32-bit offsets.
int add_verse(CorpusText *t, const char *s, size_t n) {
  if (t->len + n + 1 > UINT32_MAX) return -2;
  if (t->len + n + 1 > t->cap) {
    size_t cap = t->cap ? t->cap * 2 : 1 << 20;
    while (cap < t->len + n + 1) cap *= 2;
    char *p = static_cast<char *>(reader_realloc(t->text, cap));
    if (!p) return -1;
    t->text = p;
    t->cap = cap;
  }
  if (!u32_push(&t->starts, (uint32_t)t->len)) return -1;
  memcpy(t->text + t->len, s, n);
  t->len += n;
  t->text[t->len++] = '\0';
  return 0;
}

int text_failed(const char *fn, int rc) {
  return rc == -2 ? reader_fail(ORVO_READER_E_LIMIT, fn, "version too large") : reader_oom(fn);
}

// Learns one book of the version current on this thread; with corpus, also
// reads every verse text into it. 0, or -1 with the message set.
int learn(const char *fn, ReaderBookShape *b, int book, CorpusText *corpus) {
  const Probe first = probe(book, 1, 1);
  if (first == PROBE_FAILED) return core_failed(fn);
  if (first == PROBE_NO_BOOK) {
    b->state = -1;
    return 0;
  }
  // A book is held with at least one chapter; a chapter 1 out of range
  // would mean a book of none.
  const bool chapter1 = first == PROBE_HELD || first == PROBE_NO_VERSE;
  const long chapters = chapter1 ? last_true(1,
                                             [&](long c) {
                                               const Probe r = probe(book, c, 1);
                                               return r == PROBE_HELD || r == PROBE_NO_VERSE;
                                             })
                                 : 0;
  uint32_t *verses = (uint32_t *)reader_malloc(sizeof(uint32_t) *
                                               (size_t)(chapters ? chapters : 1));
  if (!verses) return reader_oom(fn);
  b->verses = verses;
  b->chapters = (int)chapters;
  uint32_t cap = 0;
  const char *name = reader_book_name(book);
  for (long c = 1; c <= chapters; c++) {
    if (corpus && !u32_push(&corpus->chapters, (uint32_t)corpus->starts.count))
      return reader_oom(fn);
    g_era++;
    if (bible_chapter(name, (int)c) != 0) return core_failed(fn);
    const char *t = bible_chapter_text();
    const size_t len = strlen(t);
    const int split = len >= ORVO_BIBLE_CHAPTER_CUT ? -1
                                                    : reader_split_chapter(t, len, &g_learn_spans);
    if (split == -2) return reader_oom(fn);
    if (split == 0) {
      verses[c - 1] = (uint32_t)g_learn_spans.count;
      for (size_t k = 0; k < g_learn_spans.count; k++) {
        const ReaderSpan &sp = g_learn_spans.items[k];
        if (sp.length == 0 && !push_empty(b, (uint32_t)c, (uint32_t)k + 1, &cap))
          return reader_oom(fn);
        int rc = corpus ? add_verse(corpus, t + sp.start, sp.length) : 0;
        if (rc != 0) return text_failed(fn, rc);
      }
      continue;
    }
    // A chapter too long for the chapter buffer: count its positions one
    // lookup at a time, and read them one at a time.
    if (probe(book, c, 1) != PROBE_HELD) {
      verses[c - 1] = 0;
      continue;
    }
    const long n = last_true(1, [&](long v) { return probe(book, c, v) == PROBE_HELD; });
    verses[c - 1] = (uint32_t)n;
    for (long v = 1; corpus && v <= n; v++) {
      const char *vt = bible_text(name, (int)c, (int)v);
      const size_t vlen = strlen(vt);
      if (vlen == 0 && !push_empty(b, (uint32_t)c, (uint32_t)v, &cap)) return reader_oom(fn);
      int rc = add_verse(corpus, vt, vlen);
      if (rc != 0) return text_failed(fn, rc);
    }
  }
  b->state = 1;
  return 0;
}

// ---- corpora of the built-in versions --------------------------------------

ReaderOnce g_corpora[CATALOGUE_MAX];

// Releases every corpus when the process ends.
struct CorporaRelease {
  ~CorporaRelease() {
    for (ReaderOnce &o : g_corpora) release_shape(static_cast<ReaderShape *>(reader_once_peek(&o)));
  }
} g_corpora_release;

// Reads the whole of catalogue row `row` on this thread (the version is
// loaded here). 0 with *out, or -1 with the message set.
int read_corpus(const char *fn, int row, ReaderShape **out) {
  const char *id = catalogue().id[row];
  if (bible_load(id) != 0) {
    const char *e = bible_last_error();
    const size_t skip = strncmp(e, "bible_load: ", 12) == 0 ? 12 : 0;
    char q[READER_QUOTE_SIZE];
    return reader_fail(kind_of_core(e), fn, "cannot load %s: %s", reader_quote(id, strlen(id), q),
                       e + skip);
  }
  ReaderShape *s = new_shape(id, id, row);
  if (!s) return reader_oom(fn);
  CorpusText t{};
  for (int book = 1; book <= READER_BOOK_COUNT; book++) {
    s->book_first[book] = (uint32_t)t.starts.count;
    s->book_chapters[book] = (uint32_t)t.chapters.count;
    if (learn(fn, &s->books[book - 1], book, &t) != 0) {
      drop(&t);
      release_shape(s);
      return -1;
    }
  }
  s->book_first[READER_BOOK_COUNT + 1] = (uint32_t)t.starts.count;
  s->book_chapters[READER_BOOK_COUNT + 1] = (uint32_t)t.chapters.count;
  if (!u32_push(&t.starts, (uint32_t)t.len)) {
    drop(&t);
    release_shape(s);
    return reader_oom(fn);
  }
  if (t.len < t.cap) {
    char *p = static_cast<char *>(reader_realloc(t.text, t.len ? t.len : 1));
    if (p) t.text = p;
  }
  s->text = t.text;
  s->text_len = t.len;
  s->verses = (uint32_t)(t.starts.count - 1);
  s->starts = u32_take(&t.starts);
  s->chapter_first = u32_take(&t.chapters);
  *out = s;
  return 0;
}

// The bytes a corpus holds.
size_t corpus_bytes(const ReaderShape *s) {
  size_t bytes = sizeof *s + s->text_len + (s->verses + 1) * sizeof(uint32_t) +
                 s->book_chapters[READER_BOOK_COUNT + 1] * sizeof(uint32_t);
  for (const ReaderBookShape &b : s->books)
    bytes += (size_t)b.chapters * sizeof(uint32_t) + b.empty_count * sizeof(uint64_t);
  return bytes;
}

struct CorpusJob {
  const char *fn;
  int row;
};

// The corpora the process has read.
std::atomic<int> g_corpora_read{0};

void *build_corpus(void *ctx) {
  const CorpusJob *job = static_cast<const CorpusJob *>(ctx);
  if (reader_budget_check(job->fn) != 0) return nullptr;
  ReaderShape *s = nullptr;
  if (on_own_thread(job->fn, [&] { return read_corpus(job->fn, job->row, &s); }) != 0)
    return nullptr;
  reader_budget_add(corpus_bytes(s));
  g_corpora_read++;
  return s;
}

// ---- the versions of a call ------------------------------------------------

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The corpus of id[0..n), or NULL with a message.
ReaderShape *open_one(const char *fn, const char *id, size_t n) {
  const int row = reader_catalogue_find(id, n);
  if (row < 0) {
    char q[READER_QUOTE_SIZE];
    reader_fail(ORVO_READER_E_UNKNOWN_VERSION, fn, "unknown version %s", reader_quote(id, n, q));
    return nullptr;
  }
  CorpusJob job{fn, row};
  ReaderShape *s = static_cast<ReaderShape *>(reader_once(&g_corpora[row], build_corpus, &job));
  if (!s) return nullptr;
  for (int i = 0; i < g_opened_count; i++)
    if (g_opened[i] == s) return s;
  if (g_opened_count < READER_MAX_VERSIONS) g_opened[g_opened_count++] = s;
  return s;
}

// The current version read without a name: a fresh shape each call (the
// thread may have loaded or imported something else since), labelled "user"
// when it is an import (one book, Genesis, of one chapter).
ReaderShape *open_current(const char *fn) {
  release_shape(g_current);
  g_current = nullptr;
  if (bible_lookup("Genesis 1:1") < 0 &&
      kind_of_core(bible_last_error()) == ORVO_READER_E_NO_VERSION) {
    reader_fail(ORVO_READER_E_NO_VERSION, fn, "no version loaded");
    return nullptr;
  }
  ReaderShape *s = new_shape("", "current", -1);
  if (!s) {
    reader_oom(fn);
    return nullptr;
  }
  reader_thread_hold();
  g_current = s;
  const ReaderBookShape *gen = reader_shape_book(fn, s, 1);
  if (!gen) return nullptr;
  if (gen->state == 1 && gen->chapters == 1) {
    const ReaderBookShape *exo = reader_shape_book(fn, s, 2);
    if (!exo) return nullptr;
    if (exo->state == -1) snprintf(s->label, sizeof s->label, "user");
  }
  return s;
}

}  // namespace

void reader_release_versions(void) {
  g_opened_count = 0;
  release_shape(g_current);
  g_current = nullptr;
  reader_free(g_spans.items);
  g_spans = ReaderSpanList{nullptr, 0, 0};
  reader_free(g_learn_spans.items);
  g_learn_spans = ReaderSpanList{nullptr, 0, 0};
}

int reader_split_chapter(const char *text, size_t len, ReaderSpanList *out) {
  out->count = 0;
  if (len == 0) return 0;
  char want[16];
  uint32_t k = 1;
  // The first number opens the text.
  if (len < 2 || text[0] != '1' || text[1] != '\n') return -1;
  size_t pos = 2;
  for (;;) {
    const char *nl = (const char *)memchr(text + pos, '\n', len - pos);
    size_t end = nl ? (size_t)(nl - text) : len;
    size_t text_end = end;
    if (nl) {
      size_t w = orvo_put_uint(want, (uint32_t)k + 1);
      if (w > end - pos || memcmp(text + end - w, want, w) != 0) return -1;
      text_end = end - w;
    }
    if (out->count == out->capacity) {
      size_t cap = out->capacity ? out->capacity * 2 : 256;
      ReaderSpan *p = (ReaderSpan *)reader_realloc(out->items, cap * sizeof(ReaderSpan));
      if (!p) return -2;
      out->items = p;
      out->capacity = cap;
      reader_thread_hold();
    }
    out->items[out->count++] = ReaderSpan{(uint32_t)pos, (uint32_t)(text_end - pos)};
    if (!nl) return 0;
    pos = end + 1;
    k++;
  }
}

const ReaderBookShape *reader_shape_book(const char *fn, ReaderShape *shape, int book) {
  ReaderBookShape *b = &shape->books[book - 1];
  if (b->state != 0) return b;  // a corpus has every book learnt
  if (learn(fn, b, book, nullptr) != 0) {
    release_book(b);
    return nullptr;
  }
  return b;
}

uint32_t reader_verse_count(const ReaderBookShape *b, int chapter) {
  if (b->state != 1 || chapter < 1 || chapter > b->chapters) return 0;
  return b->verses[chapter - 1];
}

int reader_is_empty(const ReaderBookShape *b, int chapter, int verse) {
  uint64_t key = (uint64_t)(uint32_t)chapter << 32 | (uint32_t)verse;
  uint32_t lo = 0, hi = b->empty_count;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (b->empty[mid] < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < b->empty_count && b->empty[lo] == key;
}

bool reader_corpus_valid(const ReaderShape *shape) {
  if (shape->row < 0) return false;
  int v = __atomic_load_n(&shape->text_valid, __ATOMIC_RELAXED);
  if (v == 0) {
    v = orvo_utf8_valid(shape->text, shape->text_len) ? 1 : 2;
    __atomic_store_n(const_cast<int *>(&shape->text_valid), v, __ATOMIC_RELAXED);
  }
  return v == 1;
}

const char *reader_verse(const char *fn, const ReaderShape *shape, ReaderChapterCache *cc, int book,
                         int chapter, int verse, size_t *len) {
  *len = 0;
  if (book < 1 || book > READER_BOOK_COUNT) return "";
  const ReaderBookShape *b = &shape->books[book - 1];
  if (verse < 1 || (uint32_t)verse > reader_verse_count(b, chapter)) return "";
  if (shape->row >= 0) {
    const uint32_t k = shape->chapter_first[shape->book_chapters[book] + (uint32_t)chapter - 1] +
                       (uint32_t)verse - 1;
    *len = shape->starts[k + 1] - shape->starts[k] - 1;
    return shape->text + shape->starts[k];
  }
  // The current version: its chapter formatted once by the core and split,
  // one verse at a time from the core where that cannot be had.
  ReaderChapterCache local{};
  if (!cc) cc = &local;
  const char *name = reader_book_name(book);
  if (cc->book != book || cc->chapter != chapter || cc->era != g_era) {
    cc->book = book;
    cc->chapter = chapter;
    cc->whole = 0;
    cc->era = ++g_era;
    if (bible_chapter(name, chapter) == 0) {
      cc->text = bible_chapter_text();
      const size_t n = strlen(cc->text);
      const int rc = n >= ORVO_BIBLE_CHAPTER_CUT ? -1 : reader_split_chapter(cc->text, n, &g_spans);
      if (rc == -2) {
        cc->book = 0;
        reader_oom(fn);
        return nullptr;
      }
      cc->whole = rc == 0;
    }
  }
  if (cc->whole && (size_t)verse <= g_spans.count) {
    const ReaderSpan &sp = g_spans.items[verse - 1];
    *len = sp.length;
    return cc->text + sp.start;
  }
  const char *t = bible_text(name, chapter, verse);
  *len = strlen(t);
  return t;
}

int reader_opened_versions(ReaderVersionSet *out) {
  out->count = 0;
  for (int i = 0; i < g_opened_count && out->count < READER_MAX_VERSIONS; i++)
    out->v[out->count++] = g_opened[i];
  return out->count;
}

namespace {

// The next id of a list of n bytes from *i on: [*start, *end), blanks
// around it left out; *i is left at the comma after it or at n.
void next_id(const char *list, size_t n, size_t *i, size_t *start, size_t *end) {
  while (*i < n && is_blank(list[*i])) ++*i;
  *start = *i;
  while (*i < n && list[*i] != ',') ++*i;
  *end = *i;
  while (*end > *start && is_blank(list[*end - 1])) --*end;
}

// The most threads that read the corpora of one call at once.
enum { WARM_THREADS = 8 };

// The corpora of a list's built-in versions that the process has not read,
// read on threads at once (each is read once per process all the same:
// once.h), so a first call naming many versions waits for the slowest few,
// not for their sum. A read that fails here publishes nothing, and the
// call's own opening meets the failure again and reports it. Not while the
// calling thread's allocations are being failed on purpose (that seam is
// the thread's own), nor while a memory budget lacks the room for one
// corpus a thread (one at a time, the call passes it by one corpus at most).
void warm_corpora(const char *fn, const char *list, size_t n) {
  if (reader_alloc_seam() >= 0 || g_corpora_read.load() >= catalogue().count) return;
  int rows[READER_MAX_VERSIONS];
  int count = 0;
  for (size_t i = 0, start, end; i < n && count < READER_MAX_VERSIONS; i++) {
    next_id(list, n, &i, &start, &end);
    const int row = reader_catalogue_find(list + start, end - start);
    if (row < 0 || reader_once_peek(&g_corpora[row])) continue;
    bool seen = false;
    for (int k = 0; k < count; k++) seen = seen || rows[k] == row;
    if (!seen) rows[count++] = row;
  }
  if (count < 2) return;
  const int threads = std::min({count, (int)reader_cores(), (int)WARM_THREADS});
  // Each thread reads one corpus at a time: a budget needs room for that many.
  if (!reader_budget_room((size_t)threads)) return;
  // (What no thread reads is read by the call itself.)
  std::atomic<int> next{0};
  reader_on_threads((size_t)threads,
                    [&] {
                      for (int k; reader_budget_room((size_t)threads) && (k = next++) < count;) {
                        CorpusJob job{fn, rows[k]};
                        reader_once(&g_corpora[rows[k]], build_corpus, &job);
                      }
                    },
                    [] {});
}

}  // namespace

int reader_open_versions(const char *fn, const char *list, ReaderVersionSet *out) {
  out->count = 0;
  const size_t n = list ? strlen(list) : 0;
  size_t i = 0;
  while (i < n && is_blank(list[i])) i++;
  if (i == n) {
    ReaderShape *s = open_current(fn);
    if (!s) return -1;
    out->v[out->count++] = s;
    return 0;
  }
  warm_corpora(fn, list, n);
  for (;;) {
    size_t start, end;
    next_id(list, n, &i, &start, &end);
    if (end == start) {
      char q[READER_QUOTE_SIZE];
      return reader_fail(ORVO_READER_E_BAD_ARGUMENT, fn, "empty version id at position %zu of %s",
                         start + 1, reader_quote(list, n, q));
    }
    if (out->count == READER_MAX_VERSIONS)
      return reader_fail(ORVO_READER_E_LIMIT, fn, "too many versions");
    ReaderShape *s = open_one(fn, list + start, end - start);
    if (!s) return -1;
    out->v[out->count++] = s;
    if (i == n) return 0;
    i++;  // the comma
  }
}

int reader_catalogue_count(void) { return catalogue().count; }

const char *reader_catalogue_id(int row) {
  const Catalogue &c = catalogue();
  return row >= 0 && row < c.count ? c.id[row] : "";
}

const char *reader_catalogue_lang(int row) {
  const Catalogue &c = catalogue();
  return row >= 0 && row < c.count ? c.lang[row] : "";
}

int reader_catalogue_find(const char *id, size_t n) {
  const Catalogue &c = catalogue();
  if (n >= CATALOGUE_ID_SIZE) return -1;
  for (size_t j = id_hash(id, n) % CATALOGUE_SLOTS; c.slot[j]; j = (j + 1) % CATALOGUE_SLOTS) {
    const int row = c.slot[j] - 1;
    if (c.id_len[row] == n && orvo_ascii_prefix(c.id[row], id, n)) return row;
  }
  return -1;
}

ReaderCode reader_kind_of_core(const char *message) { return kind_of_core(message); }

extern "C" int orvo_reader_core_error_code(void) { return kind_of_core(bible_last_error()); }

size_t reader_corpus_usage(int *count) {
  size_t bytes = 0;
  int k = 0;
  for (const ReaderOnce &o : g_corpora) {
    const ReaderShape *s = static_cast<const ReaderShape *>(reader_once_peek(&o));
    if (!s) continue;
    k++;
    bytes += corpus_bytes(s);
  }
  if (count) *count = k;
  return bytes;
}
