// orvo-bible strongs KEY: the dictionary entry of a Strong's number ("H430",
// "G25") or of every entry of a lemma, read through the reader library; with
// --study, every verse where it occurs, counted per book, and each verse's
// text in the versions asked for.
#include <cstdio>
#include <cstring>
#include <string>

#include <yyjson.h>

#include "commands.h"
#include "orvo_bible_reader.h"
#include "output.h"

namespace {

// A missing key, a null object or a value that is not a string all end as "", since the yyjson
// getters accept null and return null. The result is returned by value, so a c_str() taken inside
// a printf argument stays valid until that call ends.
std::string field(yyjson_val *o, const char *key) {
  const char *s = yyjson_get_str(yyjson_obj_get(o, key));
  return utf8_clean(s ? s : "");
}

// Walks "entries" of the dictionary JSON. Each entry gets a headline, then the labelled rows it
// has text for, then its counts; the source line closes the list once.
void print_entries(yyjson_val *root) {
  size_t i, n;
  yyjson_val *e;
  yyjson_arr_foreach(yyjson_obj_get(root, "entries"), i, n, e) {
    std::printf("%s%s  %s  %s  %s\n", i ? "\n" : "", field(e, "number").c_str(),
                field(e, "lemma").c_str(), field(e, "transliteration").c_str(),
                field(e, "pronunciation").c_str());
    // JSON key first, printed label second; the order here is the order of the rows. The labels
    // are padded to 11 columns, the length of "occurrences", so a longer label would push its text
    // out of line.
    static const char *const KEYS[][2] = {{"gloss", "gloss"},
                                          {"derivation", "derivation"},
                                          {"definition", "definition"},
                                          {"kjv_usage", "KJV usage"}};
    for (const auto &k : KEYS)
      if (!field(e, k[0]).empty()) std::printf("  %-11s %s\n", k[1], field(e, k[0]).c_str());
    std::printf("  %-11s", "occurrences");
    size_t j, m;
    yyjson_val *key, *val;
    // An object rather than an array: its member names are printed as they come, each followed by
    // its count. An entry without counts leaves the label alone on its line. The cast makes the
    // 64-bit value match %llu on every platform.
    yyjson_obj_foreach(yyjson_obj_get(e, "occurrences"), j, m, key, val) {
      std::printf(" %s %llu", yyjson_get_str(key), (unsigned long long)yyjson_get_uint(val));
    }
    std::printf("\n");
  }
  std::printf("\nSource: %s\n", field(yyjson_obj_get(root, "source"), "attribution").c_str());
}

// Prints from the general to the particular: totals, then verses per book, then each verse with
// the matching words and its texts.
void print_study(yyjson_val *root) {
  std::printf("%s in %s: %llu verses, %llu occurrences\n", field(root, "query").c_str(),
              field(root, "edition").c_str(),
              (unsigned long long)yyjson_get_uint(yyjson_obj_get(root, "verse_count")),
              (unsigned long long)yyjson_get_uint(yyjson_obj_get(root, "occurrences")));
  size_t i, n;
  yyjson_val *b;
  yyjson_arr_foreach(yyjson_obj_get(root, "books"), i, n, b) {
    std::printf("  %s %llu\n", pad_right(field(b, "book"), 16).c_str(),
                (unsigned long long)yyjson_get_uint(yyjson_obj_get(b, "verses")));
  }
  // The labels stand once at the root, and every verse's "texts" array is matched to them by
  // index. Without versions the array is absent, its size reads as 0 and no text lines are
  // printed.
  yyjson_val *labels = yyjson_obj_get(root, "versions");
  yyjson_val *v;
  yyjson_arr_foreach(yyjson_obj_get(root, "verses"), i, n, v) {
    std::string forms;
    size_t k, m;
    yyjson_val *w;
    yyjson_arr_foreach(yyjson_obj_get(v, "words"), k, m, w) {
      // The separator goes before every word but the first, so two words give "surface morph,
      // surface morph".
      if (!forms.empty()) forms.append(", ");
      forms.append(field(w, "surface")).append(" ").append(field(w, "morph"));
    }
    std::printf("%s  %s\n", field(v, "ref").c_str(), forms.c_str());
    yyjson_val *texts = yyjson_obj_get(v, "texts");
    // Counting over the labels, not the texts, gives every version a line in each verse: a null or
    // absent text becomes the placeholder instead of a dropped line.
    for (size_t t = 0; t < yyjson_arr_size(labels); t++) {
      const char *text = yyjson_get_str(yyjson_arr_get(texts, t));
      const char *label = yyjson_get_str(yyjson_arr_get(labels, t));
      std::printf("  %s  %s\n", label ? label : "",
                  text ? utf8_clean(text).c_str() : "(not in this version)");
    }
  }
  std::printf("\nSource: %s\n", field(yyjson_obj_get(root, "source"), "attribution").c_str());
}

// The edition, versions and limit reach the library only for a study. A negative result is an
// error with nothing to print, 0 has data to print, and a positive one prints only in JSON mode;
// reader_status turns each into the exit status.
int strongs(const std::string &key, bool study, const std::string &edition,
            const std::string &versions, int limit, bool json) {
  const int rc = study
                     ? orvo_reader_word_study(key.c_str(), edition.c_str(), versions.c_str(), limit)
                     : orvo_reader_strongs(key.c_str());
  if (rc < 0) return reader_status(rc);
  const char *out = orvo_reader_json();
  if (json) {
    // The second argument names the library call that produced the text. A failure to print takes
    // precedence over the lookup's own status.
    if (print_json_text(out, study ? "orvo_reader_word_study" : "orvo_reader_strongs") != 0)
      return EXIT_BAD_INPUT;
    return reader_status(rc);
  }
  if (rc == 0) {
    yyjson_doc *doc = yyjson_read(out, std::strlen(out), 0);
    if (study)
      print_study(yyjson_doc_get_root(doc));
    else
      print_entries(yyjson_doc_get_root(doc));
    // The strings read by the print functions belong to this document, so it can be freed only
    // after they return.
    yyjson_doc_free(doc);
  }
  return reader_status(rc);
}

}  // namespace

void add_strongs_command(CLI::App &app, int &status) {
  // The parser keeps references to these variables, and the callback runs after this function has
  // returned, so they must be static. For the same reason the caller's status has to outlive
  // parsing.
  static std::string key, edition, versions;
  static bool study = false, json = false;
  static int limit = 0;
  auto *cmd = app.add_subcommand("strongs", "Print a Strong's dictionary entry, or a word study");
  cmd->add_option("KEY", key, "A Strong's number (H430, G25) or a lemma (ἀγαπάω; accents optional)")
      ->required();
  cmd->add_flag("--study", study, "Every verse where the word occurs, with counts per book");
  cmd->add_option("--edition", edition,
                  "With --study: OSHB, RP2018, TR1550 or TR1894 (default OSHB for Hebrew, TR1894 "
                  "for Greek)");
  cmd->add_option("--versions", versions, "With --study: version ids whose texts show each verse");
  cmd->add_option("--limit", limit, "With --study: at most N verses (default: all)");
  cmd->add_flag("--json", json, "Print the reader library's JSON as it is");
  cmd->footer("Exit status: 0 found, 1 not found, 2 bad input.");
  cmd->callback([&status] { status = strongs(key, study, edition, versions, limit, json); });
}
