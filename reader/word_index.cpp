// Building and keeping the word indexes of folded copies.
//
// One pass cuts every verse into words and gives each distinct word a
// number in order of first sight (a hash table over views of the copy,
// which outlives the index); the dictionary is then sorted, the postings
// counted per word, laid out word by word and filled by a second pass in
// verse order, so each word's postings come out sorted without a sort, and
// packed word by word.
#include "word_index.h"

#include <string.h>

#include <algorithm>
#include <new>
#include <string_view>
#include <vector>

#include "hash.h"
#include "once.h"
#include "orvo_ascii.h"
#include "reader_context.h"
#include "unicode.h"

namespace {

enum { INDEX_ROWS = 128 };

ReaderOnce g_indexes[INDEX_ROWS][FOLD_FLAG_SETS];

template <class T>
T *copy_out(const std::vector<T> &v) {
  T *p = static_cast<T *>(reader_malloc(v.empty() ? 1 : v.size() * sizeof(T)));
  if (p && !v.empty()) memcpy(p, v.data(), v.size() * sizeof(T));
  return p;
}

int build(const char *fn, const FoldedVersion *fv, WordIndex *ix) {
  memset(ix, 0, sizeof *ix);
  ix->fv = fv;
  ix->verses = fv->verses;
  try {
    // The distinct words in first-sight order, found through an
    // open-addressing table of their numbers + 1 (kept under half full).
    std::vector<std::string_view> words;
    std::vector<uint32_t> hashes;  // of each word
    std::vector<uint32_t> slots(1 << 16, 0);
    auto number_of = [&](std::string_view w) -> uint32_t {
      const uint32_t h = reader_hash(w.data(), w.size());
      size_t mask = slots.size() - 1, j = h & mask;
      for (; slots[j]; j = (j + 1) & mask) {
        const uint32_t id = slots[j] - 1;
        if (hashes[id] == h && words[id] == w) return id;
      }
      const uint32_t id = (uint32_t)words.size();
      words.push_back(w);
      hashes.push_back(h);
      slots[j] = id + 1;
      if (words.size() * 2 > slots.size()) {
        slots.assign(slots.size() * 2, 0);
        mask = slots.size() - 1;
        for (uint32_t i = 0; i < words.size(); i++) {
          size_t k = hashes[i] & mask;
          while (slots[k]) k = (k + 1) & mask;
          slots[k] = i + 1;
        }
      }
      return id;
    };
    std::vector<uint32_t> tokens;  // word number of each word of the copy, in order
    std::vector<uint16_t> verse_words(fv->verses);
    tokens.reserve(fv->len / 5);
    size_t with_words = 0, total_words = 0;
    for (uint32_t k = 0; k < fv->verses; k++) {
      const char *t = fv->text + fv->starts[k];
      const size_t n = fv->starts[k + 1] - fv->starts[k] - 1;
      size_t pos = 0, s, e;
      uint32_t count = 0;
      while (count < WORD_INDEX_MAX_POSITION && word_next(t, n, &pos, &s, &e)) {
        tokens.push_back(number_of(std::string_view(t + s, e - s)));
        count++;
      }
      verse_words[k] = (uint16_t)count;
      if (count) with_words++;
      total_words += count;
    }
    // The dictionary in byte order, and each first-sight number's rank in it.
    std::vector<uint32_t> order(words.size());
    for (uint32_t i = 0; i < order.size(); i++) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return words[a] < words[b]; });
    std::vector<uint32_t> rank(words.size());
    std::vector<char> pool;
    for (uint32_t r = 0; r < order.size(); r++) {
      rank[order[r]] = r;
      pool.insert(pool.end(), words[order[r]].begin(), words[order[r]].end());
      pool.push_back('\0');
    }
    std::vector<uint32_t> post_start(words.size() + 1, 0);
    for (uint32_t id : tokens) post_start[rank[id] + 1]++;
    for (size_t i = 1; i < post_start.size(); i++) post_start[i] += post_start[i - 1];
    std::vector<uint32_t> fill(post_start.begin(), post_start.end() - 1);
    std::vector<uint32_t> post_verse(tokens.size());
    std::vector<uint16_t> post_pos(tokens.size());
    size_t at = 0;
    for (uint32_t k = 0; k < fv->verses; k++)
      for (uint32_t p = 0; p < verse_words[k]; p++) {
        const uint32_t r = rank[tokens[at++]];
        post_verse[fill[r]] = k;
        post_pos[fill[r]] = (uint16_t)p;
        fill[r]++;
      }
    // Each word's postings packed, one after another, with their lengths,
    // and where each bucket of words begins.
    std::vector<uint8_t> data, lens;
    std::vector<uint32_t> bucket_pool, bucket_lens, bucket_post;
    data.reserve(tokens.size() + tokens.size() / 2);
    size_t word_at = 0;
    PostingsScratch scratch;
    for (uint32_t r = 0; r < words.size(); r++) {
      if (r % WORD_INDEX_BUCKET == 0) {
        bucket_pool.push_back((uint32_t)word_at);
        bucket_lens.push_back((uint32_t)lens.size());
        bucket_post.push_back((uint32_t)data.size());
      }
      word_at += words[order[r]].size() + 1;
      const size_t before = data.size();
      postings_encode(post_verse.data() + post_start[r], post_pos.data() + post_start[r],
                      post_start[r + 1] - post_start[r], &data, &scratch);
      postings_put_varint((uint32_t)(data.size() - before), &lens);
    }
    data.resize(data.size() + POSTINGS_PAD, 0);
    ix->terms = (uint32_t)words.size();
    ix->pool = copy_out(pool);
    ix->pool_len = pool.size();
    ix->lens = copy_out(lens);
    ix->buckets = (uint32_t)bucket_pool.size();
    ix->bucket_pool = copy_out(bucket_pool);
    ix->bucket_lens = copy_out(bucket_lens);
    ix->bucket_post = copy_out(bucket_post);
    ix->data = copy_out(data);
    ix->verse_words = copy_out(verse_words);
    ix->verses_with_words = (uint32_t)with_words;
    ix->avg_words = with_words ? (double)total_words / (double)with_words : 1.0;
    ix->postings = tokens.size();
    ix->bytes = sizeof *ix + pool.size() + lens.size() + bucket_pool.size() * 12 + data.size() +
                verse_words.size() * 2;
  } catch (const std::bad_alloc &) {
    word_index_release(ix);
    return reader_oom(fn);
  }
  if (!ix->pool || !ix->lens || !ix->bucket_pool || !ix->bucket_lens || !ix->bucket_post ||
      !ix->data || !ix->verse_words) {
    word_index_release(ix);
    return reader_oom(fn);
  }
  return 0;
}

struct IndexJob {
  const char *fn;
  const FoldedVersion *fv;
};

void *build_index(void *ctx) {
  const IndexJob *job = static_cast<const IndexJob *>(ctx);
  if (reader_budget_check(job->fn) != 0) return nullptr;
  WordIndex *ix = static_cast<WordIndex *>(reader_malloc(sizeof(WordIndex)));
  if (!ix) {
    reader_oom(job->fn);
    return nullptr;
  }
  if (build(job->fn, job->fv, ix) != 0) {
    reader_free(ix);
    return nullptr;
  }
  reader_budget_add(ix->bytes);
  return ix;
}

struct IndexesRelease {
  ~IndexesRelease() {
    for (auto &row : g_indexes)
      for (ReaderOnce &o : row) {
        WordIndex *ix = static_cast<WordIndex *>(reader_once_peek(&o));
        if (!ix) continue;
        word_index_release(ix);
        reader_free(ix);
      }
  }
} g_indexes_release;

// The order of the NUL-ended word at a and w[0 .. n).
int compare(const char *a, const char *w, size_t n) {
  // Byte by byte, unsigned (as memcmp orders them): words are short, and a
  // NUL ending a is below any byte of w, which holds none.
  for (size_t i = 0; i < n; i++) {
    const int d = (int)(unsigned char)a[i] - (int)(unsigned char)w[i];
    if (d) return d;
  }
  return a[n] ? 1 : 0;
}

// The cursor at the first word of bucket b.
void at_bucket(const WordIndex *ix, uint32_t b, WordCursor *c) {
  c->ix = ix;
  c->id = b * WORD_INDEX_BUCKET;
  if (b >= ix->buckets) {
    c->id = ix->terms;
    c->word = ix->pool + ix->pool_len;
    c->len = 0;
    return;
  }
  c->word = ix->pool + ix->bucket_pool[b];
  c->len = strlen(c->word);
  c->lens = ix->lens + ix->bucket_lens[b];
  c->post = ix->bucket_post[b];
}

}  // namespace

namespace {

// The word class of the character at t[i .. n) (ASCII as word_next reads
// it), its length into *len.
unsigned class_at(const unsigned char *t, size_t n, size_t i, size_t *len) {
  if (t[i] < 0x80) {
    *len = 1;
    return orvo_ascii_letter(t[i]) || orvo_ascii_digit((char)t[i]) ? (unsigned)UNI_WORD_CHAR : 0u;
  }
  int32_t cp;
  *len = uni_decode(t + i, n - i, &cp);
  return uni_word_class(cp);
}

}  // namespace

bool word_starts_at(const char *text, size_t n, size_t a) {
  const unsigned char *t = reinterpret_cast<const unsigned char *>(text);
  if (a >= n) return false;
  size_t len;
  const unsigned at = class_at(t, n, a, &len);
  if ((at & (UNI_WORD_CHAR | UNI_WORD_MARK)) != UNI_WORD_CHAR) return false;
  // Back over the marks before a to the character they follow: a word
  // holding it runs on into a unless it or a stands alone.
  for (size_t i = a; i > 0;) {
    size_t j = i - 1;
    while (j > 0 && (t[j] & 0xC0) == 0x80 && i - j < 4) j--;
    const unsigned before = class_at(t, n, j, &len);
    if (j + len != i || !(before & UNI_WORD_CHAR)) return true;
    if (!(before & UNI_WORD_MARK)) return ((before | at) & UNI_WORD_OWN) != 0;
    i = j;
  }
  return true;
}

bool word_next(const char *t, size_t n, size_t *pos, size_t *start, size_t *end) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(t);
  size_t i = *pos;
  // Skip to the first word character.
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      if (orvo_ascii_letter(c) || orvo_ascii_digit((char)c)) break;
      i++;
      continue;
    }
    int32_t cp;
    const size_t len = uni_decode(s + i, n - i, &cp);
    if ((uni_word_class(cp) & (UNI_WORD_CHAR | UNI_WORD_MARK)) == UNI_WORD_CHAR) break;
    i += len;
  }
  if (i >= n) {
    *pos = n;
    return false;
  }
  *start = i;
  bool own = false;
  bool first = true;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      if (own || !(orvo_ascii_letter(c) || orvo_ascii_digit((char)c))) break;
      i++;
      first = false;
      continue;
    }
    int32_t cp;
    const size_t len = uni_decode(s + i, n - i, &cp);
    const unsigned cls = uni_word_class(cp);
    if (!(cls & UNI_WORD_CHAR)) break;
    if (!(cls & UNI_WORD_MARK)) {
      // A character of its own ends the word before it and is one by itself.
      const bool is_own = cls & UNI_WORD_OWN;
      if (!first && (own || is_own)) break;
      own = is_own;
    }
    i += len;
    first = false;
  }
  *end = i;
  *pos = i;
  return true;
}

const WordIndex *word_index_get(const char *fn, const FoldedVersion *fv, WordIndex *scratch) {
  const int row = fv->shape ? fv->shape->row : -1;
  if (!fv->shape || !folded_kept(fv->shape) || row >= INDEX_ROWS)
    return build(fn, fv, scratch) == 0 ? scratch : nullptr;
  IndexJob job{fn, fv};
  return static_cast<const WordIndex *>(
      reader_once(&g_indexes[row][fv->flags & (FOLD_CASE | FOLD_MARKS)], build_index, &job));
}

void word_index_release(WordIndex *ix) {
  reader_free(ix->pool);
  reader_free(ix->lens);
  reader_free(ix->bucket_pool);
  reader_free(ix->bucket_lens);
  reader_free(ix->bucket_post);
  reader_free(ix->data);
  reader_free(ix->verse_words);
  memset(ix, 0, sizeof *ix);
}

bool word_index_next(WordCursor *c) {
  if (word_index_end(c)) return false;
  c->id++;
  c->word += c->len + 1;
  if (word_index_end(c)) {
    c->len = 0;
    return false;
  }
  c->len = strlen(c->word);
  const uint8_t *p = c->lens;
  c->post += postings_get_varint(&p);
  c->lens = p;
  return true;
}

void word_index_first(const WordIndex *ix, WordCursor *c) { at_bucket(ix, 0, c); }

void word_index_seek(const WordIndex *ix, const char *w, size_t n, WordCursor *c) {
  // The last bucket whose first word is not above w, then a walk in it.
  uint32_t lo = 0, hi = ix->buckets;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (compare(ix->pool + ix->bucket_pool[mid], w, n) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  at_bucket(ix, lo ? lo - 1 : 0, c);
  // The walk reads each byte once: a word below w is skipped from where it
  // first differs, and only the word it stops at is measured.
  const unsigned char *u = reinterpret_cast<const unsigned char *>(w);
  while (!word_index_end(c)) {
    const char *p = c->word;
    size_t i = 0;
    while (i < n && (unsigned char)p[i] == u[i]) i++;
    // p[i] is a NUL (the word is shorter than w) or below w[i]: on.
    if (i == n || (unsigned char)p[i] > u[i]) break;
    const char *q = p + i;
    while (*q) q++;
    c->word = q + 1;
    if (++c->id < ix->terms) {
      const uint8_t *l = c->lens;
      c->post += postings_get_varint(&l);
      c->lens = l;
    }
  }
  c->len = word_index_end(c) ? 0 : strlen(c->word);
}

void word_index_at_pool(const WordIndex *ix, size_t off, WordCursor *c) {
  const uint32_t *b = std::upper_bound(ix->bucket_pool, ix->bucket_pool + ix->buckets, off);
  at_bucket(ix, (uint32_t)(b - ix->bucket_pool) - 1, c);
  while (!word_index_end(c) && (size_t)(c->word - ix->pool) + c->len < off) word_index_next(c);
}

void word_index_postings(const WordIndex *ix, uint32_t post, PostingsCursor *c) {
  postings_open(ix->data + post, c);
}

uint32_t word_index_places(const WordIndex *ix, uint32_t post) {
  PostingsCursor c;
  word_index_postings(ix, post, &c);
  return c.places;
}

uint32_t word_index_find(const WordIndex *ix, const char *w, size_t n) {
  WordCursor c;
  word_index_seek(ix, w, n, &c);
  return !word_index_end(&c) && c.len == n && memcmp(c.word, w, n) == 0 ? c.post : UINT32_MAX;
}

bool word_index_built(int row, unsigned flags) {
  return row >= 0 && row < INDEX_ROWS &&
         reader_once_peek(&g_indexes[row][flags & (FOLD_CASE | FOLD_MARKS)]) != nullptr;
}

size_t word_index_usage(void) {
  size_t bytes = 0;
  for (const auto &row : g_indexes)
    for (const ReaderOnce &o : row) {
      const WordIndex *ix = static_cast<const WordIndex *>(reader_once_peek(&o));
      if (ix) bytes += ix->bytes;
    }
  return bytes;
}
