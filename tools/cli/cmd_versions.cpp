// orvo-bible versions [--json]: the built-in catalogue.
#include <cstdio>
#include <string>
#include <vector>

#include <yyjson.h>

#include "commands.h"
#include "orvo_bible.h"

namespace {

int print_table() {
  const char *json = bible_versions_json();
  yyjson_doc *doc = yyjson_read(json, std::char_traits<char>::length(json), 0);
  yyjson_val *root = yyjson_doc_get_root(doc);
  if (!yyjson_is_arr(root)) {
    yyjson_doc_free(doc);
    std::fprintf(stderr, "orvo-bible: the versions listing could not be read\n");
    return EXIT_NOT_FOUND;
  }
  struct Row {
    std::string id, name, lang;
    long long verses, books;
  };
  std::vector<Row> rows;
  size_t wid = 2, wname = 4;
  size_t idx, max;
  yyjson_val *obj;
  yyjson_arr_foreach(root, idx, max, obj) {
    Row r{yyjson_get_str(yyjson_obj_get(obj, "id")) ?: "",
          yyjson_get_str(yyjson_obj_get(obj, "name")) ?: "",
          yyjson_get_str(yyjson_obj_get(obj, "lang")) ?: "",
          (long long)yyjson_get_sint(yyjson_obj_get(obj, "verses")),
          (long long)yyjson_get_sint(yyjson_obj_get(obj, "books"))};
    wid = std::max(wid, r.id.size());
    wname = std::max(wname, r.name.size());
    rows.push_back(std::move(r));
  }
  yyjson_doc_free(doc);
  std::printf("%-*s  %-*s  %-4s  %6s  %5s\n", (int)wid, "id", (int)wname, "name", "lang",
              "verses", "books");
  for (const Row &r : rows)
    std::printf("%-*s  %-*s  %-4s  %6lld  %5lld\n", (int)wid, r.id.c_str(), (int)wname,
                r.name.c_str(), r.lang.c_str(), r.verses, r.books);
  return EXIT_FOUND;
}

}  // namespace

void add_versions_command(CLI::App &app, int &status) {
  auto *cmd = app.add_subcommand("versions", "List the built-in versions");
  static bool json = false;
  cmd->add_flag("--json", json, "Print the library's JSON listing as it is");
  cmd->callback([&status] {
    if (json) {
      std::printf("%s\n", bible_versions_json());
      status = EXIT_FOUND;
    } else {
      status = print_table();
    }
  });
}
