// Full-text search over every version loaded on the thread, and the hit table.
//
// A query is folded once (A to Z become a to z, nothing else changes) and
// looked for in each record's whole text block with the vectorised scanner;
// a match is mapped back to its verse through the verse offsets, and the
// scan goes on at the next verse's first byte, so a verse gives at most one
// hit, at its first match. The verse texts are NUL-terminated and the query
// holds no NUL byte, so no match can run across the end of a verse; the
// explicit end test below keeps that true for any record.
#include "search.h"

#include <stdio.h>
#include <string.h>

#include "orvo_ascii.h"
#include "books.h"
#include "catalogue.h"
#include "context.h"
#include "heap.h"
#include "messages.h"
#include "record.h"
#include "scan.h"

namespace {

// "Book ch:v" of verse index k, cut to 127 bytes.
void format_ref(char out[ORVO_REF_SIZE], ChapterMap *map, const LoadedVersion *v, uint32_t k) {
  VersePosition at;
  orvo_record_position(map, v, k, &at);
  const char *name = at.slot >= 0 ? orvo_book_name(v->book_numbers[at.slot]) : "?";
  snprintf(out, ORVO_REF_SIZE, "%s %d:%d", name, (int)at.chapter, (int)at.verse);
}

// The excerpt around a match at p of an n-byte query in a verse of L bytes.
char *make_snippet(const char *verse, size_t p, size_t n, size_t L) {
  const size_t start = p > 24 ? p - 24 : 0;
  size_t end = p + n + 40;
  if (end > L) end = L;
  const size_t lead = start > 0, trail = end < L;
  char *s = static_cast<char *>(orvo_malloc(lead + (end - start) + trail + 1));
  if (!s) return nullptr;
  char *w = s;
  if (lead) *w++ = '.';
  memcpy(w, verse + start, end - start);
  w += end - start;
  if (trail) *w++ = '.';
  *w = '\0';
  return s;
}

void fill_hit(SearchHit *h, ChapterMap *map, const LoadedVersion *v, uint32_t k, size_t p,
              size_t n) {
  const char *verse = v->text + v->verse_offsets[k];
  const size_t L = (size_t)(v->verse_offsets[k + 1] - v->verse_offsets[k] - 1);
  const char *id = v->info && v->info->id ? v->info->id : "user";
  h->text = orvo_strndup(verse, L);
  h->snippet = make_snippet(verse, p, n, L);
  h->version = orvo_strndup(id, strlen(id));
  format_ref(h->ref, map, v, k);
}

// Scans one record. Returns 0 to go on with the next record, 1 when the hit
// limit ended the search.
int search_version(ThreadState *st, const LoadedVersion *v, int path, size_t n) {
  const uint32_t *off = v->verse_offsets;
  const uint32_t V = v->verse_count > 0 ? (uint32_t)v->verse_count : 0;
  if (V == 0 || !off || !v->text) return 0;
  ChapterMap map = {nullptr, 0};
  size_t pos = off[0];
  const size_t end = off[V];
  uint32_t k = 0;  // no match before pos lies in a verse below k
  while (pos < end) {
    const size_t m = orvo_scan_find(path, v->text, pos, end, st->qbuf, n);
    if (m == ORVO_SCAN_NONE) break;
    // The verse holding m: the first k with off[k + 1] > m.
    uint32_t lo = k, hi = V - 1;
    while (lo < hi) {
      uint32_t mid = lo + (hi - lo) / 2;
      if (off[mid + 1] > m)
        hi = mid;
      else
        lo = mid + 1;
    }
    k = lo;
    const size_t vstart = off[k], vnext = off[k + 1];
    pos = vnext;  // the rest of this verse is not examined
    if (m < vstart || m + n + 1 > vnext) {
      // Not inside the verse's own bytes; no later start in it fits either.
      k++;
      if (k >= V) break;
      continue;
    }
    if (st->hit_count >= ORVO_MAX_HITS) {
      orvo_set_error(ORVO_MSG_SEARCH_HIT_LIMIT);
      return 1;
    }
    fill_hit(&st->hits[st->hit_count++], &map, v, k, m - vstart, n);
    k++;
    if (k >= V) break;
  }
  return 0;
}

}  // namespace

extern "C" void orvo_release_hits(void) {
  ThreadState *st = orvo_state();
  if (!st) return;
  for (int i = 0; i < st->hit_count; i++) {
    SearchHit *h = &st->hits[i];
    orvo_free(h->text);
    orvo_free(h->snippet);
    orvo_free(h->version);
    h->text = h->snippet = h->version = nullptr;
  }
  st->hit_count = 0;
}

extern "C" int bible_search(const char *query) {
  if (!query || query[0] == '\0') {
    orvo_set_error(ORVO_MSG_SEARCH_EMPTY);
    return -1;
  }
  orvo_release_hits();
  if (query[1] == '\0') {
    orvo_set_error(ORVO_MSG_SEARCH_SHORT);
    return -1;
  }
  // A thread without state has nothing loaded, so nothing to search.
  ThreadState *st = orvo_state();
  if (!st || st->loaded_count == 0) return 1;
  const size_t n = strnlen(query, ORVO_QBUF_SIZE - 1);
  for (size_t i = 0; i < n; i++) st->qbuf[i] = orvo_ascii_fold((unsigned char)query[i]);
  st->qbuf[n] = '\0';

  const int path = orvo_scan_best_path();
  for (int i = 0; i < st->loaded_count; i++)
    if (search_version(st, &st->loaded[i], path, n)) return 0;
  return st->hit_count > 0 ? 0 : 1;
}

extern "C" int bible_search_count(void) {
  const ThreadState *st = orvo_state();
  return st ? st->hit_count : 0;
}

extern "C" const char *bible_search_field(int index, const char *field) {
  const ThreadState *st = orvo_state();
  if (!st || index < 0 || index >= st->hit_count) {
    orvo_set_error(ORVO_MSG_FIELD_INDEX);
    return ORVO_EMPTY;
  }
  if (!field) return ORVO_EMPTY;
  const SearchHit *h = &st->hits[index];
  if (strcmp(field, "ref") == 0) return h->ref;
  if (strcmp(field, "version") == 0) return h->version ? h->version : ORVO_EMPTY;
  if (strcmp(field, "text") == 0) return h->text ? h->text : ORVO_EMPTY;
  if (strcmp(field, "snippet") == 0) return h->snippet ? h->snippet : ORVO_EMPTY;
  orvo_set_error(ORVO_MSG_FIELD_UNKNOWN);
  return ORVO_EMPTY;
}
