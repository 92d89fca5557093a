// orvo-bible versions [--json]: the built-in catalogue, with what each text
// really holds beside what the catalogue advertises.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <yyjson.h>

#include "commands.h"
#include "orvo_bible.h"
#include "orvo_bible_reader.h"
#include "output.h"

namespace {

// The string of a JSON value, or "" when it is none.
const char *str_or_empty(yyjson_val *v) {
  // The pointer belongs to the JSON document, so callers copy the string before freeing it.
  const char *s = yyjson_get_str(v);
  return s ? s : "";
}

// With known false the counts mean nothing: the table shows "?" for them and the JSON leaves them
// out, so an unreadable text is not taken for one with 0 books.
struct Held {
  long long books = 0, verses = 0;
  bool known = false;
};

// The books and verse positions the text of a version holds, counted from
// the reader's book list (a gap the text leaves inside a chapter is a
// position too).
Held held_by(const char *id) {
  Held h;
  // Any result but 0, positive ones included, leaves the counts unknown.
  if (orvo_reader_books(id) != 0) return h;
  const char *json = orvo_reader_json();
  yyjson_doc *doc = yyjson_read(json, std::strlen(json), 0);
  yyjson_val *books = yyjson_obj_get(yyjson_doc_get_root(doc), "books");
  size_t i, n, j, m;
  yyjson_val *book, *count;
  yyjson_arr_foreach(books, i, n, book) {
    h.books++;
    // "chapters" holds one number per chapter, its verse count. A book with [31, 25] adds 1 to
    // books and 56 to verses.
    yyjson_arr_foreach(yyjson_obj_get(book, "chapters"), j, m, count) {
      h.verses += (long long)yyjson_get_uint(count);
    }
  }
  // A failed parse gives a null document, over which the loops run zero times; this keeps those
  // zeros from passing as real counts.
  h.known = doc != nullptr;
  yyjson_doc_free(doc);
  return h;
}

// The plain verses and books are the catalogue's figures, while held has those counted from the
// text. Rows are filled by position, so reordering the members means reordering the initializer in
// read_catalogue.
struct Row {
  std::string id, name, lang;
  long long verses, books;
  Held held;
};

// Adds exactly one row per catalogue entry, in order and skipping none; print_json relies on row i
// describing entry i.
std::vector<Row> read_catalogue(yyjson_doc *doc) {
  std::vector<Row> rows;
  size_t idx, max;
  yyjson_val *obj;
  yyjson_arr_foreach(yyjson_doc_get_root(doc), idx, max, obj) {
    Row r{utf8_clean(str_or_empty(yyjson_obj_get(obj, "id"))),
          utf8_clean(str_or_empty(yyjson_obj_get(obj, "name"))),
          utf8_clean(str_or_empty(yyjson_obj_get(obj, "lang"))),
          (long long)yyjson_get_sint(yyjson_obj_get(obj, "verses")),
          (long long)yyjson_get_sint(yyjson_obj_get(obj, "books")),
          {}};
    // Makes one library lookup for every version, in table and JSON mode alike.
    r.held = held_by(r.id.c_str());
    rows.push_back(std::move(r));
  }
  return rows;
}

std::string number(long long n, bool known = true) { return known ? std::to_string(n) : "?"; }

void print_table(const std::vector<Row> &rows) {
  // The starting widths are the lengths of the headings "id" and "name", so short or absent data
  // cannot make a column narrower than its heading.
  size_t wid = 2, wname = 4;
  for (const Row &r : rows) {
    wid = std::max(wid, display_width(r.id));
    wname = std::max(wname, display_width(r.name));
  }
  // Two column groups: the catalogue's own figures, then the text's.
  std::string lead = pad_right("", wid) + "  " + pad_right("", wname) + "  " + pad_right("", 4);
  std::printf("%s  %-14s  %s\n", lead.c_str(), "advertised", "in the text");
  std::printf("%s  %s  %s  %5s  %6s  %5s  %6s\n", pad_right("id", wid).c_str(),
              pad_right("name", wname).c_str(), pad_right("lang", 4).c_str(), "books", "verses",
              "books", "verses");
  for (const Row &r : rows)
    std::printf("%s  %s  %s  %5lld  %6lld  %5s  %6s\n", pad_right(r.id, wid).c_str(),
                pad_right(r.name, wname).c_str(), pad_right(r.lang, 4).c_str(), r.books, r.verses,
                number(r.held.books, r.held.known).c_str(),
                number(r.held.verses, r.held.known).c_str());
}

// The library's objects, each with "books_held" and "verses_held" added.
int print_json(const std::vector<Row> &rows, yyjson_doc *catalogue) {
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  // A parsed yyjson document is read-only, so the additions go into a deep copy. If either the
  // document or the copy cannot be made, root is null and one branch handles both; freeing a null
  // document does nothing.
  yyjson_mut_val *root = doc ? yyjson_val_mut_copy(doc, yyjson_doc_get_root(catalogue)) : nullptr;
  if (!root) {
    yyjson_mut_doc_free(doc);
    return print_json_doc(nullptr);
  }
  // The copied value is allocated in doc but is not part of its output until set as the root.
  yyjson_mut_doc_set_root(doc, root);
  size_t idx, max;
  yyjson_mut_val *obj;
  yyjson_mut_arr_foreach(root, idx, max, obj) {
    // Entries whose text could not be counted stay in the listing unchanged, without the two extra
    // members.
    if (idx >= rows.size() || !rows[idx].held.known) continue;
    yyjson_mut_obj_add_int(doc, obj, "books_held", rows[idx].held.books);
    yyjson_mut_obj_add_int(doc, obj, "verses_held", rows[idx].held.verses);
  }
  return print_json_doc(doc);
}

int list_versions(bool json) {
  const char *text = bible_versions_json();
  yyjson_doc *catalogue = yyjson_read(text, std::strlen(text), 0);
  // Catches both a failed parse, where the root is null, and valid JSON that is not an array. An
  // empty array passes and prints only the headings.
  if (!yyjson_is_arr(yyjson_doc_get_root(catalogue))) {
    yyjson_doc_free(catalogue);
    std::fprintf(stderr, "orvo-bible: the library's versions listing could not be read\n");
    return EXIT_BAD_INPUT;
  }
  std::vector<Row> rows = read_catalogue(catalogue);
  int rc = EXIT_FOUND;
  if (json)
    rc = print_json(rows, catalogue);
  else
    print_table(rows);
  // The catalogue must last until here because print_json copies from it; the rows have their own
  // strings.
  yyjson_doc_free(catalogue);
  return rc;
}

}  // namespace

void add_versions_command(CLI::App &app, int &status) {
  auto *cmd = app.add_subcommand(
      "versions", "List the built-in versions: the catalogue's name and counts, and the text's");
  // Static because the parser and the callback use it after this function has returned.
  static bool json = false;
  cmd->add_flag("--json", json,
                "Print the library's JSON listing, each entry with books_held and verses_held");
  cmd->callback([&status] { status = list_versions(json); });
}
