// orvo-bible xref REF: the related references of a verse, one a line.
#include <cstdio>
#include <cstring>
#include <string>

#include <yyjson.h>

#include "commands.h"
#include "orvo_bible.h"

namespace {

// Looks up the cross-references of one reference and prints them, either as the library's JSON
// unchanged or one string a line. The lookup leaves its result in the library, so
// orvo_crossrefs_json() is read only after a result of 0.
int xref(const std::string &ref, bool json) {
  int rc = bible_crossrefs(ref.c_str());
  if (rc == 1) {
    std::fprintf(stderr, "orvo-bible: no cross-references for \"%s\"\n", ref.c_str());
    return EXIT_NOT_FOUND;
  }
  if (rc != 0) return status_of(rc);
  const char *list = orvo_crossrefs_json();
  if (json) {
    std::printf("%s\n", list);  // the library's JSON array, as it is
    return EXIT_FOUND;
  }
  yyjson_doc *doc = yyjson_read(list, std::strlen(list), 0);
  yyjson_val *root = yyjson_doc_get_root(doc);
  size_t idx, max;
  yyjson_val *item;
  yyjson_arr_foreach(root, idx, max, item) {
    // Skips an element that is not a string, for which yyjson_get_str would give printf a null.
    if (yyjson_is_str(item)) std::printf("%s\n", yyjson_get_str(item));
  }
  yyjson_doc_free(doc);
  return EXIT_FOUND;
}

}  // namespace

void add_xref_command(CLI::App &app, int &status) {
  // Option targets outlive this function because CLI11 fills them, and the callback reads them,
  // when main parses.
  static std::string ref;
  static bool json = false;
  auto *cmd = app.add_subcommand("xref", "Print the cross-references of a verse");
  cmd->add_option("REF", ref, "Reference \"Book ch:v\"")->required();
  cmd->add_flag("--json", json, "Print the library's JSON array as it is");
  cmd->callback([&status] { status = xref(ref, json); });
}
