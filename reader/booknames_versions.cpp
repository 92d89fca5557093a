// The language of each built-in version, from the core's catalogue, and the
// book names shown to its readers.
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <thread>

#include "booknames.h"
#include "orvo_bible.h"
#include "yyjson.h"

namespace {

enum { kMaxVersions = 128, kIdSize = 32 };

struct VersionLangs {
  int count = 0;
  char id[kMaxVersions][kIdSize];
  int lang[kMaxVersions];
};

// Read once from bible_versions_json(): the catalogue is fixed for the life
// of the process.
void parse_catalogue(VersionLangs &out) {
  const char *json = bible_versions_json();
  yyjson_doc *doc = yyjson_read(json, strlen(json), 0);
  yyjson_val *arr = yyjson_doc_get_root(doc);
  size_t i, n;
  yyjson_val *row;
  yyjson_arr_foreach(arr, i, n, row) {
    const char *id = yyjson_get_str(yyjson_obj_get(row, "id"));
    const char *lang = yyjson_get_str(yyjson_obj_get(row, "lang"));
    if (!id || strlen(id) >= kIdSize || out.count >= kMaxVersions) continue;
    snprintf(out.id[out.count], kIdSize, "%s", id);
    out.lang[out.count] = booknames_lang_of_catalogue(lang);
    out.count++;
  }
  yyjson_doc_free(doc);
}

// The listing is written into the JSON buffer of the thread that asks for
// it, which holds what a host last read there (its cross-references), so it
// is asked for on a thread of the reader's own, whose state the core
// releases when that thread ends. Only when no thread can be started is it
// asked for here.
VersionLangs read_catalogue() {
  VersionLangs out;
  try {
    std::thread([&out] { parse_catalogue(out); }).join();
  } catch (...) {
    out = VersionLangs();
    parse_catalogue(out);
  }
  return out;
}

}  // namespace

int booknames_lang_of_version(const char *id) {
  if (!id || !*id) return -1;
  static const VersionLangs table = read_catalogue();
  for (int i = 0; i < table.count; i++)
    if (strcasecmp(table.id[i], id) == 0) return table.lang[i];
  return -1;
}

const char *booknames_catalogue_lang_of_version(const char *id) {
  return booknames_lang_code(booknames_lang_of_version(id));
}

const char *booknames_show_name(int lang, int book) {
  const char *english = reader_book_name(book);
  if (lang < 0 || lang == booknames_lang_of_catalogue("eng")) return english;
  const char *local = booknames_local_name(lang, book);
  return local ? local : english;
}

size_t booknames_local_ref(int lang, int book, int chapter, int verse, char *out, size_t size) {
  const char *name = booknames_show_name(lang, book);
  int n = snprintf(out, size, "%s %d:%d", name ? name : "?", chapter, verse);
  if (n < 0) return 0;
  return (size_t)n < size ? (size_t)n : size - 1;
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
      if (*code) codes[count++] = code;
    }
    if (*p == ',') p++;
  }
  return count;
}
