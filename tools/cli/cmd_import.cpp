// orvo-bible import FILE [REF].
#include "commands.h"

void add_import_command(CLI::App &, int &) {}
