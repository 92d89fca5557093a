// orvo-bible: read, search and cross-reference the built-in Bible versions.
#include <cstdio>

#include "commands.h"
#include "orvo_bible.h"
#include "serve_command.h"

void print_library_error() { std::fprintf(stderr, "orvo-bible: %s\n", bible_last_error()); }

int status_of(int library_result) {
  if (library_result == 0) return EXIT_FOUND;
  print_library_error();
  return library_result > 0 ? EXIT_NOT_FOUND : EXIT_BAD_INPUT;
}

int main(int argc, char **argv) {
  CLI::App app{"orvo-bible: read, search and cross-reference the built-in Bible versions"};
  app.require_subcommand(1);
  int status = EXIT_FOUND;
  add_versions_command(app, status);
  add_show_command(app, status);
  add_books_command(app, status);
  add_xref_command(app, status);
  add_search_command(app, status);
  add_import_command(app, status);
  add_serve_command(app, status);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    int rc = app.exit(e);
    return rc == 0 ? 0 : EXIT_BAD_INPUT;
  }
  return status;
}
