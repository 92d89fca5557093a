// The loaded-version record: release, addressing of verses in both
// directions, and the thread's table of records.
#include "record.h"

#include <string.h>

#include "context.h"
#include "heap.h"

extern "C" void orvo_record_release(LoadedVersion *v) {
  if (v->block) {
    orvo_free(v->block);
    memset(v, 0, sizeof *v);
    return;
  }
  orvo_free(v->book_numbers);
  orvo_free(v->chapters_per_book);
  orvo_free(v->chapter_first_verse);
  orvo_free(v->chapter_verse_count);
  orvo_free(v->verse_offsets);
  orvo_free(v->text);
  memset(v, 0, sizeof *v);
}

extern "C" int orvo_record_book_slot(const LoadedVersion *v, int number) {
  if (!v || !v->book_numbers) return -1;
  for (int s = 0; s < v->book_count; s++)
    if (v->book_numbers[s] == number) return s;
  return -1;
}

extern "C" long orvo_record_chapter_index(const LoadedVersion *v, int slot, int chapter) {
  long sum = 0;
  for (int s = 0; s < slot; s++) sum += v->chapters_per_book[s];
  return sum + chapter - 1;
}

extern "C" int orvo_record_verse_index(const LoadedVersion *v, int slot, int chapter, int verse) {
  if (slot < 0) return -1;  // -1: no such book in this version
  if (slot >= v->book_count) return -1;
  if (chapter <= 0) return -1;
  if (chapter > v->chapters_per_book[slot]) return -1;
  if (verse <= 0) return -1;
  long k = orvo_record_chapter_index(v, slot, chapter);
  if (k >= v->chapter_count) return -1;
  if ((uint32_t)verse > v->chapter_verse_count[k]) return -1;
  return (int)(v->chapter_first_verse[k] + (uint32_t)(verse - 1));
}

// The text is the NUL-terminated string at its offset, bounded by the end of
// the text block.
extern "C" const char *orvo_record_verse_text(const LoadedVersion *v, long i, size_t *len) {
  if (i < 0 || i >= v->verse_count || !v->text || !v->verse_offsets) return nullptr;
  uint32_t start = v->verse_offsets[i];
  uint32_t total = v->verse_offsets[v->verse_count];
  if (start >= total) {
    *len = 0;
    return ORVO_EMPTY;
  }
  *len = strnlen(v->text + start, total - start);
  return v->text + start;
}

// ---- verse index -> position ---------------------------------------------

namespace {

// Whether each chapter begins where the one before it ends, as in every
// decoded or imported record. Then at most one non-empty chapter holds a
// verse and a binary search finds it.
bool chapters_tiled(const LoadedVersion *v) {
  const uint32_t *F = v->chapter_first_verse, *N = v->chapter_verse_count;
  for (int c = 0; c < v->chapter_count; c++) {
    uint64_t next = (uint64_t)F[c] + N[c];
    if (next > UINT32_MAX) return false;
    if (c + 1 < v->chapter_count && F[c + 1] != next) return false;
  }
  return true;
}

int chapter_of(ChapterMap *map, const LoadedVersion *v, uint32_t k) {
  const int C = v->chapter_count;
  const uint32_t *F = v->chapter_first_verse, *N = v->chapter_verse_count;
  if (C <= 0 || !F || !N) return 0;
  if (map->v != v) {
    map->v = v;
    map->tiled = chapters_tiled(v);
  }
  if (map->tiled) {
    // The last chapter with F(c) <= k; tiling makes it the only candidate
    // (chapters without verses before it share its F and cannot hold k).
    int lo = 0, hi = C;  // F(c) <= k for every c < lo, F(c) > k from hi on
    while (lo < hi) {
      int mid = lo + (hi - lo) / 2;
      if (F[mid] <= k)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo > 0 && k - F[lo - 1] < N[lo - 1]) return lo - 1;
    return 0;
  }
  for (int c = 0; c < C; c++)
    if (F[c] <= k && k < F[c] + N[c]) return c;
  return 0;
}

}  // namespace

extern "C" void orvo_record_position(ChapterMap *map, const LoadedVersion *v, uint32_t k,
                                     VersePosition *out) {
  const int c = chapter_of(map, v, k);
  out->verse = v->chapter_count > 0 && v->chapter_first_verse
                   ? (long)k - (long)v->chapter_first_verse[c] + 1
                   : (long)k + 1;
  out->slot = -1;
  out->chapter = (long)c + 1;
  if (v->book_count <= 0 || !v->book_numbers || !v->chapters_per_book) return;
  long total = 0;
  int slot = -1;
  for (int s = 0; s < v->book_count; s++) {
    long count = v->chapters_per_book[s];
    if (total <= c && c < total + count) {
      slot = s;
      break;
    }
    total += count;
  }
  if (slot < 0) slot = v->book_count - 1;  // total is now the sum over all slots
  out->slot = slot;
  out->chapter = (long)c - total + 1;
}

// ---- the thread's table --------------------------------------------------

extern "C" int orvo_records_full(const ThreadState *st) {
  return st->loaded_count >= ORVO_MAX_LOADED;
}

extern "C" int orvo_record_append(ThreadState *st, const LoadedVersion *v,
                                  const char *full_message) {
  if (orvo_records_full(st)) {
    orvo_set_error(full_message);
    return -1;
  }
  st->last_version = st->loaded_count;
  st->loaded[st->loaded_count] = *v;
  st->loaded[st->loaded_count].active = 1;
  st->loaded_count++;
  return 0;
}
