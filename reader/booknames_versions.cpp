// The language of each built-in version, from the core's catalogue, and the
// book names shown to its readers.
#include <stdio.h>
#include <string.h>

#include "booknames.h"
#include "door.h"
#include "passage.h"

namespace {

// Maps a version id to a language index through its catalogue row, and picks a book's name in a
// given language with English as the fallback. The row-to-language table is built on the first
// lookup and only read afterwards; the list parser sends each id through that same lookup.
enum { kIdSize = 32 };

// The language index of each catalogue row, read once.
struct VersionLangs {
  int count = 0;
  int lang[ORVO_READER_MAX_VERSIONS * 2];
};

VersionLangs read_langs() {
  VersionLangs out;
  const int n = reader_catalogue_count();
  // No row is skipped, so an index in lang equals the catalogue row; rows past the array's end are
  // left out.
  for (int row = 0; row < n && out.count < (int)(sizeof out.lang / sizeof out.lang[0]); row++)
    out.lang[out.count++] = booknames_lang_of_catalogue(reader_catalogue_lang(row));
  return out;
}

}  // namespace

int booknames_lang_of_version(const char *id) {
  if (!id || !*id) return -1;
  static const VersionLangs table = read_langs();
  const int row = reader_catalogue_find(id, strlen(id));
  // A row that did not fit in the table gives -1, like an unknown id.
  return row >= 0 && row < table.count ? table.lang[row] : -1;
}

const char *booknames_catalogue_lang_of_version(const char *id) {
  return booknames_lang_code(booknames_lang_of_version(id));
}

const char *booknames_show_name(int lang, int book) {
  const char *english = reader_book_name(book);
  if (lang < 0 || lang == booknames_lang_of_catalogue("eng")) return english;
  const char *local = booknames_local_name(lang, book);
  // Can still be NULL, hence the "?" in booknames_local_ref.
  return local ? local : english;
}

size_t booknames_local_ref(int lang, int book, int chapter, int verse, char *out, size_t size) {
  const char *name = booknames_show_name(lang, book);
  return reader_put_named_ref(out, size, name ? name : "?", chapter, verse);
}

int booknames_langs_of_versions(const char *list, const char **codes, int max) {
  int count = 0;
  if (!list) return 0;
  const char *p = list;
  while (*p && count < max) {
    while (*p == ' ' || *p == '\t') p++;
    const char *start = p;
    while (*p && *p != ',') p++;
    const char *end = p;
    while (end > start && (end[-1] == ' ' || end[-1] == '\t')) end--;
    char id[kIdSize];
    size_t len = (size_t)(end - start);
    if (len > 0 && len < kIdSize) {
      memcpy(id, start, len);
      id[len] = '\0';
      const char *code = booknames_catalogue_lang_of_version(id);
      // An id without a code leaves no gap and repeats are kept, so codes[k] need not belong to
      // the list's k-th id.
      if (*code) codes[count++] = code;
    }
    if (*p == ',') p++;
  }
  return count;
}
