// orvo-bible import FILE [REF]: import a text file of one verse per line as a
// user version, then print its number of verses, or the verse or chapter
// that REF names in it (the file reads as Genesis chapter 1).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "orvo_bible.h"

namespace {

bool has_verse(int verse) {
  return verse >= 1 && bible_text("Genesis", 1, verse) == orvo_text_last();
}

// Number of verses of the current (imported) version: its one chapter is
// probed by doubling, then by halving, so a large file needs few calls.
int verse_count() {
  if (!has_verse(1)) return 0;
  int lo = 1, hi = 2;  // verse lo exists; hi is the next probe
  while (hi > 0 && has_verse(hi)) {
    lo = hi;
    hi = hi < (1 << 30) ? hi * 2 : -1;
  }
  if (hi < 0) return lo;
  while (hi - lo > 1) {
    int mid = lo + (hi - lo) / 2;
    if (has_verse(mid))
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

int import_and_show(const std::string &file, const std::string &ref) {
  int rc = import_files({file});
  if (rc != EXIT_FOUND) return rc;
  if (ref.empty()) {
    std::printf("%d\n", verse_count());
    return EXIT_FOUND;
  }
  return print_reference(ref);
}

}  // namespace

int import_files(const std::vector<std::string> &files) {
  for (const std::string &file : files) {
    if (bible_import_file(file.c_str()) != 0) {
      std::fprintf(stderr, "orvo-bible: %s: %s\n", file.c_str(), bible_last_error());
      return EXIT_BAD_INPUT;
    }
  }
  return EXIT_FOUND;
}

void add_import_command(CLI::App &app, int &status) {
  static std::string file, ref;
  auto *cmd = app.add_subcommand(
      "import", "Import a text file (one verse per line) and print its verse count or REF");
  cmd->add_option("FILE", file, "Text file, one verse per line")->required();
  cmd->add_option("REF", ref, "Reference in the imported text, e.g. \"Genesis 1:3\"");
  cmd->callback([&status] { status = import_and_show(file, ref); });
}
