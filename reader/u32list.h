// A growable array of 32-bit numbers on the reader's allocator: the offset
// and chapter tables of the corpora and the folded copies are built in them.
#ifndef ORVO_READER_U32LIST_H
#define ORVO_READER_U32LIST_H

#include <stddef.h>
#include <stdint.h>

#include "reader_context.h"

struct U32List {
  uint32_t *items;
  size_t count, cap;
};

// Appends v; false when out of memory (the list unchanged).
inline bool u32_push(U32List *l, uint32_t v) {
  if (l->count == l->cap) {
    size_t cap = l->cap ? l->cap * 2 : 1024;
    uint32_t *p = static_cast<uint32_t *>(reader_realloc(l->items, cap * sizeof(uint32_t)));
    if (!p) return false;
    l->items = p;
    l->cap = cap;
  }
  l->items[l->count++] = v;
  return true;
}

// The array cut to its length (kept as it is when that cannot be had); the
// list is emptied and the caller owns the array.
inline uint32_t *u32_take(U32List *l) {
  if (l->count && l->count < l->cap) {
    uint32_t *p = static_cast<uint32_t *>(reader_realloc(l->items, l->count * sizeof(uint32_t)));
    if (p) l->items = p;
  }
  uint32_t *items = l->items;
  *l = U32List{};
  return items;
}

#endif
