// orvo-bible words PASSAGE: the Hebrew or Greek words of every verse of a
// passage under its text, read through the reader library: an interlinear
// table on a terminal (one word a line: the word, its Strong's numbers,
// lemma, transliteration, gloss and parsing), or the reader's JSON.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <yyjson.h>

#include "commands.h"
#include "orvo_bible_reader.h"
#include "output.h"

namespace {

// Gives "" for a missing key or a value that is not a string, so callers can print or compare the
// result without a null check.
std::string field(yyjson_val *o, const char *key) {
  const char *s = yyjson_get_str(yyjson_obj_get(o, key));
  return utf8_clean(s ? s : "");
}

// Joins the word's numbers with "+", so "H1" and "H2" become "H1+H2". A word with none gets "-",
// which keeps its cell visibly filled in the table.
std::string numbers(yyjson_val *w) {
  std::string out;
  size_t i, n;
  yyjson_val *s;
  yyjson_arr_foreach(yyjson_obj_get(w, "strongs"), i, n, s) {
    if (!out.empty()) out.append("+");
    out.append(yyjson_get_str(s));
  }
  return out.empty() ? std::string("-") : out;
}

// One table per data verse: the columns padded to their widest cell.
void print_group(yyjson_val *g) {
  std::printf("  %s %s (%s)\n", field(g, "edition").c_str(), field(g, "ref").c_str(),
              field(g, "agreement").c_str());
  if (yyjson_obj_get(g, "note")) std::printf("  note: %s\n", field(g, "note").c_str());
  // One key per column, in printed order. The null slot marks the column that numbers() builds
  // from an array instead of a plain string field. COLUMNS must equal the length of this list, as
  // it bounds every loop over it.
  static const char *const KEYS[] = {"surface",         nullptr, "lemma",
                                     "transliteration", "gloss", "parsing"};
  enum { COLUMNS = 6 };
  // All cells are collected before anything is printed, because a column's width is known only
  // after its last word has been seen.
  std::vector<std::vector<std::string>> rows;
  size_t width[COLUMNS] = {0};
  size_t i, n;
  yyjson_val *w;
  yyjson_arr_foreach(yyjson_obj_get(g, "words"), i, n, w) {
    std::vector<std::string> row;
    for (int c = 0; c < COLUMNS; c++) {
      std::string cell = KEYS[c] ? field(w, KEYS[c]) : numbers(w);
      // The mark is added to the first column before the width is measured, so marked words still
      // line up with the rest.
      if (c == 0 && field(w, "kind") == "ketiv") cell.append(" (ketiv)");
      if (c == 0 && field(w, "kind") == "qere") cell.append(" (qere)");
      // Measured in display columns, not bytes: Hebrew and Greek letters take several bytes in
      // UTF-8, and byte counts would misalign the table.
      if (display_width(cell) > width[c]) width[c] = display_width(cell);
      row.push_back(cell);
    }
    rows.push_back(row);
  }
  for (size_t r = 0; r < rows.size(); r++) {
    // Words are numbered from 1 within each group, right-aligned to three places.
    std::printf("  %3zu  ", r + 1);
    // Each cell but the last is padded and followed by two blanks. The last, the parsing, ends the
    // line unpadded, so no trailing blanks are printed.
    for (int c = 0; c < COLUMNS; c++)
      std::printf("%s%s",
                  c + 1 < COLUMNS ? pad_right(rows[r][c], width[c]).c_str() : rows[r][c].c_str(),
                  c + 1 < COLUMNS ? "  " : "\n");
  }
}

// A verse can carry several data groups, and print_group lays out each with its own widths. Verses
// are set apart by a blank line, and the source is named once at the end.
void print_words(yyjson_val *root) {
  size_t i, n;
  yyjson_val *v;
  yyjson_arr_foreach(yyjson_obj_get(root, "verses"), i, n, v) {
    std::printf("%s%s\n%s\n", i ? "\n" : "", field(v, "ref").c_str(), field(v, "text").c_str());
    size_t k, m;
    yyjson_val *g;
    yyjson_arr_foreach(yyjson_obj_get(v, "data"), k, m, g) print_group(g);
    // An absent "data" member also has size 0, so the reader sees this line instead of a verse
    // with nothing under it.
    if (yyjson_arr_size(yyjson_obj_get(v, "data")) == 0)
      std::printf("  (no word data for this book)\n");
  }
  std::printf("\nSource: %s\n", field(yyjson_obj_get(root, "source"), "attribution").c_str());
}

// The arguments pass through passage_from_args, the same function show uses, so lists, line breaks
// and "-" work alike in both. Only a result of 0 prints the table; JSON is also printed for a
// positive result.
int words(const std::string &version, const std::vector<std::string> &args, bool json) {
  const std::string passage = passage_from_args(args);
  const int rc = orvo_reader_words(version.c_str(), passage.c_str());
  if (rc < 0) return reader_status(rc);
  const char *out = orvo_reader_json();
  if (json) {
    // A failed print is reported in place of the lookup's status, which would otherwise claim
    // success for output that was not written.
    if (print_json_text(out, "orvo_reader_words") != 0) return EXIT_BAD_INPUT;
    return reader_status(rc);
  }
  if (rc == 0) {
    yyjson_doc *doc = yyjson_read(out, std::strlen(out), 0);
    print_words(yyjson_doc_get_root(doc));
    // Freed after printing, since the printed values point into the document.
    yyjson_doc_free(doc);
  }
  return reader_status(rc);
}

}  // namespace

void add_words_command(CLI::App &app, int &status) {
  // Stays "kjv" unless the option is given. All three are static because the parser stores
  // references to them and the callback reads them after this function returns.
  static std::string version = "kjv";
  static std::vector<std::string> passage;
  static bool json = false;
  auto *cmd = app.add_subcommand("words", "Print the Hebrew or Greek words under a passage's text");
  cmd->add_option("PASSAGE", passage,
                  "The passage, as show takes it; several arguments or lines are one list, \"-\" "
                  "reads standard input")
      ->required();
  cmd->add_option("--version", version,
                  "The version whose text and numbering the words stand under (default kjv; wlc, "
                  "bhs and byz are the words' own texts)");
  cmd->add_flag("--json", json, "Print the reader library's JSON as it is");
  cmd->footer(
      "Old Testament words are the Open Scriptures Hebrew Bible's; the New Testament's are "
      "Robinson-Pierpont 2018 under byz and Scrivener's Textus Receptus 1894 under any other "
      "version. Each word: its Strong's numbers, lemma, transliteration, gloss and parsing.\n"
      "Exit status: 0 found, 1 not found, 2 bad input.");
  cmd->callback([&status] { status = words(version, passage, json); });
}
