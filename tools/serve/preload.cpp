#include "preload.h"

#include <cstring>

#include "orvo_bible_reader.h"

std::string serve_preload(const std::vector<std::string> &ids) {
  for (const std::string &id : ids) {
    // The book list reads the corpus; a search with the server's default
    // flags builds the folded copy and the word index every later search
    // of it reads.
    const unsigned flags = ORVO_READER_CASE | ORVO_READER_MARKS | ORVO_READER_QUERY |
                           ORVO_READER_WHOLE_WORDS;
    if (orvo_reader_books(id.c_str()) != 0 ||
        orvo_reader_search("a", id.c_str(), nullptr, flags, 1) < 0) {
      // the reason without the function's name
      const char *e = orvo_reader_last_error();
      const char *colon = std::strstr(e, ": ");
      return "--preload '" + id + "': " + (colon ? colon + 2 : e);
    }
  }
  return "";
}
