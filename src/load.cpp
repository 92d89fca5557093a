// Loading built-in versions into the thread's table of records.
#include <string.h>

#include "catalogue.h"
#include "context.h"
#include "decode.h"
#include "messages.h"
#include "record.h"

extern "C" int bible_load(const char *id) {
  if (!id || id[0] == '\0') {
    orvo_set_error(ORVO_MSG_LOAD_NULL);
    return -1;
  }
  const VersionInfo *row = orvo_catalogue_find(id);
  if (!row) {
    orvo_set_error(ORVO_MSG_LOAD_UNKNOWN);
    return -1;
  }

  // Loaded before: make it current again, decode nothing. This comes before
  // the full-table test so a full table can still switch between versions.
  for (int i = 0; i < ORVO_LOADED_COUNT; i++) {
    if (ORVO_LOADED[i].info == row) {
      ORVO_LAST_VERSION = i;
      return 0;
    }
  }
  // A full table is refused before any decoding.
  if (orvo_records_full()) {
    orvo_set_error(ORVO_MSG_LOAD_FULL);
    return -1;
  }

  LoadedVersion v;
  memset(&v, 0, sizeof v);
  if (orvo_load_container(row, &v) != 0) return -1;
  v.info = row;
  return orvo_record_append(&v, ORVO_MSG_LOAD_FULL);
}
