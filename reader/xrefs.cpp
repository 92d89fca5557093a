// Reading the cross-reference table where it lies.
#include "xrefs.h"

#include "xrefs_table.h"
#include "reader_context.h"

namespace {

// Decodes cross-reference pairs straight from the constant bit-packed table, whose verses and
// chapters are dense indexes. References become indexes through the per-book and per-chapter
// first-index arrays, and a range is the gap between neighbouring entries. Pairs from a verse are
// decoded in sequence from its bit offset; pairs into a chapter come from a reverse list that
// names source verses only, so their forward lists are decoded again and filtered. The one mutable
// state is the caller's growable pair list.
const XrefTable &T = xref_table;

// Also valid for id == T.ids: forward_rel has one extra entry, which gives the end of the last
// verse's list.
uint64_t forward_bit(uint32_t id) {
  return (uint64_t)T.forward_block[id / XREF_BLOCK] + T.forward_rel[id];
}

}  // namespace

uint32_t xref_id_count(void) { return T.ids; }
uint32_t xref_pair_count(void) { return T.pairs; }

int xref_chapters(int book) {
  if (book < 1 || book > 66) return 0;
  return T.book_chapter[book] - T.book_chapter[book - 1];
}

long xref_id(int book, int chapter, int verse) {
  if (chapter < 1 || verse < 1 || chapter > xref_chapters(book)) return -1;
  const uint32_t ch = T.book_chapter[book - 1] + (uint32_t)chapter - 1;
  const uint32_t id = T.chapter_first[ch] + (uint32_t)verse - 1;
  // A verse number past the chapter's end would land on an index of the next chapter, so the bound
  // is that chapter's first index.
  return id < T.chapter_first[ch + 1] ? (long)id : -1;
}

uint32_t xref_chapter_of(uint32_t id) {
  uint32_t ch = T.block_chapter[id / XREF_BLOCK];  // then at most a few chapters on
  while (ch + 1 < T.chapters && T.chapter_first[ch + 1] <= id) ch++;
  return ch;
}

VersRef xref_verse(uint32_t id) {
  const uint32_t ch = xref_chapter_of(id);
  const int book = T.chapter_book[ch];
  return VersRef{book, (int)(ch - T.book_chapter[book - 1]) + 1,
                 (int)(id - T.chapter_first[ch]) + 1};
}

uint32_t xref_kjv_id(uint32_t id) {
  for (uint32_t i = 0; i < T.past_end_count; i++)
    if (T.past_end[i].id == id) return T.past_end[i].kjv_id;
  return id;
}

int xref_kjv_verses(int book, int chapter) {
  if (chapter < 1 || chapter > xref_chapters(book)) return 0;
  const uint32_t ch = T.book_chapter[book - 1] + (uint32_t)chapter - 1;
  int n = (int)(T.chapter_first[ch + 1] - T.chapter_first[ch]);
  // The index range also covers verses numbered past the King James end; each one inside it is
  // taken off.
  for (uint32_t i = 0; i < T.past_end_count; i++)
    if (T.past_end[i].id >= T.chapter_first[ch] && T.past_end[i].id < T.chapter_first[ch + 1]) n--;
  return n;
}

int xref_ids_of_english(VersRef e, uint32_t *out, int max) {
  // Turns away 3 John 1:15, which xref_id would accept, since its index is reported under 1:14.
  if (max <= 0 || e.verse > xref_kjv_verses(e.book, e.chapter)) return 0;
  const long id = xref_id(e.book, e.chapter, e.verse);
  if (id < 0) return 0;
  int n = 0;
  out[n++] = (uint32_t)id;
  for (uint32_t i = 0; i < T.past_end_count && n < max; i++)
    if (T.past_end[i].kjv_id == (uint32_t)id) out[n++] = T.past_end[i].id;
  return n;
}

uint32_t xref_forward(uint32_t id, long min_votes, XrefPair *out, uint32_t max) {
  if (id >= T.ids) return 0;
  const uint64_t end = forward_bit(id + 1);
  XrefBits b = {T.forward, forward_bit(id)};
  // An empty list has no bits, so decoding here would read the next verse's list.
  if (b.pos == end) return 0;
  const uint32_t n = xref_gamma(&b);
  long votes = (long)xref_gamma(&b) - T.vote_bias;
  uint32_t start = 0, kept = 0;
  for (uint32_t i = 0; i < n; i++) {
    bool same = false;
    if (i > 0) {
      const uint32_t drop = xref_gamma(&b) - 1;
      votes -= drop;
      same = drop == 0;
    }
    // Strongest first: the rest are all weaker.
    if (votes < min_votes) break;
    // With equal votes, a start of 500 and a coded distance of 3 give 503; after a drop the start
    // is absolute.
    start = same ? start + xref_expg(&b, XREF_GAP_K) : xref_read(&b, XREF_ID_BITS);
    const uint32_t last = start + xref_gamma(&b) - 1;
    if (kept < max)
      out[kept] = XrefPair{(uint16_t)id, (uint16_t)start, (uint16_t)last, (int16_t)votes};
    // Counts on past max, so the result can exceed what was written.
    kept++;
  }
  return kept;
}

bool xref_pairs_add(XrefPairs *l, XrefPair p) {
  if (l->count == l->cap) {
    // Capacity goes 256, 512, 1024; on failure the list keeps its items and count.
    const size_t cap = l->cap ? l->cap * 2 : 256;
    XrefPair *grown = (XrefPair *)reader_realloc(l->items, cap * sizeof *grown);
    if (!grown) return false;
    l->items = grown;
    l->cap = cap;
  }
  l->items[l->count++] = p;
  return true;
}

void xref_pairs_free(XrefPairs *l) {
  reader_free(l->items);
  *l = XrefPairs{nullptr, 0, 0};
}

int xref_into_chapter(uint32_t ch, long min_votes, XrefPairs *out) {
  if (ch >= T.chapters) return 0;
  XrefBits b = {T.reverse, T.reverse_start[ch]};
  if (b.pos == T.reverse_start[ch + 1]) return 0;
  const uint32_t first = T.chapter_first[ch], past = T.chapter_first[ch + 1];
  const uint32_t n = xref_gamma(&b);
  const unsigned k = xref_rice_k(T.ids, n);
  XrefPair from[XREF_MOST_FROM];
  // Starting at -1 lets verse 0 be coded: distances 4 then 0 give verses 4 and 5.
  long source = -1;
  for (uint32_t i = 0; i < n; i++) {
    source += (long)xref_expg(&b, k) + 1;
    uint32_t got = xref_forward((uint32_t)source, min_votes, from, XREF_MOST_FROM);
    for (uint32_t j = 0; j < got; j++)
      if (from[j].start < past && from[j].end >= first && !xref_pairs_add(out, from[j])) return -1;
  }
  return 0;
}
