// Versions read before the server answers. The reader keeps one corpus of
// each built-in version per process, shared by every pool thread, so the
// preload list is read once, on the main thread, at start-up.
#pragma once

#include <string>
#include <vector>

// Reads the corpus of each id and folds it for the default search. Returns
// "" when all were read, otherwise the first failure.
std::string serve_preload(const std::vector<std::string> &ids);
