// A plain, verse-by-verse search over the calling thread's loaded versions,
// written for clarity rather than speed. Tests compare the library's search
// with it hit for hit; benchmarks time it beside the library's scan.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "books.h"
#include "context.h"
#include "record.h"
#include "messages.h"

namespace search_reference {

struct Hit {
  std::string ref, version, text, snippet;
};

struct Result {
  int rc = 1;         // 0 hits, 1 none, -1 refused
  std::string error;  // the message the search writes, "" for none
  std::vector<Hit> hits;
};

inline unsigned char fold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 0x20) : c;
}

inline const char *book_name(int number) {
  for (int i = 0; i < ORVO_BOOK_COUNT; i++)
    if (ORVO_BOOKS[i].number == number) return ORVO_BOOKS[i].name;
  return "?";
}

inline std::string reference_of(const LoadedVersion &v, uint32_t k) {
  // Chapter: the first whose range holds k, else 0.
  int c = 0;
  for (int i = 0; i < v.chapter_count; i++) {
    uint32_t F = v.chapter_first_verse[i], N = v.chapter_verse_count[i];
    if (F <= k && k < F + N) {
      c = i;
      break;
    }
  }
  long verse = v.chapter_count > 0 ? (long)k - (long)v.chapter_first_verse[c] + 1 : (long)k + 1;
  // Book slot by running totals, else the last slot.
  const char *name = "?";
  long chapter = (long)c + 1;
  if (v.book_count > 0) {
    long T = 0;
    int slot = -1;
    for (int s = 0; s < v.book_count && slot < 0; s++) {
      if (T <= c && c < T + v.chapters_per_book[s])
        slot = s;
      else
        T += v.chapters_per_book[s];
    }
    if (slot < 0) slot = v.book_count - 1;
    chapter = (long)c - T + 1;
    name = book_name(v.book_numbers[slot]);
  }
  char ref[128];
  snprintf(ref, sizeof ref, "%s %d:%d", name, (int)chapter, (int)verse);
  return ref;
}

inline std::string snippet_of(const char *verse, long p, long n, long L) {
  long start = p > 24 ? p - 24 : 0;
  long end = p + n + 40 < L ? p + n + 40 : L;
  std::string s;
  if (start > 0) s += '.';
  s.append(verse + start, (size_t)(end - start));
  if (end < L) s += '.';
  return s;
}

// The first position p from 0 to L - n at which the n folded query bytes
// equal the verse bytes folded one at a time, or -1.
inline long first_match(const char *verse, long L, const unsigned char *q, long n) {
  for (long p = 0; p <= L - n; p++) {
    long j = 0;
    while (j < n && fold((unsigned char)verse[p + j]) == q[j]) j++;
    if (j == n) return p;
  }
  return -1;
}

// Runs the search over the current loaded-version table without touching the
// library's hit table or error buffer.
inline Result search(const char *query) {
  Result r;
  if (!query || !query[0]) {
    r.rc = -1;
    r.error = ORVO_MSG_SEARCH_EMPTY;
    return r;
  }
  if (strlen(query) < 2) {
    r.rc = -1;
    r.error = ORVO_MSG_SEARCH_SHORT;
    return r;
  }
  unsigned char q[256];
  long n = 0;
  for (; n < 255 && query[n]; n++) q[n] = fold((unsigned char)query[n]);
  q[n] = 0;
  for (int i = 0; i < ORVO_LOADED_COUNT; i++) {
    const LoadedVersion &v = ORVO_LOADED[i];
    for (long k = 0; k < v.verse_count; k++) {
      const char *verse = v.text + v.verse_offsets[k];
      long L = (long)v.verse_offsets[k + 1] - (long)v.verse_offsets[k] - 1;
      if (L < n) continue;
      long p = first_match(verse, L, q, n);
      if (p < 0) continue;
      if (r.hits.size() == ORVO_MAX_HITS) {
        r.rc = 0;
        r.error = ORVO_MSG_SEARCH_HIT_LIMIT;
        return r;
      }
      Hit h;
      h.ref = reference_of(v, (uint32_t)k);
      h.version = v.info ? v.info->id : "user";
      h.text.assign(verse, (size_t)L);
      h.snippet = snippet_of(verse, p, n, L);
      r.hits.push_back(std::move(h));
    }
  }
  r.rc = r.hits.empty() ? 1 : 0;
  return r;
}

}  // namespace search_reference
