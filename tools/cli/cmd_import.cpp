// orvo-bible import FILE [REF]: import a text file of one verse per line as a
// user version, then print its number of verses, or the passage that REF
// names in it (the file reads as Genesis chapter 1).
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

// The number of verses of the current (imported) version: its one chapter's
// verse count from the reader's book list.
long long verse_count() {
  if (orvo_reader_books(nullptr) != 0) return -1;
  const char *json = orvo_reader_json();
  yyjson_doc *doc = yyjson_read(json, std::strlen(json), 0);
  yyjson_val *books = yyjson_obj_get(yyjson_doc_get_root(doc), "books");
  long long n = 0;
  size_t i, max, j, jmax;
  yyjson_val *book, *count;
  yyjson_arr_foreach(books, i, max, book) {
    yyjson_arr_foreach(yyjson_obj_get(book, "chapters"), j, jmax, count) {
      n += (long long)yyjson_get_uint(count);
    }
  }
  yyjson_doc_free(doc);
  return doc ? n : -1;
}

int print_count(const std::string &file, bool json) {
  long long n = verse_count();
  if (n < 0) return reader_status(-1);
  if (!json) {
    std::printf("%lld\n", n);
    return EXIT_FOUND;
  }
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_val *root = doc ? yyjson_mut_obj(doc) : nullptr;
  if (root) {
    yyjson_mut_doc_set_root(doc, root);
    yyjson_mut_obj_add_strcpy(doc, root, "file", utf8_clean(file).c_str());
    yyjson_mut_obj_add_int(doc, root, "verses", n);
  }
  return print_json_doc(doc);
}

int import_and_show(const std::string &file, const std::string &ref, bool json) {
  int rc = import_files({file});
  if (rc != EXIT_FOUND) return rc;
  if (ref.empty()) return print_count(file, json);
  if (!json) return print_reference(ref);
  rc = orvo_reader_passage(nullptr, ref.c_str());
  if (rc != 0) return reader_status(rc);
  return print_json_text(orvo_reader_json(), "orvo_reader_passage");
}

}  // namespace

int import_files(const std::vector<std::string> &files) {
  for (const std::string &file : files) {
    if (bible_import_file(file.c_str()) != 0) {
      std::fprintf(stderr, "orvo-bible: %s: %s\n", utf8_clean(file).c_str(),
                   plain_message(bible_last_error()).c_str());
      return EXIT_BAD_INPUT;
    }
  }
  return EXIT_FOUND;
}

void add_import_command(CLI::App &app, int &status) {
  static std::string file, ref;
  static bool json = false;
  auto *cmd = app.add_subcommand(
      "import", "Import a text file (one verse per line) and print its verse count or REF");
  cmd->add_option("FILE", file, "Text file, one verse per line")->required();
  cmd->add_option("REF", ref,
                  "Passage in the imported text, e.g. \"Genesis 1:3\" or \"Gen 1:2-4\"");
  cmd->add_flag("--json", json,
                "Print {\"file\",\"verses\"}, or with REF the passage as show --json prints it");
  cmd->callback([&status] { status = import_and_show(file, ref, json); });
}
