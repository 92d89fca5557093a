// orvo_reader_nearest_books: the book names near a passage's unknown book,
// for a "did you mean".
#include <stdio.h>
#include <string.h>

#include "booknames.h"
#include "grammar.h"
#include "json_out.h"
#include "orvo_bible_reader.h"
#include "reader_context.h"

namespace {

enum { kMaxHints = 3 };

}  // namespace

// Runs the passage through the ordinary parser and uses its refusal: the position and length of
// the unknown name go to booknames_nearest. Returns 0 when there are hints and -1 when another
// step fails; with no hints it ends in a not-found note.
extern "C" int orvo_reader_nearest_books(const char *versions, const char *passage) {
  static const char FN[] = "orvo_reader_nearest_books";
  reader_set_result(nullptr, 0);
  reader_thread_hold();
  const char *codes[ORVO_READER_MAX_VERSIONS];
  const int ncodes = booknames_langs_of_versions(versions, codes, ORVO_READER_MAX_VERSIONS);
  int order[ORVO_READER_MAX_VERSIONS];
  // Parallel to codes, so the nearest-name lookup gets the languages in the order the parse
  // prefers them.
  for (int i = 0; i < ncodes; i++) order[i] = booknames_lang_of_catalogue(codes[i]);
  ReaderLangs prefs = {codes, ncodes};

  // The parse's refusal is this call's business: the error text stays the
  // last failing call's when this one finds books.
  char before[READER_ERR_SIZE];
  snprintf(before, sizeof before, "%s", reader_error());
  ParsedPassage parsed{};
  bool unknown = reader_parse_passage(passage, &prefs, &parsed, FN) != 0;
  // Freed ahead of the early return so no path leaks it; unknown_pos and unknown_len are still
  // read below and must survive the free.
  reader_passage_free(&parsed);
  if (unknown && reader_code() != ORVO_READER_E_UNKNOWN_BOOK) return -1;
  int books[kMaxHints];
  int lang = -1, count = 0;
  // Points into passage and is not terminated at the name's end, so it must travel with len.
  const char *name = unknown ? passage + parsed.unknown_pos : "";
  const size_t len = unknown ? parsed.unknown_len : 0;
  if (unknown) count = booknames_nearest(name, len, order, ncodes, books, kMaxHints, &lang);

  yyjson_mut_doc *doc = reader_doc_new();
  if (!doc) return reader_oom(FN);
  yyjson_mut_val *root = yyjson_mut_obj(doc);
  yyjson_mut_val *list = yyjson_mut_arr(doc);
  bool ok = root && list;
  if (ok) {
    yyjson_mut_doc_set_root(doc, root);
    yyjson_mut_val *typed = unknown ? reader_json_str(doc, name, len) : yyjson_mut_null(doc);
    // The position counts bytes from 1, so an unknown_pos of 4 is written as 5 and 0 is left to
    // mean no unknown book. lang is read only when count is nonzero, as it may still be -1.
    ok = typed && yyjson_mut_obj_add_val(doc, root, "name", typed) &&
         yyjson_mut_obj_add_int(doc, root, "position",
                                unknown ? (int64_t)parsed.unknown_pos + 1 : 0) &&
         yyjson_mut_obj_add_str(doc, root, "lang", count ? booknames_lang_code(lang) : "") &&
         yyjson_mut_obj_add_val(doc, root, "books", list);
  }
  for (int i = 0; ok && i < count; i++) {
    yyjson_mut_val *o = yyjson_mut_arr_add_obj(doc, list);
    ok = o && yyjson_mut_obj_add_str(doc, o, "book", reader_book_name(books[i])) &&
         yyjson_mut_obj_add_int(doc, o, "book_number", books[i]) &&
         yyjson_mut_obj_add_str(doc, o, "name", booknames_show_name(lang, books[i]));
  }
  if (!ok) {
    yyjson_mut_doc_free(doc);
    return reader_oom(FN);
  }
  // Finished before count is tested, so the not-found outcomes also produce the JSON, with an
  // empty books list.
  if (reader_json_finish(FN, doc) != 0) return -1;
  if (count) {
    reader_set_error(ORVO_READER_OK, before);
    return 0;
  }
  char q[READER_QUOTE_SIZE];
  if (!unknown)
    return reader_note(ORVO_READER_E_NOT_FOUND, FN, "no unknown book in %s",
                       reader_quote(passage, strlen(passage), q));
  return reader_note(ORVO_READER_E_NOT_FOUND, FN, "no book name near %s",
                     reader_quote(name, len, q));
}
