// orvo-bible books VERSION: the books a version really holds, with their
// chapters and verses, read through the reader library.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <utf8proc.h>
#include <yyjson.h>

#include "commands.h"
#include "orvo_bible_reader.h"
#include "output.h"

// Columns on a terminal: the display width of a UTF-8 string.
size_t display_width(const char *s) {
  size_t w = 0, n = std::strlen(s), i = 0;
  while (i < n) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t len = utf8proc_iterate((const utf8proc_uint8_t *)s + i,
                                            (utf8proc_ssize_t)(n - i), &cp);
    // An invalid byte counts as one column and the scan resumes at the next byte, so the loop
    // moves forward on bad input too.
    if (len <= 0) {
      w++;
      i++;
      continue;
    }
    int cw = utf8proc_charwidth(cp);
    // A combining mark has width 0: "e" followed by U+0301 is three bytes but one column.
    w += cw > 0 ? (size_t)cw : 0;
    i += (size_t)len;
  }
  return w;
}

// Text wider than width is written whole, never cut. A printf field width would count bytes and
// misalign non-ASCII names.
void pad(const char *s, size_t width) {
  std::fputs(s, stdout);
  for (size_t w = display_width(s); w < width; w++) std::fputc(' ', stdout);
}

namespace {

// One output row, held back because the column widths are known only after the last book is read.
struct BookLine {
  long number;
  std::string name, local;
  size_t chapters;
  long verses;
};

int books(const std::string &version, bool json) {
  int rc = orvo_reader_books(version.c_str());
  // Any nonzero result is a failure here; a positive one is passed on as -1.
  if (rc != 0) return reader_status(rc < 0 ? rc : -1);
  const char *out = orvo_reader_json();
  if (json) return print_json_text(out, "orvo_reader_books") == 0 ? EXIT_FOUND : EXIT_BAD_INPUT;
  yyjson_doc *doc = yyjson_read(out, std::strlen(out), 0);
  std::vector<BookLine> lines;
  size_t name_w = 0, local_w = 0;
  bool any_local = false;
  size_t i, n;
  yyjson_val *b;
  yyjson_arr_foreach(yyjson_obj_get(yyjson_doc_get_root(doc), "books"), i, n, b) {
    BookLine l;
    l.number = (long)yyjson_get_int(yyjson_obj_get(b, "book_number"));
    l.name = yyjson_get_str(yyjson_obj_get(b, "book"));
    const char *local = yyjson_get_str(yyjson_obj_get(b, "local_name"));
    l.local = local ? local : "";
    // One differing local name is enough to show the second name column for every row.
    if (!l.local.empty() && l.local != l.name) any_local = true;
    yyjson_val *ch = yyjson_obj_get(b, "chapters");
    // The array holds one verse count per chapter: [31, 25] gives 2 chapters and 56 verses.
    l.chapters = yyjson_arr_size(ch);
    l.verses = 0;
    size_t k, m;
    yyjson_val *c;
    yyjson_arr_foreach(ch, k, m, c) l.verses += (long)yyjson_get_int(c);
    if (display_width(l.name.c_str()) > name_w) name_w = display_width(l.name.c_str());
    if (display_width(l.local.c_str()) > local_w) local_w = display_width(l.local.c_str());
    lines.push_back(l);
  }
  // The rows own copies of their strings, so the document can go before printing.
  yyjson_doc_free(doc);
  for (const BookLine &l : lines) {
    std::printf("%2ld  ", l.number);
    pad(l.name.c_str(), name_w);
    if (any_local) {
      std::fputs("  ", stdout);
      pad(l.local.c_str(), local_w);
    }
    // The space in place of "s" keeps the verse column aligned for one-chapter books.
    std::printf("  %3zu chapter%s  %6ld verses\n", l.chapters, l.chapters == 1 ? " " : "s",
                l.verses);
  }
  return EXIT_FOUND;
}

}  // namespace

void add_books_command(CLI::App &app, int &status) {
  // Static because CLI11 keeps references to these and fills them while parsing, after this
  // function has returned.
  static std::string version;
  static bool json = false;
  auto *cmd = app.add_subcommand("books",
                                 "List the books a version holds, with their chapters and verses");
  cmd->add_option("VERSION", version, "Version id, e.g. kjv")->required();
  cmd->add_flag("--json", json, "Print the reader library's JSON as it is");
  cmd->callback([&status] { status = books(version, json); });
}
