// orvo-bible: read, search and cross-reference the built-in Bible versions.
#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "commands.h"
#include "orvo_bible.h"
#include "orvo_bible_reader.h"
#include "output.h"
#include "orvo_ascii.h"
#include "orvo_edit_distance.h"

// The text before the first ": " is dropped only when it is made of lowercase letters, digits and
// underscores, as a C function name is. "bible_load: no such verse" becomes "no such verse", while
// "John 3: bad" stays whole because of its capital and its space. A null message gives an empty
// string.
std::string plain_message(const char *message) {
  std::string m = message ? message : "";
  size_t colon = m.find(": ");
  bool function = colon != std::string::npos && colon > 0;
  for (size_t i = 0; function && i < colon; i++)
    function = (m[i] >= 'a' && m[i] <= 'z') || (m[i] >= '0' && m[i] <= '9') || m[i] == '_';
  return utf8_clean(function ? m.substr(colon + 2) : m);
}

void print_library_error() {
  std::fprintf(stderr, "orvo-bible: %s\n", plain_message(bible_last_error()).c_str());
}

// The sign of the result picks the status: a positive result means not found, a negative one bad
// input. The error is printed before returning, so a caller must not print it again.
int status_of(int library_result) {
  if (library_result == 0) return EXIT_FOUND;
  print_library_error();
  return library_result > 0 ? EXIT_NOT_FOUND : EXIT_BAD_INPUT;
}

std::vector<std::string> builtin_version_ids() {
  std::vector<std::string> ids;
  const char *json = bible_versions_json();
  yyjson_doc *doc = yyjson_read(json, std::strlen(json), 0);
  size_t idx, max;
  yyjson_val *obj;
  yyjson_arr_foreach(yyjson_doc_get_root(doc), idx, max, obj) {
    // Each id is copied into the vector because yyjson's strings belong to the document, which is
    // freed after the loop. If the JSON does not parse, the root is null, the loop runs zero times
    // and the list is empty.
    if (const char *id = yyjson_get_str(yyjson_obj_get(obj, "id"))) ids.emplace_back(id);
  }
  yyjson_doc_free(doc);
  return ids;
}

// Kinds without a case of their own end as bad input, so a new reader code that should mean "not
// found" has to be added here.
int exit_status_of_kind(int code) {
  switch (code) {
    case ORVO_READER_OK: return EXIT_FOUND;
    case ORVO_READER_E_NOT_FOUND:
    case ORVO_READER_E_NOT_IN_VERSION: return EXIT_NOT_FOUND;
    default: return EXIT_BAD_INPUT;
  }
}

void print_error_message(const char *message, int code) {
  std::fprintf(stderr, "orvo-bible: %s\n", plain_message(message).c_str());
  if (code == ORVO_READER_E_UNKNOWN_VERSION) {
    std::string list;
    for (const std::string &id : builtin_version_ids()) list += (list.empty() ? "" : ", ") + id;
    std::fprintf(stderr, "orvo-bible: the built-in versions are %s\n", list.c_str());
  }
}

// An unknown version goes through print_error_message, which adds the list of ids. The id comes
// from the user's arguments and is cleaned before printing, since it may hold bytes that are not
// UTF-8.
void print_load_error(const std::string &id) {
  const char *message = bible_last_error();
  const int code = orvo_reader_core_error_code();
  if (code == ORVO_READER_E_UNKNOWN_VERSION) {
    std::string quoted = "unknown version \"" + utf8_clean(id) + "\"";
    print_error_message(quoted.c_str(), code);
  } else {
    std::fprintf(stderr, "orvo-bible: %s: %s\n", utf8_clean(id).c_str(),
                 plain_message(message).c_str());
  }
}

int reader_status(int reader_result) {
  if (reader_result == 0) return EXIT_FOUND;
  // The code is fetched once and used twice, so the printed message and the exit status describe
  // the same error.
  const int code = orvo_reader_last_error_code();
  print_error_message(orvo_reader_last_error(), code);
  return exit_status_of_kind(code);
}

namespace {

// The version of the shared library that holds `symbol`, from the name of the
// file it was loaded from (liborvo_bible.so.1.0.0 -> "1.0.0"), with the file.
std::string loaded_version(const void *symbol, const char *fallback) {
  Dl_info info{};
  if (!dladdr(symbol, &info) || !info.dli_fname) return std::string(fallback) + " (built in)";
  char real[PATH_MAX];
  // The loader often knows a library by a symbolic link with a shorter version, such as
  // liborvo_bible.so.1. Resolving it reaches the file whose name carries the full number; when
  // that fails, the loader's own name is used.
  const char *file = realpath(info.dli_fname, real) ? real : info.dli_fname;
  const char *so = std::strstr(file, ".so.");
  std::string version = so ? so + 4 : "";
  // The search takes the first ".so." in the whole path, so a directory named "x.so.d" would yield
  // text that still contains a slash. Such a result is not a version and is replaced.
  if (version.empty() || version.find('/') != std::string::npos) version = "(version unknown)";
  return version + ", " + file;
}

std::string version_text() {
  std::string s = "orvo-bible " ORVO_BIBLE_VERSION_STRING "\n";
  s += "liborvo_bible " +
       loaded_version(reinterpret_cast<const void *>(&bible_load), ORVO_BIBLE_VERSION_STRING) +
       "\n";
  s += "liborvo_bible_reader " + loaded_version(reinterpret_cast<const void *>(&orvo_reader_books),
                                                ORVO_READER_VERSION_STRING);
  return s;
}

// Edit distance of two words, by bytes, ASCII case ignored.
size_t edit_distance(const std::string &a, const std::string &b) {
  auto units = [](const std::string &s) {
    std::vector<uint32_t> u;
    // Reading the bytes as unsigned char keeps those from 0x80 up from becoming negative before
    // they are widened to 32 bits.
    for (unsigned char c : s) u.push_back(orvo_ascii_fold(c));
    return u;
  };
  std::vector<uint32_t> x = units(a), y = units(b);
  return orvo_edit_distance(x.data(), x.size(), y.data(), y.size(), SIZE_MAX - 1);
}

// The first word that is not an option, when it names no subcommand: says so,
// names the nearest subcommand and returns true.
bool unknown_subcommand(CLI::App &app, int argc, char **argv) {
  const char *word = nullptr;
  for (int i = 1; i < argc && !word; i++)
    if (argv[i][0] != '-') word = argv[i];
  if (!word) return false;
  std::string nearest, all;
  size_t best = SIZE_MAX;
  for (const CLI::App *sub : app.get_subcommands({})) {
    const std::string &name = sub->get_name();
    if (name == word) return false;
    size_t d = edit_distance(word, name);
    // The strict comparison keeps the earlier name when two are equally near.
    if (d < best) best = d, nearest = name;
    all += (all.empty() ? "" : ", ") + name;
  }
  // A word that shares little with every name is no typing slip: name none.
  std::string hint;
  // The allowed distance grows with the name: a six-letter name may differ by 3 edits, and a
  // three-letter one still by 2, because the floor is 2.
  if (best <= std::max<size_t>(2, nearest.size() / 2))
    hint = "; the nearest is \"" + nearest + "\"";
  std::fprintf(stderr, "orvo-bible: unknown command \"%s\"%s (commands: %s)\n",
               utf8_clean(word).c_str(), hint.c_str(), all.c_str());
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  // Named, so that help shows "orvo-bible", not the path it was run by.
  CLI::App app{"orvo-bible: read, search and cross-reference the built-in Bible versions",
               "orvo-bible"};
  app.require_subcommand(1);
  // The versions are looked up only when asked for: finding the libraries'
  // files costs every other run its start-up time.
  app.set_version_flag("--version", std::function<std::string()>(version_text),
                       "Print the tool's and the libraries' versions");
  // The subcommands take this variable by reference and their callbacks set it during app.parse,
  // so it has to live until parsing is over.
  int status = EXIT_FOUND;
  add_versions_command(app, status);
  add_show_command(app, status);
  add_books_command(app, status);
  add_xref_command(app, status);
  add_words_command(app, status);
  add_strongs_command(app, status);
  add_search_command(app, status);
  add_import_command(app, status);
  add_serve_command(app, status);
  if (unknown_subcommand(app, argc, argv)) return EXIT_BAD_INPUT;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    // CLI11 also reports help and version requests as a ParseError. app.exit prints the text and
    // returns 0 for those; its other codes are all turned into EXIT_BAD_INPUT to stay within the
    // tool's three statuses.
    int rc = app.exit(e);
    if (finish_output() != 0) return EXIT_BAD_INPUT;
    return rc == 0 ? 0 : EXIT_BAD_INPUT;
  }
  // A failed flush outranks what the subcommand reported: a search that found something but could
  // not deliver its output ends with 2, not 0.
  int written = finish_output();
  return written != 0 ? EXIT_BAD_INPUT : status;
}
