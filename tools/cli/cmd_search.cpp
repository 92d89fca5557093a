// orvo-bible search QUERY [VERSION...].
#include "commands.h"

void add_search_command(CLI::App &, int &) {}
