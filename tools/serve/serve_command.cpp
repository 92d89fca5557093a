/*
 * Binds the command line to one ServeConfig and runs the server from the parse callback. CLI11
 * writes most values straight into the config; the memory size and the preload list arrive as text
 * and are converted in the callback, before serve_run gets the config.
 */
#include "serve_command.h"

#include <cstdio>

#include "server.h"

void add_serve_options(CLI::App &app, int &status) {
  // Static because the options keep references to these and the callback runs during app.parse,
  // after this function has returned. The caller's status must likewise outlive the parse.
  static ServeConfig cfg;
  static std::string preload;
  auto *cmd = &app;
  cmd->add_option("--bind", cfg.bind, "Address to listen on")->capture_default_str();
  cmd->add_option("--port", cfg.port, "Port to listen on (0: any free port)")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  cmd->add_option("--threads", cfg.threads, "Pool threads (default: one per core)")
      ->check(CLI::Range(1, 1024));
  cmd->add_option("--preload", preload,
                  "Versions read and folded for search at start, e.g. kjv,web");
  cmd->add_flag("--log", cfg.log, "Log one line per request on standard error");
  cmd->add_option("--max-connections", cfg.max_connections,
                  "Connections served at once; more get 503")
      ->check(CLI::Range(1, 1000000))
      ->capture_default_str();
  cmd->add_option("--timeout", cfg.timeout,
                  "Seconds before a connection that sends and reads nothing is closed")
      ->check(CLI::Range(1, 3600))
      ->capture_default_str();
  cmd->add_option(
         "--header-timeout", cfg.header_timeout,
         "Seconds the request line and headers may take to arrive, however steadily they come")
      ->check(CLI::Range(1, 3600))
      ->capture_default_str();
  cmd->add_option(
         "--min-rate", cfg.min_rate,
         "Bytes a second a request body or an answer must move once --header-timeout has passed")
      ->check(CLI::Range(1, 1000000000))
      ->capture_default_str();
  cmd->add_option("--grace", cfg.grace, "Seconds a stop waits for the requests already sent")
      ->check(CLI::Range(0, 3600))
      ->capture_default_str();
  static std::string max_memory;
  cmd->add_option(
      "--max-memory", max_memory,
      "Bytes (K, M or G after the number) of versions, search copies and answers waiting to "
      "go out, past which requests get 503 (default: half the machine's or the cgroup's memory)");
  // Parsing itself succeeds even when the size is bad, so the failure reaches main only through
  // status. An empty --max-memory leaves cfg.max_memory as it was, and "2G" becomes 2 << 30 bytes.
  cmd->callback([&status] {
    if (!max_memory.empty() && !serve_parse_bytes(max_memory, &cfg.max_memory)) {
      std::fprintf(stderr, "orvo-bible serve: --max-memory '%s' is not a size such as 512M or 2G\n",
                   max_memory.c_str());
      status = 2;
      return;
    }
    cfg.preload.clear();
    size_t pos = 0;
    // Splits at commas, trims spaces and drops empty pieces: "kjv, web," gives "kjv" and "web".
    // Repeated ids are kept.
    while (!preload.empty() && pos <= preload.size()) {
      size_t comma = preload.find(',', pos);
      if (comma == std::string::npos) comma = preload.size();
      std::string id = preload.substr(pos, comma - pos);
      pos = comma + 1;
      size_t a = id.find_first_not_of(' '), b = id.find_last_not_of(' ');
      if (a != std::string::npos) cfg.preload.push_back(id.substr(a, b - a + 1));
    }
    // Blocks until the server has stopped, so app.parse does not return before then. The result is
    // 0 after a signal and 2 when start-up fails.
    status = serve_run(cfg);
  });
}
