// orvo-bible xref PASSAGE: the cross-references of every verse of a passage,
// read through the reader library. One reference a line, so that the output
// feeds `show` as it is; with --versions, each followed by its text in each
// version, labelled.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <yyjson.h>

#include "commands.h"
#include "orvo_bible_reader.h"
#include "output.h"

namespace {

// Stands for a text that is null or empty.
const char NOT_IN_VERSION[] = "(not in this version)";

// Each link's reference a line; with versions, the texts beside it, a
// version's own reference in brackets where it differs.
void print_links(yyjson_val *root) {
  // Absent when no versions were asked for. The labels then stay empty, the inner loop prints
  // nothing, and the output is bare references, one a line, which show can read through "-".
  yyjson_val *versions = yyjson_obj_get(root, "versions");
  std::vector<std::string> labels;
  size_t width = 0, i, n;
  yyjson_val *v;
  yyjson_arr_foreach(versions, i, n, v) {
    labels.push_back(yyjson_get_str(v));
    if (labels.back().size() > width) width = labels.back().size();
  }
  yyjson_val *row;
  // The verse a group of links belongs to is not printed: a heading line here would be read as one
  // more passage when the output is piped into show.
  yyjson_arr_foreach(yyjson_obj_get(root, "verses"), i, n, row) {
    size_t k, m;
    yyjson_val *link;
    yyjson_arr_foreach(yyjson_obj_get(row, "links"), k, m, link) {
      // The raw pointer is kept for the comparison below; only the printed copy is cleaned.
      const char *ref = yyjson_get_str(yyjson_obj_get(link, "ref"));
      std::printf("%s\n", utf8_clean(ref ? ref : "").c_str());
      // Both arrays run parallel to "versions": entry vi belongs to labels[vi].
      yyjson_val *refs = yyjson_obj_get(link, "refs"), *texts = yyjson_obj_get(link, "texts");
      for (size_t vi = 0; vi < labels.size(); vi++) {
        const char *own = yyjson_get_str(yyjson_arr_get(refs, vi));
        const char *text = yyjson_get_str(yyjson_arr_get(texts, vi));
        // Built by appending (g++ 12's -O3 -Wrestrict misreads "[" + string).
        std::string bracket;
        // For a link "Psalms 23:1", a version whose own reference is "Psalms 22:1" gets "[Psalms
        // 22:1] " before its text, and one that also says "Psalms 23:1" gets nothing. An entry
        // that is not a string reads as null and gives no bracket either.
        if (own && ref && std::strcmp(own, ref) != 0) bracket.append("[").append(own).append("] ");
        // The * width takes an int, hence the cast from size_t. It pads by bytes, which matches
        // how width was measured.
        std::printf("  %-*s  %s%s\n", (int)width, labels[vi].c_str(), bracket.c_str(),
                    text && *text ? text : NOT_IN_VERSION);
      }
    }
  }
}

// Runs one lookup and prints it in one of two forms. Errors return before any output; a positive
// result prints nothing in the plain form but still prints its JSON, and its status goes through
// reader_status in both.
int xref(const std::string &versions, const std::vector<std::string> &args, int min_votes,
         int limit, bool to, bool json) {
  std::string passage = passage_from_args(args);
  // The last argument is a flag value: 0 follows links out from the passage, and
  // ORVO_READER_XREF_TO asks for the verses that link to it.
  int rc = orvo_reader_crossrefs(versions.c_str(), passage.c_str(), min_votes, limit,
                                 to ? ORVO_READER_XREF_TO : 0);
  if (rc < 0) return reader_status(rc);
  const char *out = orvo_reader_json();
  if (json) {
    // The exit status reports the failed output rather than the lookup that came before it.
    if (print_json_text(out, "orvo_reader_crossrefs") != 0) return EXIT_BAD_INPUT;
    return reader_status(rc);
  }
  if (rc == 0) {
    yyjson_doc *doc = yyjson_read(out, std::strlen(out), 0);
    print_links(yyjson_doc_get_root(doc));
    yyjson_doc_free(doc);
  }
  return reader_status(rc);
}

}  // namespace

void add_xref_command(CLI::App &app, int &status) {
  static std::string versions;
  static std::vector<std::string> passage;
  // The default of 1 leaves out links with zero or negative net votes. These variables are static
  // because parsing fills them, and the callback reads them, after this function has returned.
  static int min_votes = 1;
  static int limit = 0;
  static bool all_votes = false;
  static bool to = false;
  static bool json = false;
  auto *cmd = app.add_subcommand("xref", "Print the cross-references of every verse of a passage");
  cmd->add_option("PASSAGE", passage,
                  "The passage, as show takes it; several arguments or lines are one list, \"-\" "
                  "reads standard input")
      ->required();
  cmd->add_option("--versions", versions,
                  "Version ids separated by commas: each link with its text in each (the passage "
                  "read in the first one's numbering)");
  cmd->add_option("--min-votes", min_votes, "Only links with at least N net votes (default 1)");
  cmd->add_flag("--all-votes", all_votes, "Every link, also those with zero or negative votes");
  cmd->add_option("--limit", limit, "At most N links for each verse (default: all)");
  cmd->add_flag("--to", to, "The verses that link to each verse instead of those it links to");
  cmd->add_flag("--json", json, "Print the reader library's JSON as it is");
  cmd->footer(
      "Links come strongest first (by the net votes of OpenBible.info's users), one reference a "
      "line, so that `orvo-bible xref \"John 3:16\" | orvo-bible show kjv -` reads them. "
      "Cross-references: OpenBible.info (www.openbible.info), licensed CC BY "
      "(https://creativecommons.org/licenses/by/4.0/).\n"
      "Exit status: 0 found, 1 nothing found, 2 bad input.");
  // The choice is made when the callback runs, after all options are parsed, so --all-votes
  // overrides --min-votes whatever their order on the command line. Both use the same parameter,
  // with ORVO_READER_XREF_ALL_VOTES as a special value in place of a threshold.
  cmd->callback([&status] {
    status = xref(versions, passage, all_votes ? ORVO_READER_XREF_ALL_VOTES : min_votes, limit, to,
                  json);
  });
}
