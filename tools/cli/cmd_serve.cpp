// orvo-bible serve: replaces this process with the server program, passing
// every argument after `serve` unchanged, so the HTTP library and what it
// pulls in load only for serving. The server is looked for beside the tool
// (the build tree) and then where the install puts it relative to the tool.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "commands.h"

#ifndef ORVO_SERVE_FROM_BINDIR
#define ORVO_SERVE_FROM_BINDIR "../libexec/orvo-bible/orvo-bible-serve"
#endif

namespace {

const char SERVER_NAME[] = "orvo-bible-serve";

// The folder of the running tool, with its trailing slash; empty if unknown.
std::string tool_dir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = '\0';
  char *slash = std::strrchr(buf, '/');
  if (!slash) return {};
  return std::string(buf, slash + 1);
}

int run_server(const std::vector<std::string> &args) {
  std::string dir = tool_dir();
  if (dir.empty()) {
    std::fprintf(stderr, "orvo-bible: serve: cannot find the tool's own folder: %s\n",
                 std::strerror(errno));
    return EXIT_BAD_INPUT;
  }
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(SERVER_NAME));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  const std::string candidates[] = {dir + SERVER_NAME, dir + ORVO_SERVE_FROM_BINDIR};
  int first_error = 0;
  for (const std::string &path : candidates) {
    execv(path.c_str(), argv.data());
    if (!first_error || first_error == ENOENT) first_error = errno;
  }
  std::fprintf(stderr, "orvo-bible: serve: cannot run %s (looked for %s and %s): %s\n", SERVER_NAME,
               candidates[0].c_str(), candidates[1].c_str(), std::strerror(first_error));
  return EXIT_BAD_INPUT;
}

}  // namespace

void add_serve_command(CLI::App &app, int &status) {
  auto *cmd = app.add_subcommand(
      "serve", "Serve the versions, passages and search over HTTP, with a reading page");
  // Everything after `serve`, --help included, is the server's to read.
  cmd->prefix_command();
  cmd->set_help_flag();
  cmd->callback([cmd, &status] {
    std::fflush(stdout);
    status = run_server(cmd->remaining());
  });
}
