// orvo_reader_books: the books a version holds with their verse counts.
#include <string.h>

#include "booknames.h"
#include "reader_context.h"
#include "json_out.h"
#include "orvo_bible_reader.h"
#include "door.h"

// Builds a JSON object with one version's label and an entry for each book it holds, in ascending
// book number. It opens the version, asks for each book's shape in turn and adds names and verse
// counts to a yyjson document. That document is freed here on failure and otherwise handed to
// reader_json_finish.
extern "C" int orvo_reader_books(const char *version) {
  static const char FN[] = "orvo_reader_books";
  // A comma would make this a list, and only set.v[0] is read below.
  if (version && strchr(version, ',')) {
    char qbuf[READER_QUOTE_SIZE];
    return reader_fail(ORVO_READER_E_BAD_ARGUMENT, FN, "one version id expected, not %s",
                       reader_quote(version, strlen(version), qbuf));
  }
  reader_set_result(nullptr, 0);
  ReaderVersionSet set;
  if (reader_open_versions(FN, version, &set) != 0) return -1;
  ReaderShape *shape = set.v[0];
  int lang = booknames_lang_of_version(shape->id);

  yyjson_mut_doc *doc = reader_doc_new();
  if (!doc) return reader_oom(FN);
  bool ok = true;
  yyjson_mut_val *root = yyjson_mut_obj(doc);
  yyjson_mut_val *books = yyjson_mut_arr(doc);
  ok = root && books;
  if (ok) {
    yyjson_mut_doc_set_root(doc, root);
    ok = yyjson_mut_obj_add_str(doc, root, "version", shape->label) &&
         yyjson_mut_obj_add_val(doc, root, "books", books);
  }
  for (int b = 1; ok && b <= READER_BOOK_COUNT; b++) {
    const ReaderBookShape *bs = reader_shape_book(FN, shape, b);
    if (!bs) {
      yyjson_mut_doc_free(doc);
      return -1;
    }
    // Books in any other state are left out, so book_number can skip values.
    if (bs->state != 1) continue;
    yyjson_mut_val *o = yyjson_mut_arr_add_obj(doc, books);
    yyjson_mut_val *ch = yyjson_mut_arr(doc);
    ok = o && ch && yyjson_mut_obj_add_str(doc, o, "book", reader_book_name(b)) &&
         yyjson_mut_obj_add_int(doc, o, "book_number", b) &&
         yyjson_mut_obj_add_val(doc, o, "chapters", ch) &&
         yyjson_mut_obj_add_str(doc, o, "local_name", booknames_show_name(lang, b));
    // Index c holds chapter c + 1: verses[0] is the count for chapter 1.
    for (int c = 0; ok && c < bs->chapters; c++)
      ok = yyjson_mut_arr_add_uint(doc, ch, bs->verses[c]);
  }
  if (!ok) {
    yyjson_mut_doc_free(doc);
    return reader_oom(FN);
  }
  return reader_json_finish(FN, doc);
}
