// orvo-bible show VERSION REF: a verse, or a chapter with numbered verses.
// orvo-bible xref REF: the related references of a verse, one a line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <yyjson.h>

#include "commands.h"
#include "orvo_bible.h"

namespace {

int status_of(int library_result) {
  if (library_result == 0) return EXIT_FOUND;
  print_library_error();
  return library_result > 0 ? EXIT_NOT_FOUND : EXIT_BAD_INPUT;
}

// A reference is read as the library reads it: the first 255 bytes, verse
// mode when they hold a colon, the chapter after the last blank.
bool is_verse_ref(const std::string &ref) {
  return std::memchr(ref.data(), ':', ref.size() < 255 ? ref.size() : 255) != nullptr;
}

// Prints the chapter that a successful chapter-mode lookup found, one
// numbered verse a line. Each verse is fetched on its own so that a verse
// text that ends in a digit cannot be mistaken for the next number.
void print_chapter(const std::string &ref) {
  std::string head = ref.substr(0, 255);
  size_t blank = head.rfind(' ');
  if (blank == std::string::npos) return;
  std::string book = head.substr(0, blank);
  int chapter = (int)(uint32_t)(unsigned long)std::strtol(head.c_str() + blank + 1, nullptr, 10);
  for (int verse = 1;; verse++) {
    const char *text = bible_text(book.c_str(), chapter, verse);
    if (text != orvo_text_last()) break;  // past the chapter's last verse
    std::printf("%d %s\n", verse, text);
  }
}

int show(const std::string &version, const std::string &ref) {
  if (bible_load(version.c_str()) != 0) return status_of(-1);
  int rc = bible_lookup(ref.c_str());
  if (rc != 0) return status_of(rc);
  if (is_verse_ref(ref))
    std::printf("%s\n", orvo_text_last());
  else
    print_chapter(ref);
  return EXIT_FOUND;
}

int xref(const std::string &ref) {
  int rc = bible_crossrefs(ref.c_str());
  if (rc == 1) {
    std::fprintf(stderr, "orvo-bible: no cross-references for \"%s\"\n", ref.c_str());
    return EXIT_NOT_FOUND;
  }
  if (rc != 0) return status_of(rc);
  const char *json = orvo_crossrefs_json();
  yyjson_doc *doc = yyjson_read(json, std::strlen(json), 0);
  yyjson_val *root = yyjson_doc_get_root(doc);
  size_t idx, max;
  yyjson_val *item;
  yyjson_arr_foreach(root, idx, max, item) {
    if (yyjson_is_str(item)) std::printf("%s\n", yyjson_get_str(item));
  }
  yyjson_doc_free(doc);
  return EXIT_FOUND;
}

}  // namespace

void add_show_commands(CLI::App &app, int &status) {
  static std::string version, ref, xref_ref;

  auto *show_cmd = app.add_subcommand("show", "Print a verse (\"John 3:16\") or a chapter (\"Ps 23\")");
  show_cmd->add_option("VERSION", version, "Built-in version id, e.g. kjv")->required();
  show_cmd->add_option("REF", ref, "Reference \"Book ch[:v]\"")->required();
  show_cmd->callback([&status] { status = show(version, ref); });

  auto *xref_cmd = app.add_subcommand("xref", "Print the cross-references of a verse");
  xref_cmd->add_option("REF", xref_ref, "Reference \"Book ch:v\"")->required();
  xref_cmd->callback([&status] { status = xref(xref_ref); });
}
