// orvo-bible search QUERY [VERSION...] [--text]: every verse of the named
// versions (by default all built-in ones) that holds QUERY, ASCII letters
// compared without regard to case; one line a hit with its reference, its
// version and an excerpt (or the whole verse), then the number of hits.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <yyjson.h>

#include "commands.h"
#include "messages.h"
#include "orvo_bible.h"

namespace {

// The ids of the built-in catalogue, in its order.
std::vector<std::string> builtin_ids() {
  std::vector<std::string> ids;
  const char *json = bible_versions_json();
  yyjson_doc *doc = yyjson_read(json, std::strlen(json), 0);
  yyjson_val *root = yyjson_doc_get_root(doc);
  size_t idx, max;
  yyjson_val *obj;
  yyjson_arr_foreach(root, idx, max, obj) {
    const char *id = yyjson_get_str(yyjson_obj_get(obj, "id"));
    if (id) ids.push_back(id);
  }
  yyjson_doc_free(doc);
  return ids;
}

struct SearchOptions {
  std::string query;
  std::vector<std::string> versions;
  std::vector<std::string> imports;
  bool whole_text = false;
  bool json = false;
};

// {"query":...,"count":N,"limited":false,"hits":[{"ref","version","text","snippet"},...]}
void print_json(const SearchOptions &o, int count, bool cut) {
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_val *root = yyjson_mut_obj(doc);
  yyjson_mut_doc_set_root(doc, root);
  yyjson_mut_obj_add_strcpy(doc, root, "query", o.query.c_str());
  yyjson_mut_obj_add_int(doc, root, "count", count);
  yyjson_mut_obj_add_bool(doc, root, "limited", cut);
  yyjson_mut_val *hits = yyjson_mut_arr(doc);
  yyjson_mut_obj_add_val(doc, root, "hits", hits);
  static const char *const fields[] = {"ref", "version", "text", "snippet"};
  for (int i = 0; i < count; i++) {
    yyjson_mut_val *hit = yyjson_mut_arr_add_obj(doc, hits);
    for (const char *f : fields) yyjson_mut_obj_add_strcpy(doc, hit, f, bible_search_field(i, f));
  }
  char *out = yyjson_mut_write(doc, 0, nullptr);
  if (out) std::printf("%s\n", out);
  std::free(out);
  yyjson_mut_doc_free(doc);
}

int search(const SearchOptions &o) {
  const std::string &query = o.query;
  std::vector<std::string> versions = o.versions;
  // With only imported files named, only they are searched.
  if (versions.empty() && o.imports.empty()) versions = builtin_ids();
  for (const std::string &id : versions) {
    if (bible_load(id.c_str()) != 0) {
      std::fprintf(stderr, "orvo-bible: %s: %s\n", id.c_str(), bible_last_error());
      return EXIT_BAD_INPUT;
    }
  }
  if (!o.imports.empty() && import_files(o.imports) != EXIT_FOUND) return EXIT_BAD_INPUT;
  int rc = bible_search(query.c_str());
  // A full table is cut only when the search says so: the error buffer is
  // only meaningful right after the call, and the limit message is only
  // written when a match beyond the table was found.
  const int count = bible_search_count();
  const bool cut = rc == 0 && count == ORVO_BIBLE_MAX_HITS &&
                   std::strcmp(bible_last_error(), ORVO_MSG_SEARCH_HIT_LIMIT) == 0;
  if (rc < 0) {
    print_library_error();
    return EXIT_BAD_INPUT;
  }
  if (o.json) {
    print_json(o, count, cut);
    return rc == 0 ? EXIT_FOUND : EXIT_NOT_FOUND;
  }
  for (int i = 0; i < count; i++)
    std::printf("%s (%s): %s\n", bible_search_field(i, "ref"), bible_search_field(i, "version"),
                bible_search_field(i, o.whole_text ? "text" : "snippet"));
  std::printf("%d hit%s\n", count, count == 1 ? "" : "s");
  if (cut)
    std::printf("(the search stopped at the limit of %d hits; more verses match)\n", ORVO_BIBLE_MAX_HITS);
  return rc == 0 ? EXIT_FOUND : EXIT_NOT_FOUND;
}

}  // namespace

void add_search_command(CLI::App &app, int &status) {
  static SearchOptions o;
  auto *cmd = app.add_subcommand(
      "search", "Find the verses that hold a phrase (ASCII letters in either case)");
  cmd->add_option("QUERY", o.query, "Phrase to look for, at least 2 bytes")->required();
  cmd->add_option("VERSION", o.versions,
                  "Built-in version ids to search (default: all, unless --import is given)");
  cmd->add_flag("--text", o.whole_text, "Print whole verses instead of excerpts");
  cmd->add_option("--import", o.imports, "Also search this text file (repeatable)")
      ->allow_extra_args(false);
  cmd->add_flag("--json", o.json, "Print the hits as one JSON object");
  cmd->callback([&status] { status = search(o); });
}
