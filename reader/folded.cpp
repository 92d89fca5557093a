// Building and keeping the folded copies of versions.
#include "folded.h"

#include <string.h>

#include "reader_context.h"
#include "once.h"
#include "u32list.h"

namespace {

// Bounds the first index of g_copies. folded_kept tests a row against it before folded_get indexes
// the table, so a version at row 128 or above, or with a negative row, is built anew on each call.
enum { COPY_ROWS = 128 };

// The process's copies of built-in versions, by catalogue row and flag set.
ReaderOnce g_copies[COPY_ROWS][FOLD_FLAG_SETS];
// One set for each thread, so folding takes no lock. The index is the flag value itself, 0 to 3.
__thread FoldMemo *g_memos[FOLD_FLAG_SETS];

struct Builder {
  FoldMemo *memo;
  FoldBuf text;
  U32List starts, chapters;
  size_t source_bytes;
};

// Leaves the memo alone: it belongs to the thread and outlives the build.
void drop(Builder *b) {
  fold_buf_free(&b->text);
  reader_free(b->starts.items);
  reader_free(b->chapters.items);
}

// Appends one verse: 0, -1 out of memory, -2 too large for 32-bit offsets.
int add_verse(Builder *b, const char *s, size_t n) {
  // Checked before folding, allowing four folded bytes for each source byte plus the NUL. For n =
  // 100 the verse is taken only while text.len is at most UINT32_MAX - 401, so the offsets pushed
  // here and the closing one fit in 32 bits.
  if (b->text.len > UINT32_MAX - 1 - 4 * (uint64_t)n) return -2;
  if (!u32_push(&b->starts, (uint32_t)b->text.len)) return -1;
  if (fold_append(b->memo, s, n, &b->text) != 0) return -1;
  if (fold_buf_reserve(&b->text, 1) != 0) return -1;
  b->text.data[b->text.len++] = '\0';
  b->source_bytes += n;
  return 0;
}

// Folds every verse position of shape's version into fv.
int build(const char *fn, ReaderShape *shape, unsigned flags, FoldedVersion *fv) {
  memset(fv, 0, sizeof *fv);
  Builder b{};
  b.memo = folded_memo(flags);
  if (!b.memo) return reader_oom(fn);
  ReaderChapterCache cc{};
  int rc = 0;
  for (int book = 1; rc == 0 && book <= READER_BOOK_COUNT; book++) {
    // Recorded before the state test below, so a book that is skipped still gets an entry, equal
    // to that of the next book: an empty range.
    fv->book_first[book] = (uint32_t)b.starts.count;
    fv->book_chapters[book] = (uint32_t)b.chapters.count;
    const ReaderBookShape *bs = reader_shape_book(fn, shape, book);
    if (!bs) {
      drop(&b);
      return -1;
    }
    if (bs->state != 1) continue;
    for (int c = 1; rc == 0 && c <= bs->chapters; c++) {
      if (!u32_push(&b.chapters, (uint32_t)b.starts.count)) {
        rc = -1;
        break;
      }
      const uint32_t count = bs->verses[c - 1];
      for (uint32_t v = 1; rc == 0 && v <= count; v++) {
        size_t len;
        const char *t = reader_verse(fn, shape, &cc, book, c, (int)v, &len);
        rc = t ? add_verse(&b, t, len) : -1;
      }
    }
  }
  // The closing offset gives the last verse an end too, and is why the verse count below is
  // starts.count - 1.
  if (rc == 0 && !u32_push(&b.starts, (uint32_t)b.text.len)) rc = -1;
  if (rc != 0) {
    drop(&b);
    return rc == -2 ? reader_fail(ORVO_READER_E_LIMIT, fn, "version too large to search")
                    : reader_oom(fn);
  }
  fv->book_first[READER_BOOK_COUNT + 1] = (uint32_t)(b.starts.count - 1);
  fv->book_chapters[READER_BOOK_COUNT + 1] = (uint32_t)b.chapters.count;
  // Gives back the slack left by growth. If the shrink fails the larger block stays in use, and an
  // empty text still asks for one byte.
  if (b.text.len < b.text.cap) {
    char *p = static_cast<char *>(reader_realloc(b.text.data, b.text.len ? b.text.len : 1));
    if (p) {
      b.text.data = p;
      b.text.cap = b.text.len;
    }
  }
  fv->shape = shape;
  fv->flags = flags;
  fv->text = b.text.data;
  fv->len = b.text.len;
  fv->verses = (uint32_t)(b.starts.count - 1);
  fv->starts = u32_take(&b.starts);
  fv->chapter_first = u32_take(&b.chapters);
  fv->source_bytes = b.source_bytes;
  return 0;
}

// Lives on folded_get's stack, so build_copy must not keep a pointer to it.
struct CopyJob {
  const char *fn;
  ReaderShape *shape;
  unsigned flags;
};

// The bytes a copy holds.
size_t bytes_of(const FoldedVersion *fv) {
  return sizeof *fv + fv->len + (fv->verses + 1) * sizeof(uint32_t) +
         fv->book_chapters[READER_BOOK_COUNT + 1] * sizeof(uint32_t);
}

void *build_copy(void *ctx) {
  const CopyJob *job = static_cast<const CopyJob *>(ctx);
  if (reader_budget_check(job->fn) != 0) return nullptr;
  FoldedVersion *fv = static_cast<FoldedVersion *>(reader_malloc(sizeof(FoldedVersion)));
  if (!fv) {
    reader_oom(job->fn);
    return nullptr;
  }
  // On failure build has already dropped its arrays, so only the struct is left to free. The
  // budget is charged only for a finished copy.
  if (build(job->fn, job->shape, job->flags, fv) != 0) {
    reader_free(fv);
    return nullptr;
  }
  reader_budget_add(bytes_of(fv));
  return fv;
}

// Releases every copy when the process ends.
struct CopiesRelease {
  ~CopiesRelease() {
    for (auto &row : g_copies)
      for (ReaderOnce &o : row) {
        FoldedVersion *fv = static_cast<FoldedVersion *>(reader_once_peek(&o));
        if (!fv) continue;
        // The arrays go first, since the struct holds the only pointers to them.
        folded_release(fv);
        reader_free(fv);
      }
  }
} g_copies_release;

// The last index i in [lo, hi) with a[i] <= k (a ascending), or lo.
uint32_t last_at_most(const uint32_t *a, uint32_t lo, uint32_t hi, uint32_t k) {
  // Among equal entries the last one wins. With a = {0, 5, 5, 9} and k = 5, mid 2 moves l to 3,
  // mid 3 moves h to 3, and the result is 2. This is how folded_position steps over empty books
  // and chapters.
  uint32_t l = lo, h = hi;  // a[i] <= k below l, > k from h
  while (l < h) {
    uint32_t mid = l + (h - l) / 2;
    if (a[mid] <= k)
      l = mid + 1;
    else
      h = mid;
  }
  return l > lo ? l - 1 : lo;
}

}  // namespace

FoldMemo *folded_memo(unsigned flags) {
  // Dropping other bits keeps the index inside g_memos.
  flags &= FOLD_CASE | FOLD_MARKS;
  if (!g_memos[flags]) {
    g_memos[flags] = fold_memo_new(flags);
    // Runs once for each memo made. A failed creation leaves the slot null, so the next call tries
    // again.
    if (g_memos[flags]) reader_thread_hold();
  }
  return g_memos[flags];
}

// Does not free fv itself, which may be the caller's scratch.
void folded_release(FoldedVersion *fv) {
  reader_free(fv->text);
  reader_free(fv->starts);
  reader_free(fv->chapter_first);
  memset(fv, 0, sizeof *fv);
}

bool folded_kept(const ReaderShape *shape) { return shape->row >= 0 && shape->row < COPY_ROWS; }

const FoldedVersion *folded_get(const char *fn, ReaderShape *shape, unsigned flags,
                                FoldedVersion *scratch) {
  flags &= FOLD_CASE | FOLD_MARKS;
  // After a failed build the scratch holds no arrays, as build zeroes it first and stores the
  // pointers only at the end.
  if (!folded_kept(shape)) return build(fn, shape, flags, scratch) == 0 ? scratch : nullptr;
  CopyJob job{fn, shape, flags};
  return static_cast<const FoldedVersion *>(
      reader_once(&g_copies[shape->row][flags], build_copy, &job));
}

void folded_position(const FoldedVersion *fv, uint32_t k, int *book, int *chapter, int *verse) {
  // The closing entry is outside the search, so b is at most READER_BOOK_COUNT and b + 1 is still
  // a valid index. If book 1 has chapters of 3 and 2 verses, chapter_first starts {0, 3}, and k =
  // 4 gives chapter 2, verse 4 - 3 + 1 = 2.
  const uint32_t b = last_at_most(fv->book_first, 1, READER_BOOK_COUNT + 1, k);
  const uint32_t c = last_at_most(fv->chapter_first, fv->book_chapters[b], fv->book_chapters[b + 1],
                                  k);
  *book = (int)b;
  *chapter = (int)(c - fv->book_chapters[b]) + 1;
  *verse = (int)(k - fv->chapter_first[c]) + 1;
}

void folded_usage(size_t *copy_bytes, size_t *source_bytes) {
  size_t copy = 0, source = 0;
  for (const auto &row : g_copies)
    for (const ReaderOnce &o : row) {
      const FoldedVersion *fv = static_cast<const FoldedVersion *>(reader_once_peek(&o));
      if (!fv) continue;
      copy += bytes_of(fv);
      source += fv->source_bytes;
    }
  *copy_bytes = copy;
  *source_bytes = source;
}

// Frees the calling thread's memos only. Nulling each slot lets folded_memo make a new one if the
// thread searches again.
void reader_release_search(void) {
  for (FoldMemo *&m : g_memos) {
    fold_memo_free(m);
    m = nullptr;
  }
}
