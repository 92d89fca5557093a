// orvo-bible show VERSION REF: a verse, or a chapter with numbered verses.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <yyjson.h>

#include "commands.h"
#include "orvo_bible.h"

namespace {

// A reference is read as the library reads it: the first 255 bytes, verse
// mode when they hold a colon, the chapter after the last blank.
bool is_verse_ref(const std::string &ref) {
  return std::memchr(ref.data(), ':', ref.size() < 255 ? ref.size() : 255) != nullptr;
}

// Prints the chapter that a successful chapter-mode lookup found, one
// numbered verse a line. Each verse is fetched on its own so that a verse
// text that ends in a digit cannot be mistaken for the next number.
void print_chapter(const std::string &ref, yyjson_mut_doc *doc, yyjson_mut_val *verses) {
  std::string head = ref.substr(0, 255);
  size_t blank = head.rfind(' ');
  if (blank == std::string::npos) return;
  std::string book = head.substr(0, blank);
  int chapter = (int)(uint32_t)(unsigned long)std::strtol(head.c_str() + blank + 1, nullptr, 10);
  for (int verse = 1;; verse++) {
    const char *text = bible_text(book.c_str(), chapter, verse);
    if (text != orvo_text_last()) break;  // past the chapter's last verse
    if (doc)
      yyjson_mut_arr_add_strcpy(doc, verses, text);
    else
      std::printf("%d %s\n", verse, text);
  }
}

// Prints a document as one line of JSON and releases it.
void print_json(yyjson_mut_doc *doc) {
  char *out = yyjson_mut_write(doc, 0, nullptr);
  if (out) std::printf("%s\n", out);
  std::free(out);
  yyjson_mut_doc_free(doc);
}

int show(const std::string &version, const std::string &ref, bool json) {
  if (bible_load(version.c_str()) != 0) return status_of(-1);
  if (!json) return print_reference(ref);
  int rc = bible_lookup(ref.c_str());
  if (rc != 0) return status_of(rc);
  // {"version":"kjv","ref":"John 3:16","text":"..."} for a verse,
  // {"version":"kjv","ref":"Ps 23","verses":["...",...]} for a chapter.
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_val *root = yyjson_mut_obj(doc);
  yyjson_mut_doc_set_root(doc, root);
  yyjson_mut_obj_add_strcpy(doc, root, "version", version.c_str());
  yyjson_mut_obj_add_strcpy(doc, root, "ref", ref.c_str());
  if (is_verse_ref(ref)) {
    yyjson_mut_obj_add_strcpy(doc, root, "text", orvo_text_last());
  } else {
    yyjson_mut_val *verses = yyjson_mut_arr(doc);
    yyjson_mut_obj_add_val(doc, root, "verses", verses);
    print_chapter(ref, doc, verses);
  }
  print_json(doc);
  return EXIT_FOUND;
}

}  // namespace

int print_reference(const std::string &ref) {
  int rc = bible_lookup(ref.c_str());
  if (rc != 0) return status_of(rc);
  if (is_verse_ref(ref))
    std::printf("%s\n", orvo_text_last());
  else
    print_chapter(ref, nullptr, nullptr);
  return EXIT_FOUND;
}

void add_show_command(CLI::App &app, int &status) {
  static std::string version, ref;
  static bool show_json = false;

  auto *show_cmd = app.add_subcommand("show", "Print a verse (\"John 3:16\") or a chapter (\"Ps 23\")");
  show_cmd->add_option("VERSION", version, "Built-in version id, e.g. kjv")->required();
  show_cmd->add_option("REF", ref, "Reference \"Book ch[:v]\"")->required();
  show_cmd->add_flag("--json", show_json, "Print the result as one JSON object");
  show_cmd->callback([&status] { status = show(version, ref, show_json); });
}
