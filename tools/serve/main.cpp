// orvo-bible-serve: the HTTP server that `orvo-bible serve` runs with its own
// arguments. It is a program of its own so that the tool's other commands do
// not load the HTTP library and what it pulls in.
#include "serve_command.h"

int main(int argc, char **argv) {
  CLI::App app{"Serve the versions, passages and search over HTTP, with a reading page",
               "orvo-bible serve"};
  int status = 0;
  add_serve_options(app, status);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    int rc = app.exit(e);
    return rc == 0 ? 0 : 2;
  }
  return status;
}
