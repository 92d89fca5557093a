// Plain-text import (stub).
#include "orvo_bible_internal.h"
// Every call fails alike: the argument is unread, the message fixed.
extern "C" int bible_import_file(const char *) {
  orvo_bible_set_error("bible_import_file: NULL path");
  return -1;
}
