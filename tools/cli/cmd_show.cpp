// orvo-bible show VERSION REF, orvo-bible xref REF.
#include "commands.h"

void add_show_commands(CLI::App &, int &) {}
