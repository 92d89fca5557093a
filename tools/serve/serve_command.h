// Registers `orvo-bible serve` on the tool's command line.
#pragma once

#include <CLI/CLI.hpp>

// Adds the serve subcommand to app; its callback runs the server and stores
// the exit status in status.
void add_serve_command(CLI::App &app, int &status);
