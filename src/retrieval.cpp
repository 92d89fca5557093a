// Verse and chapter retrieval from the thread's current version.
//
// Results go straight into the thread's fixed buffers; nothing is allocated.
// Every check runs before a buffer is touched, so a failing call leaves the
// text and chapter buffers exactly as they were.
#include "retrieval.h"

#include <string.h>

#include "books.h"
#include "context.h"
#include "messages.h"
#include "orvo_decimal.h"
#include "record.h"
#include "reference.h"

namespace {

enum {
  TEXT_MAX = ORVO_TEXT_BUF_SIZE - 1,       // 65,535 bytes and a NUL
  CHAPTER_MAX = ORVO_CHAPTER_BUF_SIZE - 1  // 262,143 bytes and a NUL
};

// Copies len bytes of a verse or chapter into the text buffer, cut to 65,535
// bytes, and terminates it.
void put_text(const char *src, size_t len) {
  if (len > TEXT_MAX) len = TEXT_MAX;
  char *text = orvo_state()->text;  // a current version means a state
  memmove(text, src, len);
  text[len] = '\0';
}

// The outcome of finding a book in the current version.
enum BookFound { BOOK_IN_VERSION, BOOK_UNKNOWN, BOOK_NOT_IN_VERSION };

// The messages one reading function gives when the book cannot be used.
struct BookMessages {
  const char *unknown;         // the name resolves to no book
  const char *not_in_version;  // the current version lacks the book
};

// Resolves name and finds the book's lowest slot in v. On a failure stores
// the matching message of m.
BookFound find_slot(const LoadedVersion *v, const char *name, const BookMessages &m, int *slot) {
  int row = orvo_find_book(name);
  if (row < 0) {
    orvo_set_error(m.unknown);
    return BOOK_UNKNOWN;
  }
  *slot = orvo_record_book_slot(v, ORVO_BOOKS[row].number);
  if (*slot < 0) {
    orvo_set_error(m.not_in_version);
    return BOOK_NOT_IN_VERSION;
  }
  return BOOK_IN_VERSION;
}

}  // namespace

// Each verse's piece is its position in the chapter, a line feed and its
// text, appended at the running write position and bounded by the room left.
// The chapter text is cut to 262,143 bytes, possibly inside a verse or a
// multi-byte character.
extern "C" size_t orvo_format_chapter(const LoadedVersion *v, int slot, int chapter) {
  char *out = orvo_state()->chapter;  // v belongs to the state
  long c = orvo_record_chapter_index(v, slot, chapter);
  // The per-book chapter counts add up to chapter_count in every record the
  // library builds; an index beyond the table reads as a chapter without
  // verses rather than outside the arrays.
  if (c < 0 || c >= v->chapter_count || !v->chapter_first_verse || !v->chapter_verse_count) {
    out[0] = '\0';
    return 0;
  }
  uint32_t first = v->chapter_first_verse[c];
  int32_t count = (int32_t)v->chapter_verse_count[c];
  size_t w = 0;
  for (int32_t k = 0; k < count && w < CHAPTER_MAX; k++) {
    char num[12];
    size_t nlen = orvo_put_uint(num, (uint32_t)k + 1);
    num[nlen++] = '\n';
    size_t room = CHAPTER_MAX - w;
    size_t n = nlen < room ? nlen : room;
    memcpy(out + w, num, n);
    w += n;
    if (w >= CHAPTER_MAX) break;

    size_t tlen = 0;
    const char *t = orvo_record_verse_text(v, (long)first + k, &tlen);
    if (!t) continue;
    room = CHAPTER_MAX - w;
    n = tlen < room ? tlen : room;
    memcpy(out + w, t, n);
    w += n;
  }
  out[w] = '\0';
  return w;
}

extern "C" int bible_lookup(const char *ref) {
  if (!ref) {
    orvo_set_error(ORVO_MSG_LOOKUP_NULL);
    return -1;
  }
  const LoadedVersion *v = orvo_current_version();
  if (!v) {
    orvo_set_error(ORVO_MSG_LOOKUP_NO_VERSION);
    return -1;
  }

  char copy[ORVO_QBUF_SIZE];
  OrvoRef r;
  if (orvo_parse_reference(ref, copy, sizeof copy, &r) != 0) {
    orvo_set_error(ORVO_MSG_LOOKUP_SYNTAX);
    return -1;
  }
  const bool verse_mode = r.has_verse;
  const int32_t chapter = r.chapter, verse = r.verse;

  int slot = -1;
  switch (find_slot(v, r.book, {ORVO_MSG_LOOKUP_UNKNOWN_BOOK, ORVO_MSG_LOOKUP_NO_BOOK}, &slot)) {
    case BOOK_UNKNOWN: return -1;
    case BOOK_NOT_IN_VERSION: return 1;
    case BOOK_IN_VERSION: break;
  }
  if (chapter < 1 || chapter > v->chapters_per_book[slot]) {
    orvo_set_error(ORVO_MSG_LOOKUP_NO_CHAPTER);
    return 1;
  }

  if (verse_mode) {
    int index = orvo_record_verse_index(v, slot, chapter, verse);
    if (index < 0) {
      orvo_set_error(ORVO_MSG_LOOKUP_NO_VERSE);
      return 1;
    }
    size_t len = 0;
    const char *t = orvo_record_verse_text(v, index, &len);
    if (!t) {
      orvo_set_error(ORVO_MSG_LOOKUP_NO_TEXT);
      return 1;
    }
    put_text(t, len);
    return 0;
  }

  // Chapter mode: the whole chapter in the chapter buffer, and as much of
  // it as fits (65,535 bytes) in the text buffer.
  size_t len = orvo_format_chapter(v, slot, chapter);
  put_text(orvo_state()->chapter, len);
  return 0;
}

extern "C" const char *bible_text(const char *book, int chapter, int verse) {
  const LoadedVersion *v = orvo_current_version();
  if (!v) {
    orvo_set_error(ORVO_MSG_TEXT_NO_VERSION);
    return ORVO_EMPTY;
  }
  int slot = -1;
  if (find_slot(v, book, {ORVO_MSG_TEXT_UNKNOWN_BOOK, ORVO_MSG_TEXT_NO_BOOK}, &slot) !=
      BOOK_IN_VERSION)
    return ORVO_EMPTY;
  int index = orvo_record_verse_index(v, slot, chapter, verse);
  size_t len = 0;
  const char *t = index < 0 ? nullptr : orvo_record_verse_text(v, index, &len);
  if (!t) {
    orvo_set_error(ORVO_MSG_TEXT_NO_VERSE);
    return ORVO_EMPTY;
  }
  put_text(t, len);
  return orvo_state()->text;
}

extern "C" int bible_chapter(const char *book, int chapter) {
  const LoadedVersion *v = orvo_current_version();
  if (!v) {
    orvo_set_error(ORVO_MSG_CHAPTER_NO_VERSION);
    return -1;
  }
  int slot = -1;
  if (find_slot(v, book, {ORVO_MSG_CHAPTER_UNKNOWN_BOOK, ORVO_MSG_CHAPTER_NO_BOOK}, &slot) !=
      BOOK_IN_VERSION)
    return -1;
  if (chapter < 1 || chapter > v->chapters_per_book[slot]) {
    orvo_set_error(ORVO_MSG_CHAPTER_NO_CHAPTER);
    return -1;
  }
  orvo_format_chapter(v, slot, chapter);
  return 0;
}

extern "C" const char *bible_chapter_text(void) {
  ThreadState *st = orvo_state_get();
  return st ? st->chapter : ORVO_EMPTY;
}
