// Version shapes learnt through bible_lookup and bible_chapter, and the
// version list of a call.
#include "shape.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "context.h"
#include "orvo_bible.h"

namespace {

enum { CHAPTER_CUT = 262143 };  // bible_chapter cuts its text to this length

__thread ReaderShape *g_cache[READER_MAX_VERSIONS];
__thread int g_cache_count;
__thread ReaderShape *g_current;  // the unnamed current version, per call
__thread ReaderSpanList g_spans;
// The version this call last made current; reset by each version list.
__thread const ReaderShape *g_in_use;

const char NOT_HELD[] = "bible_lookup: book not in this version";
const char NO_CHAPTER[] = "bible_lookup: chapter out of range";
const char NO_VERSE[] = "bible_lookup: verse out of range";

void release_book(ReaderBookShape *b) {
  reader_free(b->verses);
  reader_free(b->empty);
  memset(b, 0, sizeof *b);
}

void release_shape(ReaderShape *s) {
  if (!s) return;
  for (ReaderBookShape &b : s->books) release_book(&b);
  reader_free(s);
}

ReaderShape *new_shape(const char *id, const char *label) {
  ReaderShape *s = (ReaderShape *)reader_malloc(sizeof(ReaderShape));
  if (!s) return nullptr;
  memset(s, 0, sizeof *s);
  snprintf(s->id, sizeof s->id, "%s", id);
  snprintf(s->label, sizeof s->label, "%s", label);
  reader_thread_hold();
  return s;
}

// bible_lookup of "Book C:V": 1 the position exists (with or without text),
// 0 the chapter or verse is out of range, -1 the book is not held, -2 failure.
int probe(int book, long chapter, long verse) {
  char ref[96];
  snprintf(ref, sizeof ref, "%s %ld:%ld", reader_book_name(book), chapter, verse);
  int rc = bible_lookup(ref);
  if (rc == 0) return 1;
  if (rc < 0) return -2;
  const char *e = bible_last_error();
  if (strcmp(e, NOT_HELD) == 0) return -1;
  if (strcmp(e, NO_CHAPTER) == 0 || strcmp(e, NO_VERSE) == 0) return 0;
  return 1;  // "no text": an empty position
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
    if (exists(mid)) hi = mid;
    else bad = mid;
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

// Learns one book of the current version. 0, or -1 when out of memory or the
// core refuses (message set).
int learn(const char *fn, ReaderBookShape *b, int book) {
  int first = probe(book, 1, 1);
  if (first == -2) return reader_fail(fn, "%s", bible_last_error());
  if (first == -1) {
    b->state = -1;
    return 0;
  }
  // A book is held with at least one chapter; a chapter 1 out of range
  // would mean a book of none.
  bool chapter1 = first == 1 || strcmp(bible_last_error(), NO_VERSE) == 0;
  long chapters = chapter1 ? last_true(1, [&](long c) {
    int r = probe(book, c, 1);
    return r == 1 || (r == 0 && strcmp(bible_last_error(), NO_VERSE) == 0);
  }) : 0;
  uint32_t *verses = (uint32_t *)reader_malloc(sizeof(uint32_t) * (size_t)(chapters ? chapters : 1));
  if (!verses) return reader_fail(fn, "out of memory");
  b->verses = verses;
  b->chapters = (int)chapters;
  uint32_t cap = 0;
  const char *name = reader_book_name(book);
  for (long c = 1; c <= chapters; c++) {
    if (bible_chapter(name, (int)c) != 0) return reader_fail(fn, "%s", bible_last_error());
    const char *t = bible_chapter_text();
    size_t len = strlen(t);
    int split = len >= CHAPTER_CUT ? -1 : reader_split_chapter(t, len, &g_spans);
    if (split == -2) return reader_fail(fn, "out of memory");
    if (split == 0) {
      verses[c - 1] = (uint32_t)g_spans.count;
      for (size_t k = 0; k < g_spans.count; k++)
        if (g_spans.items[k].length == 0 && !push_empty(b, (uint32_t)c, (uint32_t)k + 1, &cap))
          return reader_fail(fn, "out of memory");
      continue;
    }
    // A chapter too long for the chapter buffer: count its positions one
    // lookup at a time (its empty positions are not recorded).
    if (probe(book, c, 1) == 0) {
      verses[c - 1] = 0;
      continue;
    }
    verses[c - 1] = (uint32_t)last_true(1, [&](long v) { return probe(book, c, v) == 1; });
  }
  b->state = 1;
  return 0;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

ReaderShape *cached(const char *id) {
  for (int i = 0; i < g_cache_count; i++)
    if (strcmp(g_cache[i]->id, id) == 0) return g_cache[i];
  return nullptr;
}

// Loads id (lower case) and returns its cached shape, or NULL with a message.
ReaderShape *open_one(const char *fn, const char *id, size_t n) {
  char qbuf[READER_QUOTE_SIZE];
  if (n >= READER_ID_SIZE) {
    reader_fail(fn, "unknown version %s", reader_quote(id, n, qbuf));
    return nullptr;
  }
  char key[READER_ID_SIZE];
  for (size_t i = 0; i < n; i++) {
    char c = id[i];
    key[i] = (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c;
  }
  key[n] = '\0';
  if (bible_load(key) != 0) {
    const char *e = bible_last_error();
    if (strcmp(e, "bible_load: unknown version") == 0)
      reader_fail(fn, "unknown version %s", reader_quote(id, n, qbuf));
    else
      reader_fail(fn, "cannot load %s: %s", reader_quote(id, n, qbuf),
                  strncmp(e, "bible_load: ", 12) == 0 ? e + 12 : e);
    return nullptr;
  }
  ReaderShape *s = cached(key);
  if (s) return s;
  if (g_cache_count == READER_MAX_VERSIONS) {  // the core holds no more either
    reader_fail(fn, "too many versions");
    return nullptr;
  }
  s = new_shape(key, key);
  if (!s) {
    reader_fail(fn, "out of memory");
    return nullptr;
  }
  g_cache[g_cache_count++] = s;
  return s;
}

// The current version read without a name: a fresh shape each call (the
// thread may have loaded or imported something else since), labelled "user"
// when it is an import (one book, Genesis, of one chapter).
ReaderShape *open_current(const char *fn) {
  release_shape(g_current);
  g_current = nullptr;
  char ref[] = "Genesis 1:1";
  if (bible_lookup(ref) < 0 && strstr(bible_last_error(), "no version loaded")) {
    reader_fail(fn, "no version loaded");
    return nullptr;
  }
  ReaderShape *s = new_shape("", "current");
  if (!s) {
    reader_fail(fn, "out of memory");
    return nullptr;
  }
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

void reader_release_shapes(void) {
  for (int i = 0; i < g_cache_count; i++) release_shape(g_cache[i]);
  g_cache_count = 0;
  release_shape(g_current);
  g_current = nullptr;
  reader_free(g_spans.items);
  g_spans = ReaderSpanList{nullptr, 0, 0};
}

ReaderSpanList *reader_spans(void) { return &g_spans; }

int reader_split_chapter(const char *text, size_t len, ReaderSpanList *out) {
  out->count = 0;
  if (len == 0) return 0;
  size_t pos = 0;
  char want[16];
  uint32_t k = 1;
  // The first number opens the text.
  if (len < 2 || text[0] != '1' || text[1] != '\n') return -1;
  pos = 2;
  for (;;) {
    const char *nl = (const char *)memchr(text + pos, '\n', len - pos);
    size_t end = nl ? (size_t)(nl - text) : len;
    size_t text_end = end;
    if (nl) {
      size_t w = reader_put_uint(want, k + 1);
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
  if (b->state != 0) return b;
  if (learn(fn, b, book) != 0) {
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
    if (b->empty[mid] < key) lo = mid + 1;
    else hi = mid;
  }
  return lo < b->empty_count && b->empty[lo] == key;
}

int reader_opened_versions(ReaderVersionSet *out) {
  out->count = 0;
  for (int i = 0; i < g_cache_count && out->count < READER_MAX_VERSIONS; i++)
    out->v[out->count++] = g_cache[i];
  return out->count;
}

int reader_use(const char *fn, const ReaderShape *shape) {
  if (!shape->id[0] || shape == g_in_use) return 0;
  if (bible_load(shape->id) != 0) return reader_fail(fn, "%s", bible_last_error());
  g_in_use = shape;
  return 0;
}

int reader_open_versions(const char *fn, const char *list, ReaderVersionSet *out) {
  out->count = 0;
  g_in_use = nullptr;
  size_t n = list ? strlen(list) : 0;
  size_t i = 0;
  while (i < n && is_blank(list[i])) i++;
  if (i == n) {
    ReaderShape *s = open_current(fn);
    if (!s) return -1;
    out->v[out->count++] = s;
    return 0;
  }
  for (;;) {
    while (i < n && is_blank(list[i])) i++;
    size_t start = i;
    while (i < n && list[i] != ',') i++;
    size_t end = i;
    while (end > start && is_blank(list[end - 1])) end--;
    if (end == start) {
      char qbuf[READER_QUOTE_SIZE];
      return reader_fail(fn, "empty version id at position %zu of %s", start + 1,
                         reader_quote(list, n, qbuf));
    }
    if (out->count == READER_MAX_VERSIONS) return reader_fail(fn, "too many versions");
    ReaderShape *s = open_one(fn, list + start, end - start);
    if (!s) return -1;
    g_in_use = s;
    out->v[out->count++] = s;
    if (i == n) return 0;
    i++;  // the comma
  }
}
