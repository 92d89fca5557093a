/*
 * Builds the catalogue JSON once and then hands out the same string. A temporary thread walks the
 * library's version list, copies each entry, adds book and verse counts obtained through the
 * reader, and adds a text direction. The result sits in a global with no lock, and replies point
 * straight into its bytes, so the build has to finish before requests are served.
 */
#include "listing.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include <yyjson.h>

#include "orvo_bible.h"
#include "orvo_bible_reader.h"

namespace {

std::string g_catalogue = "[]";

// Adds real_books and real_verses to row, read from the reader's books JSON.
void add_real_counts(yyjson_mut_doc *doc, yyjson_mut_val *row, const char *id) {
  if (orvo_reader_books(id) == 0) {
    const char *json = orvo_reader_json();
    yyjson_doc *books = yyjson_read(json, std::strlen(json), 0);
    yyjson_val *list = yyjson_obj_get(yyjson_doc_get_root(books), "books");
    if (yyjson_is_arr(list)) {
      long long verses = 0;
      size_t i, n;
      yyjson_val *book;
      yyjson_arr_foreach(list, i, n, book) {
        size_t j, m;
        yyjson_val *count;
        // Each element of chapters is a verse count, so chapters of [31, 25] add 56.
        yyjson_arr_foreach(yyjson_obj_get(book, "chapters"), j, m, count)
            verses += yyjson_get_sint(count);
      }
      yyjson_mut_obj_add_int(doc, row, "real_books", (int64_t)yyjson_arr_size(list));
      yyjson_mut_obj_add_int(doc, row, "real_verses", verses);
      yyjson_doc_free(books);
      return;
    }
    // yyjson accepts null throughout, so unparsable JSON also ends here and frees nothing.
    yyjson_doc_free(books);
  }
  // Unknown counts become null, which keeps them distinct from a real zero.
  yyjson_mut_obj_add_null(doc, row, "real_books");
  yyjson_mut_obj_add_null(doc, row, "real_verses");
}

void build() {
  const char *json = bible_versions_json();
  yyjson_doc *in = yyjson_read(json, std::strlen(json), 0);
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_val *arr = yyjson_mut_arr(doc);
  yyjson_mut_doc_set_root(doc, arr);
  size_t i, n;
  yyjson_val *v;
  yyjson_arr_foreach(yyjson_doc_get_root(in), i, n, v) {
    yyjson_mut_val *row = yyjson_val_mut_copy(doc, v);
    const char *id = yyjson_get_str(yyjson_obj_get(v, "id"));
    const char *lang = yyjson_get_str(yyjson_obj_get(v, "lang"));
    // An entry without a string id is left out of the catalogue.
    if (!row || !id) continue;
    add_real_counts(doc, row, id);
    yyjson_mut_obj_add_str(doc, row, "direction", serve_lang_is_rtl(lang) ? "rtl" : "ltr");
    yyjson_mut_arr_append(arr, row);
  }
  size_t len = 0;
  char *out = yyjson_mut_write(doc, 0, &len);
  // If writing fails, the catalogue keeps its earlier value, initially an empty array.
  if (out) {
    g_catalogue.assign(out, len);
    std::free(out);
  }
  yyjson_mut_doc_free(doc);
  yyjson_doc_free(in);
}

}  // namespace

void serve_build_catalogue() {
  std::thread t(build);
  t.join();
  // The thread's versions are freed; give their pages back to the system.
  malloc_trim(0);
}

const std::string &serve_catalogue() { return g_catalogue; }

// Matches whole codes, case included: "heb" is right-to-left, "he" is not, nor is null.
bool serve_lang_is_rtl(const char *lang) {
  static const char *const rtl[] = {"heb", "ara", "arc", "syr", "fas", "per", "urd", "yid", "div"};
  if (!lang) return false;
  for (const char *l : rtl)
    if (std::strcmp(lang, l) == 0) return true;
  return false;
}
