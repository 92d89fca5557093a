// Packing and reading the postings of a word (the layout: postings.h).
#include "postings.h"

#include <string.h>

#include <algorithm>

namespace {

// The bits needed to hold max: 0 for 0, 3 for 5, 32 once the top bit is set. The w < 32 test comes
// first because shifting a 32-bit value by 32 is undefined.
unsigned width_of(uint32_t max) {
  unsigned w = 0;
  while (w < 32 && (max >> w)) w++;
  return w;
}

void set_u32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

uint32_t get_u32(const uint8_t *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Packs values of `width` bits, low bit first, into whole bytes.
void pack(const std::vector<uint32_t> &values, unsigned width, std::vector<uint8_t> *out) {
  // Between values fewer than 8 bits are left over, so a value of up to 32 bits never needs more
  // than 39 of the 64.
  uint64_t acc = 0;
  unsigned have = 0;
  for (uint32_t v : values) {
    acc |= (uint64_t)v << have;
    have += width;
    while (have >= 8) {
      out->push_back((uint8_t)acc);
      acc >>= 8;
      have -= 8;
    }
  }
  if (have) out->push_back((uint8_t)acc);
}

// The value at index i of values packed `width` bits wide at p (width <= 32;
// 8 bytes are readable from any value's first byte on).
inline uint32_t unpack_at(const uint8_t *p, unsigned width, size_t i) {
  // Width 5, index 3: bit 15, so the load starts at byte 1 and shifts by 7. The load takes the
  // host's byte order, which has to be little-endian to match pack. A width of 0 makes the mask 0,
  // so such values read as 0 though no bytes were stored.
  const size_t bit = i * width;
  uint64_t word;
  memcpy(&word, p + bit / 8, sizeof word);
  return (uint32_t)((word >> (bit % 8)) & ((1ull << width) - 1));
}

size_t packed_bytes(size_t count, unsigned width) { return (count * width + 7) / 8; }

}  // namespace

// 300 is written as 0xAC 0x02.
void postings_put_varint(uint32_t v, std::vector<uint8_t> *out) {
  while (v >= 0x80) {
    out->push_back((uint8_t)(v | 0x80));
    v >>= 7;
  }
  out->push_back((uint8_t)v);
}

uint32_t postings_get_varint(const uint8_t **p) {
  uint32_t v = 0;
  for (unsigned shift = 0;; shift += 7) {
    const uint8_t b = *(*p)++;
    v |= (uint32_t)(b & 0x7F) << shift;
    // A fifth byte ends the number even with its high bit set, which keeps the shift below 32.
    if (!(b & 0x80) || shift >= 28) return v;
  }
}

void postings_encode(const uint32_t *verses, const uint16_t *positions, size_t n,
                     std::vector<uint8_t> *out, PostingsScratch *scratch) {
  // The verses and the places in each.
  std::vector<uint32_t> &verse = scratch->verse, &start = scratch->start;
  verse.clear();
  start.clear();
  // Equal verses must be adjacent. Verses 3, 3, 7 give verse {3, 7} and, with the end mark added
  // below, start {0, 2, 3}.
  for (size_t i = 0; i < n; i++)
    if (i == 0 || verses[i] != verses[i - 1]) {
      verse.push_back(verses[i]);
      start.push_back((uint32_t)i);
    }
  start.push_back((uint32_t)n);
  const size_t count = verse.size();
  const size_t blocks = (count + POSTINGS_BLOCK - 1) / POSTINGS_BLOCK;
  postings_put_varint((uint32_t)(count * 2 + (n > count)), out);
  if (n > count) postings_put_varint((uint32_t)(n - count), out);
  const size_t skip_at = out->size();
  // The skip table is reserved before the blocks, as an offset is known only when the blocks
  // before it are written. Block 0 needs no entry.
  out->resize(out->size() + (blocks ? blocks - 1 : 0) * 8);
  const size_t first = out->size();
  std::vector<uint32_t> &gaps = scratch->gaps, &counts = scratch->counts, &pos = scratch->pos;
  for (size_t b = 0; b < blocks; b++) {
    const size_t lo = b * POSTINGS_BLOCK, hi = std::min(count, lo + POSTINGS_BLOCK);
    if (b > 0) {
      // Taken afresh for each block, since appending to out may move its storage.
      uint8_t *entry = out->data() + skip_at + (b - 1) * 8;
      set_u32(entry, verse[lo - 1]);
      set_u32(entry + 4, (uint32_t)(out->size() - first));
    }
    gaps.clear();
    counts.clear();
    pos.clear();
    for (size_t i = lo; i < hi; i++) {
      // The first gap of a later block counts from the last verse of the block before, which is
      // why the skip entry keeps that verse. Verses 3, 7 at the start give gaps 3, 3.
      gaps.push_back(verse[i] - (i ? verse[i - 1] + 1 : 0));
      counts.push_back(start[i + 1] - start[i] - 1);
      // Positions 4, 9 are stored as 4, 4. Within a verse they must strictly ascend, or the
      // unsigned difference wraps.
      for (uint32_t j = start[i]; j < start[i + 1]; j++)
        pos.push_back(j == start[i] ? positions[j] : positions[j] - positions[j - 1] - 1u);
    }
    // No list is empty here: a block has at least one verse, and a verse at least one place.
    const unsigned wg = width_of(*std::max_element(gaps.begin(), gaps.end()));
    const unsigned wc = width_of(*std::max_element(counts.begin(), counts.end()));
    const unsigned wp = width_of(*std::max_element(pos.begin(), pos.end()));
    const uint16_t head = (uint16_t)(wg | wc << 6 | wp << 11);
    out->push_back((uint8_t)head);
    out->push_back((uint8_t)(head >> 8));
    pack(gaps, wg, out);
    pack(counts, wc, out);
    pack(pos, wp, out);
  }
}

void postings_open(const uint8_t *data, PostingsCursor *c) {
  const uint8_t *p = data;
  const uint32_t head = postings_get_varint(&p);
  c->verses = head >> 1;
  c->places = c->verses + (head & 1 ? postings_get_varint(&p) : 0);
  c->blocks = (c->verses + POSTINGS_BLOCK - 1) / POSTINGS_BLOCK;
  c->skip = p;
  c->first = p + (c->blocks ? c->blocks - 1 : 0) * 8;
  // No block is loaded yet, so the next postings_block cannot return early on a block number left
  // from another word.
  c->block = UINT32_MAX;
  c->count = 0;
}

void postings_block(PostingsCursor *c, uint32_t b) {
  if (c->block == b) return;
  const uint8_t *p = c->first + (b ? get_u32(c->skip + (b - 1) * 8 + 4) : 0);
  const uint16_t head = (uint16_t)(p[0] | p[1] << 8);
  p += 2;
  c->gap_width = head & 63;
  c->count_width = (head >> 6) & 31;
  c->pos_width = head >> 11;
  // The last block may be short: of 130 verses, block 1 holds 2.
  c->count = std::min<uint32_t>(POSTINGS_BLOCK, c->verses - b * POSTINGS_BLOCK);
  c->gaps = p;
  c->counts = p + packed_bytes(c->count, c->gap_width);
  c->pos = c->counts + packed_bytes(c->count, c->count_width);
  c->block = b;
  // What verse[] and at[] hold from the former block no longer counts; at[0] = 0 is the base of
  // the running sums.
  c->decoded = 0;
  c->at[0] = 0;
}

void postings_read(PostingsCursor *c, uint32_t n) {
  // The verse before the block: -1 before block 0.
  uint32_t last = c->decoded ? c->verse[c->decoded - 1]
                  : c->block ? get_u32(c->skip + (c->block - 1) * 8)
                             : UINT32_MAX;
  for (uint32_t i = c->decoded; i < n; i++) {
    // Before block 0, last is UINT32_MAX, and adding the gap and 1 wraps round to the gap itself.
    last += unpack_at(c->gaps, c->gap_width, i) + 1;
    c->verse[i] = last;
    c->at[i + 1] = c->at[i] + unpack_at(c->counts, c->count_width, i) + 1;
  }
  if (n > c->decoded) c->decoded = n;
}

namespace {

// Reads the decoded block's verses on as far as the first not below v (or
// its end), in one loop.
void read_to(PostingsCursor *c, uint32_t v) {
  uint32_t i = c->decoded;
  // The verses read so far already reach v, so postings_find can search them as they are.
  if (i > 0 && c->verse[i - 1] >= v) return;
  uint32_t last = i          ? c->verse[i - 1]
                  : c->block ? get_u32(c->skip + (c->block - 1) * 8)
                             : UINT32_MAX;
  uint32_t at = c->at[i];
  const uint8_t *gaps = c->gaps, *counts = c->counts;
  const unsigned gw = c->gap_width, cw = c->count_width;
  const uint32_t n = c->count;
  while (i < n) {
    last += unpack_at(gaps, gw, i) + 1;
    at += unpack_at(counts, cw, i) + 1;
    c->verse[i] = last;
    c->at[++i] = at;
    if (last >= v) break;
  }
  c->decoded = i;
}

}  // namespace

bool postings_has(PostingsCursor *c, uint32_t v, uint32_t p) {
  const uint32_t n = postings_find(c, v);
  // Only the first n entries of buf belong to this verse; it never shrinks, so older positions may
  // follow them.
  return n && std::binary_search(c->buf.begin(), c->buf.begin() + n, (uint16_t)p);
}

uint32_t postings_find(PostingsCursor *c, uint32_t v) {
  if (!c->blocks) return 0;
  // The block that would hold v: the last whose previous verse is below v.
  uint32_t b = c->block == UINT32_MAX ? 0 : c->block;
  // The cursor moves when no block is loaded, when the block is read to its end and ends below v,
  // or when the next block's skip entry, this block's last verse, is below v.
  if (c->block == UINT32_MAX || (c->decoded == c->count && c->verse[c->count - 1] < v) ||
      (c->block + 1 < c->blocks && get_u32(c->skip + c->block * 8) < v)) {
    // If blocks 0 and 1 of three end at verses 100 and 250, verse 180 gives lo = 1, then hi = 2:
    // block 1. Starting from the current block is what makes ascending calls necessary.
    uint32_t lo = b, hi = c->blocks;  // blocks from lo on; the answer is below hi
    while (hi - lo > 1) {
      const uint32_t mid = lo + (hi - lo) / 2;
      if (get_u32(c->skip + (mid - 1) * 8) < v)
        lo = mid;
      else
        hi = mid;
    }
    b = lo;
  }
  postings_block(c, b);
  read_to(c, v);
  const uint32_t *begin = c->verse, *end = c->verse + c->decoded;
  const uint32_t *it = std::lower_bound(begin, end, v);
  if (it == end || *it != v) return 0;
  return postings_positions(c, (uint32_t)(it - begin));
}

// Verse i must have been read already, as both at[i] and at[i + 1] are used.
uint32_t postings_positions(PostingsCursor *c, uint32_t i) {
  const uint32_t lo = c->at[i], hi = c->at[i + 1];
  if (c->buf.size() < hi - lo) c->buf.resize(hi - lo);
  uint32_t at = 0;
  for (uint32_t j = lo; j < hi; j++) {
    const uint32_t x = unpack_at(c->pos, c->pos_width, j);
    at = j == lo ? x : at + x + 1;
    c->buf[j - lo] = (uint16_t)at;
  }
  return hi - lo;
}
