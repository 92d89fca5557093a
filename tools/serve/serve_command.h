// The command line of the HTTP server, which `orvo-bible serve` runs.
#pragma once

#include <CLI/CLI.hpp>

// Adds the server's options to cmd (the server program's own app, named
// "orvo-bible serve"); its callback runs the server and stores the exit
// status in status.
void add_serve_options(CLI::App &cmd, int &status);
