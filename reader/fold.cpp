// Folding one grapheme cluster at a time, with a memo per flag set.
//
// A cluster is folded by utf8proc in three steps: decomposition (canonical,
// with full case folding and mark removal as the flags ask), canonical
// ordering, then composition. Clusters are independent under these steps:
// composition never joins two clusters, since a character that composes
// with the one before it (a combining mark, a Hangul vowel or trailing
// consonant, the second half of an Indic two-part vowel) never begins a
// cluster; case folding never yields a leading combining mark. The tests
// check this against folding whole verses at once.
//
// Two fast paths keep the first search short: an ASCII byte followed by
// another ASCII byte (or by nothing) is a cluster of its own that folds to
// itself or its lower case; a cluster of one code point is looked up in a
// paged table by code point. Longer clusters (a Hebrew letter with its
// points, a decomposed accented letter) go through a small hash table keyed
// by their bytes.
#include "fold.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <utf8proc.h>

#include "hash.h"
#include "reader_context.h"
#include "orvo_ascii.h"
#include "unicode.h"

namespace {

// Every block comes from the reader's allocator (and its test seam).
void *fold_malloc(size_t n) { return reader_malloc(n); }
void *fold_realloc(void *p, size_t n) { return reader_realloc(p, n); }
void *fold_calloc(size_t count, size_t size) {
  void *p = reader_malloc(count * size);
  if (p) memset(p, 0, count * size);
  return p;
}
void fold_free(void *p) { reader_free(p); }

// What the memo knows of one code point: `state` 0 fold not yet computed,
// 1 + length for a fold of up to 6 bytes held inline, kLong for a longer one
// (folded again each time it is met); `bound` 1 + its grapheme boundary
// class, 0 not yet looked up.
struct CpEntry {
  uint8_t state;
  uint8_t bound;
  uint8_t bytes[6];
};
constexpr uint8_t kLong = 0xFF;
constexpr size_t kPageBits = 8, kPageSize = (size_t)1 << kPageBits;
constexpr size_t kPageCount = (0x10FFFF >> kPageBits) + 1;

// Clusters of up to this many bytes are remembered.
constexpr size_t kMaxKey = 48;

// A remembered cluster in the arena: its hash, lengths, then the key bytes
// and the folded bytes.
struct ClusterHead {
  uint32_t hash;
  uint8_t klen;
  uint8_t vlen;
};

utf8proc_option_t options_for(unsigned flags) {
  return uni_options(UNI_COMPOSE | ((flags & FOLD_CASE) ? UNI_CASE : 0u) |
                     ((flags & FOLD_MARKS) ? UNI_MARKS : 0u));
}

inline bool ascii_at(const char *s, size_t i) { return (unsigned char)s[i] < 0x80; }

}  // namespace

struct FoldMemo {
  unsigned flags;
  utf8proc_option_t options;
  CpEntry *pages[kPageCount];
  uint32_t *table;  // arena offset + 1 of each entry, 0 for a free slot
  size_t table_size, used;
  unsigned char *arena;
  size_t arena_len, arena_cap;
};

int fold_buf_reserve(FoldBuf *b, size_t extra) {
  if (b->cap - b->len >= extra) return 0;
  size_t want = b->cap ? b->cap : 256;
  while (want - b->len < extra) want += want / 2;
  char *p = static_cast<char *>(fold_realloc(b->data, want));
  if (!p) return -1;
  b->data = p;
  b->cap = want;
  return 0;
}

void fold_buf_free(FoldBuf *b) {
  fold_free(b->data);
  *b = FoldBuf{};
}

void fold_spans_free(FoldSpans *spans) {
  fold_free(spans->items);
  *spans = FoldSpans{};
}

FoldMemo *fold_memo_new(unsigned flags) {
  FoldMemo *m = static_cast<FoldMemo *>(fold_calloc(1, sizeof(FoldMemo)));
  if (!m) return nullptr;
  m->flags = flags & (FOLD_CASE | FOLD_MARKS);
  m->options = options_for(m->flags);
  return m;
}

void fold_memo_free(FoldMemo *m) {
  if (!m) return;
  for (size_t i = 0; i < kPageCount; i++) fold_free(m->pages[i]);
  fold_free(m->table);
  fold_free(m->arena);
  fold_free(m);
}

unsigned fold_memo_flags(const FoldMemo *m) { return m->flags; }

namespace {

// Folds one cluster (its UTF-8 bytes `src`, valid) with utf8proc, appending
// to out. 0, or -1 when out of memory.
int fold_cluster_slow(const FoldMemo *m, const unsigned char *src, size_t n, FoldBuf *out) {
  int32_t local[128];
  int32_t *buf = local;
  utf8proc_ssize_t cap = 128;
  utf8proc_ssize_t k = utf8proc_decompose(src, (utf8proc_ssize_t)n, buf, cap, m->options);
  if (k > cap) {
    buf = static_cast<int32_t *>(fold_malloc((size_t)k * sizeof(int32_t)));
    if (!buf) return -1;
    cap = k;
    k = utf8proc_decompose(src, (utf8proc_ssize_t)n, buf, cap, m->options);
  }
  int rc = 0;
  if (k > 0) k = utf8proc_normalize_utf32(buf, k, m->options);
  // Two plain letters at most for each code point.
  if (k > 0 && fold_buf_reserve(out, (size_t)k * 8) != 0) rc = -1;
  const bool plain = (m->flags & FOLD_MARKS) != 0;
  for (utf8proc_ssize_t i = 0; rc == 0 && i < k; i++) {
    int32_t letters[2];
    const int n_plain = plain ? uni_plain_letters(buf[i], letters) : 0;
    if (n_plain == 0) {
      out->len += (size_t)utf8proc_encode_char(buf[i], (utf8proc_uint8_t *)out->data + out->len);
      continue;
    }
    for (int j = 0; j < n_plain; j++) out->data[out->len++] = (char)letters[j];
  }
  if (buf != local) fold_free(buf);
  return rc;
}

// The memo's entry for cp, its boundary class looked up; null when its page
// cannot be had (the caller then takes the general path).
CpEntry *entry_of(FoldMemo *m, int32_t cp) {
  CpEntry *&page = m->pages[(uint32_t)cp >> kPageBits];
  if (!page) {
    page = static_cast<CpEntry *>(fold_calloc(kPageSize, sizeof(CpEntry)));
    if (!page) return nullptr;
  }
  CpEntry *e = &page[(uint32_t)cp & (kPageSize - 1)];
  if (!e->bound) e->bound = (uint8_t)(utf8proc_get_property(cp)->boundclass + 1);
  return e;
}

inline int bound_of(const CpEntry *e) { return e->bound - 1; }

// Appends the fold of the single code point cp (entry e, or null).
int fold_one_cp(FoldMemo *m, int32_t cp, CpEntry *e, FoldBuf *out) {
  if (e && e->state != 0 && e->state != kLong) {
    const size_t len = e->state - 1u;
    if (len == 0) return 0;  // a mark removed
    if (out->cap - out->len < len && fold_buf_reserve(out, len) != 0) return -1;
    memcpy(out->data + out->len, e->bytes, len);
    out->len += len;
    return 0;
  }
  unsigned char src[4];
  const size_t n = (size_t)utf8proc_encode_char(cp, src);
  const size_t before = out->len;
  if (fold_cluster_slow(m, src, n, out) != 0) return -1;
  if (e && e->state == 0) {
    const size_t len = out->len - before;
    if (len <= sizeof e->bytes) {
      if (len) memcpy(e->bytes, out->data + before, len);
      e->state = (uint8_t)(len + 1);
    } else {
      e->state = kLong;
    }
  }
  return 0;
}

// Grows the cluster table to twice its size (or its first 1,024 slots).
bool grow_table(FoldMemo *m) {
  const size_t size = m->table_size ? m->table_size * 2 : 1024;
  uint32_t *t = static_cast<uint32_t *>(fold_calloc(size, sizeof(uint32_t)));
  if (!t) return false;
  for (size_t i = 0; i < m->table_size; i++) {
    if (!m->table[i]) continue;
    const ClusterHead *h = reinterpret_cast<const ClusterHead *>(m->arena + m->table[i] - 1);
    size_t j = h->hash & (size - 1);
    while (t[j]) j = (j + 1) & (size - 1);
    t[j] = m->table[i];
  }
  fold_free(m->table);
  m->table = t;
  m->table_size = size;
  return true;
}

// Remembers the fold of a cluster; silently does nothing when out of memory.
void remember(FoldMemo *m, uint32_t hash, const unsigned char *key, size_t klen, const char *val,
              size_t vlen) {
  if (klen > kMaxKey || vlen > 255) return;
  if ((m->used + 1) * 2 > m->table_size && !grow_table(m)) return;
  const size_t need = (sizeof(ClusterHead) + klen + vlen + 3) & ~(size_t)3;
  if (m->arena_cap - m->arena_len < need) {
    size_t cap = m->arena_cap ? m->arena_cap * 2 : 16384;
    while (cap - m->arena_len < need) cap *= 2;
    unsigned char *a = static_cast<unsigned char *>(fold_realloc(m->arena, cap));
    if (!a) return;
    m->arena = a;
    m->arena_cap = cap;
  }
  ClusterHead *h = reinterpret_cast<ClusterHead *>(m->arena + m->arena_len);
  h->hash = hash;
  h->klen = (uint8_t)klen;
  h->vlen = (uint8_t)vlen;
  unsigned char *p = m->arena + m->arena_len + sizeof(ClusterHead);
  memcpy(p, key, klen);
  if (vlen) memcpy(p + klen, val, vlen);
  size_t j = hash & (m->table_size - 1);
  while (m->table[j]) j = (j + 1) & (m->table_size - 1);
  m->table[j] = (uint32_t)(m->arena_len + 1);
  m->arena_len += need;
  m->used++;
}

// The fold of a cluster of several code points: its source bytes `key` (as
// stored, possibly invalid) and the same cluster as valid UTF-8 `src`.
int fold_many(FoldMemo *m, const unsigned char *key, size_t klen, const unsigned char *src,
              size_t n, FoldBuf *out) {
  const uint32_t hash = reader_hash(key, klen);
  if (klen <= kMaxKey && m->table_size) {
    size_t j = hash & (m->table_size - 1);
    while (m->table[j]) {
      const ClusterHead *h = reinterpret_cast<const ClusterHead *>(m->arena + m->table[j] - 1);
      const unsigned char *p = reinterpret_cast<const unsigned char *>(h + 1);
      if (h->hash == hash && h->klen == klen && memcmp(p, key, klen) == 0) {
        if (h->vlen == 0) return 0;
        if (fold_buf_reserve(out, h->vlen) != 0) return -1;
        memcpy(out->data + out->len, p + klen, h->vlen);
        out->len += h->vlen;
        return 0;
      }
      j = (j + 1) & (m->table_size - 1);
    }
  }
  const size_t before = out->len;
  if (fold_cluster_slow(m, src, n, out) != 0) return -1;
  remember(m, hash, key, klen, out->data + before, out->len - before);
  return 0;
}

// The end of the cluster that begins at i (a code point `first` of length
// first_len): the first grapheme break after it. Sets *count to the number
// of code points and *clean to false when an invalid byte is among them.
// In a cluster that does not begin with an emoji or a regional indicator no
// break depends on more than the two code points beside it, so the common
// pairs are decided from the memo's boundary classes: nothing breaks before
// Extend or SpacingMark except after a control, and a break always comes
// before Other except after Prepend. utf8proc decides every other pair.
size_t cluster_end(FoldMemo *m, const unsigned char *s, size_t n, size_t i, int32_t first,
                   size_t first_len, size_t *count, bool *clean) {
  int32_t state = 0, prev = first;
  const int first_bound = utf8proc_get_property(first)->boundclass;
  const bool simple = first_bound != UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC &&
                      first_bound != UTF8PROC_BOUNDCLASS_REGIONAL_INDICATOR;
  int prev_bound = first_bound;
  size_t j = i + first_len;
  *count = 1;
  *clean = !(first == 0xFFFD && first_len == 1);
  while (j < n) {
    int32_t next;
    const size_t len = uni_decode(s + j, n - j, &next);
    const CpEntry *e = simple ? entry_of(m, next) : nullptr;
    const int next_bound = e ? bound_of(e) : -1;
    bool brk;
    if (e &&
        (next_bound == UTF8PROC_BOUNDCLASS_EXTEND ||
         next_bound == UTF8PROC_BOUNDCLASS_SPACINGMARK) &&
        prev_bound != UTF8PROC_BOUNDCLASS_CONTROL && prev_bound != UTF8PROC_BOUNDCLASS_CR &&
        prev_bound != UTF8PROC_BOUNDCLASS_LF) {
      brk = false;
    } else if (e && next_bound == UTF8PROC_BOUNDCLASS_OTHER &&
               prev_bound != UTF8PROC_BOUNDCLASS_PREPEND) {
      brk = true;
    } else {
      if (simple) state = 0;  // no earlier pair matters here
      brk = utf8proc_grapheme_break_stateful(prev, next, &state);
    }
    if (brk) break;
    if (next == 0xFFFD && len == 1) *clean = false;
    prev = next;
    prev_bound = e ? next_bound : utf8proc_get_property(next)->boundclass;
    j += len;
    ++*count;
  }
  return j;
}

// The cluster s[i .. j) with each invalid byte replaced by U+FFFD, in tmp
// (3 bytes per source byte at most). Returns its length.
size_t clean_cluster(const unsigned char *s, size_t i, size_t j, unsigned char *tmp) {
  size_t w = 0;
  while (i < j) {
    int32_t cp;
    const size_t len = uni_decode(s + i, j - i, &cp);
    w += (size_t)utf8proc_encode_char(cp, tmp + w);
    i += len;
  }
  return w;
}

// With spans, folding stops at the first cluster boundary at which `until`
// folded bytes are out (SIZE_MAX: the whole text).
template <bool kSpans>
int fold_run(FoldMemo *m, const char *text, size_t n, FoldBuf *out, FoldSpans *spans,
             size_t until) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
  const bool lower = (m->flags & FOLD_CASE) != 0;
  size_t i = 0;
  // The code point at i when the step before has decoded it already.
  bool carried = false;
  int32_t cp = 0;
  size_t len = 0;
  CpEntry *e = nullptr;
  while (i < n) {
    if constexpr (kSpans) {
      if (out->len >= until) break;
      if (spans->count == spans->cap) {
        const size_t cap = spans->cap ? spans->cap * 2 : 64;
        FoldSpan *p = static_cast<FoldSpan *>(fold_realloc(spans->items, cap * sizeof(FoldSpan)));
        if (!p) return -1;
        spans->items = p;
        spans->cap = cap;
      }
      spans->items[spans->count++] = FoldSpan{(uint32_t)i, (uint32_t)out->len};
    }
    if constexpr (!kSpans) {
      // A run of ASCII, eight bytes at a time, up to the byte before the
      // first non-ASCII one (which may begin a cluster with it). Clusters
      // matter only for spans: CR LF folds the same as one or as two.
      if (!carried && s[i] < 0x80) {
        size_t r = i;
        uint64_t w;
        while (r + 8 <= n && (memcpy(&w, s + r, 8), (w & 0x8080808080808080ull) == 0)) r += 8;
        while (r < n && s[r] < 0x80) r++;
        const size_t stop = r == n ? n : r - 1;
        if (stop > i) {
          if (fold_buf_reserve(out, stop - i) != 0) return -1;
          char *o = out->data + out->len;
          size_t k = i;
          for (; lower && k + 8 <= stop; k += 8, o += 8) {
            memcpy(&w, s + k, 8);
            // 0x80 in each byte from 'A' to 'Z': b + 0x3F reaches 0x80 from
            // 'A' on, b + 0x25 from '[' on; no byte carries into the next.
            const uint64_t up = (w + 0x3F3F3F3F3F3F3F3Full) & ~(w + 0x2525252525252525ull) &
                                0x8080808080808080ull;
            w |= up >> 2;
            memcpy(o, &w, 8);
          }
          for (; k < stop; k++) {
            const unsigned char b = s[k];
            *o++ = (char)(lower ? orvo_ascii_fold(b) : b);
          }
          out->len += stop - i;
          i = stop;
          continue;
        }
      }
    }
    if (!carried) {
      const unsigned char b = s[i];
      if (b < 0x80 && (i + 1 == n || (ascii_at(text, i + 1) && !(b == '\r' && s[i + 1] == '\n')))) {
        if (out->len == out->cap && fold_buf_reserve(out, 1) != 0) return -1;
        out->data[out->len++] = (char)(lower ? orvo_ascii_fold(b) : b);
        i++;
        continue;
      }
      len = uni_decode(s + i, n - i, &cp);
      e = entry_of(m, cp);
    }
    carried = false;
    const bool invalid = cp == 0xFFFD && len == 1;
    const size_t j = i + len;
    // A cluster of one code point: the last of the text, or one followed by
    // a character of class Other, which begins a cluster of its own unless
    // it follows a Prepend character.
    if (e && !invalid && j == n) {
      if (fold_one_cp(m, cp, e, out) != 0) return -1;
      i = j;
      continue;
    }
    if (e && !invalid && bound_of(e) != UTF8PROC_BOUNDCLASS_PREPEND) {
      int32_t next;
      const size_t next_len = uni_decode(s + j, n - j, &next);
      CpEntry *ne = entry_of(m, next);
      if (ne && bound_of(ne) == UTF8PROC_BOUNDCLASS_OTHER && !(next == 0xFFFD && next_len == 1)) {
        if (fold_one_cp(m, cp, e, out) != 0) return -1;
        i = j;
        cp = next;
        len = next_len;
        e = ne;
        carried = next >= 0x80;  // ASCII goes back to its own path
        continue;
      }
    }
    // The general path, with utf8proc's rules for every break.
    size_t count;
    bool clean;
    const size_t end = cluster_end(m, s, n, i, cp, len, &count, &clean);
    int rc;
    if (count == 1 && !invalid) {
      rc = fold_one_cp(m, cp, e, out);
    } else {
      const unsigned char *src = s + i;
      size_t src_len = end - i;
      unsigned char small[3 * 64];
      unsigned char *tmp = nullptr;
      if (!clean) {
        tmp = src_len <= 64 ? small : static_cast<unsigned char *>(fold_malloc(3 * src_len));
        if (!tmp) return -1;
        src_len = clean_cluster(s, i, end, tmp);
        src = tmp;
      }
      rc = fold_many(m, s + i, end - i, src, src_len, out);
      if (tmp && tmp != small) fold_free(tmp);
    }
    if (rc != 0) return -1;
    i = end;
  }
  if constexpr (kSpans) {
    if (spans->count == spans->cap) {
      FoldSpan *p = static_cast<FoldSpan *>(
          fold_realloc(spans->items, (spans->cap + 1) * sizeof(FoldSpan)));
      if (!p) return -1;
      spans->items = p;
      spans->cap++;
    }
    spans->items[spans->count++] = FoldSpan{(uint32_t)i, (uint32_t)out->len};
  }
  return 0;
}

// The index of the cluster whose fold holds byte pos: the last span with
// dst <= pos (clusters that fold to nothing share their dst with the next).
size_t cluster_holding(const FoldSpans *spans, size_t pos) {
  size_t lo = 0, hi = spans->count;  // dst <= pos below lo, > pos from hi
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (spans->items[mid].dst <= pos)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo ? lo - 1 : 0;
}

}  // namespace

int fold_append(FoldMemo *memo, const char *s, size_t n, FoldBuf *out) {
  return fold_run<false>(memo, s, n, out, nullptr, SIZE_MAX);
}

int fold_with_spans(FoldMemo *memo, const char *s, size_t n, FoldBuf *out, FoldSpans *spans) {
  return fold_prefix_with_spans(memo, s, n, SIZE_MAX, out, spans);
}

int fold_prefix_with_spans(FoldMemo *memo, const char *s, size_t n, size_t until, FoldBuf *out,
                           FoldSpans *spans) {
  out->len = 0;
  spans->count = 0;
  return fold_run<true>(memo, s, n, out, spans, until);
}

void fold_source_range(const FoldSpans *spans, size_t start, size_t end, size_t *src_start,
                       size_t *src_end) {
  if (spans->count < 2 || end <= start) {
    *src_start = *src_end = spans->count ? spans->items[spans->count - 1].src : 0;
    return;
  }
  const size_t last = spans->count - 2;  // the last real cluster
  size_t a = cluster_holding(spans, start), b = cluster_holding(spans, end - 1);
  if (a > last) a = last;
  if (b > last) b = last;
  *src_start = spans->items[a].src;
  *src_end = spans->items[b + 1].src;
}

int32_t fold_cp_before(const char *t, size_t pos) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(t);
  size_t i = pos - 1;
  while (i > 0 && pos - i < 4 && (s[i] & 0xC0) == 0x80) i--;
  int32_t cp;
  uni_decode(s + i, pos - i, &cp);
  return cp;
}

int32_t fold_cp_at(const char *t, size_t pos, size_t end) {
  int32_t cp;
  uni_decode(reinterpret_cast<const unsigned char *>(t) + pos, end - pos, &cp);
  return cp;
}
