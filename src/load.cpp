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

  // The thread's first load or import makes its state.
  ThreadState *st = orvo_state_get();
  if (!st) {
    orvo_set_error(ORVO_MSG_LOAD_OOM);
    return -1;
  }

  // Loaded before: make it current again, decode nothing. This comes before
  // the full-table test so a full table can still switch between versions.
  for (int i = 0; i < st->loaded_count; i++) {
    if (st->loaded[i].info == row) {
      st->last_version = i;
      return 0;
    }
  }
  // A full table is refused before any decoding.
  if (orvo_records_full(st)) {
    orvo_set_error(ORVO_MSG_LOAD_FULL);
    return -1;
  }

  LoadedVersion v;
  memset(&v, 0, sizeof v);
  if (orvo_load_container(row, &v) != 0) return -1;
  v.info = row;
  return orvo_record_append(st, &v, ORVO_MSG_LOAD_FULL);
}
