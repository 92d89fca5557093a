/*
 * Edit distance, for every layer that suggests the nearest of some names
 * (the tool's commands, the reader's book names): the number of insertions,
 * deletions and substitutions, each 1, that turn one string of units (code
 * points, or bytes) into the other.
 */
#ifndef ORVO_EDIT_DISTANCE_H
#define ORVO_EDIT_DISTANCE_H

#include <stddef.h>
#include <stdint.h>

enum { ORVO_EDIT_DISTANCE_MAX_UNITS = 128 };

/* The edit distance of a[0..an) and b[0..bn), each cut to its first
 * ORVO_EDIT_DISTANCE_MAX_UNITS units; once it must exceed limit, limit + 1. */
static inline size_t orvo_edit_distance(const uint32_t *a, size_t an, const uint32_t *b, size_t bn,
                                        size_t limit) {
  size_t row[ORVO_EDIT_DISTANCE_MAX_UNITS + 1];
  if (an > ORVO_EDIT_DISTANCE_MAX_UNITS) an = ORVO_EDIT_DISTANCE_MAX_UNITS;
  if (bn > ORVO_EDIT_DISTANCE_MAX_UNITS) bn = ORVO_EDIT_DISTANCE_MAX_UNITS;
  if ((an > bn ? an - bn : bn - an) > limit) return limit + 1;
  for (size_t j = 0; j <= bn; j++) row[j] = j;
  for (size_t i = 1; i <= an; i++) {
    size_t diag = row[0], least = i;
    row[0] = i;
    for (size_t j = 1; j <= bn; j++) {
      size_t up = row[j];
      size_t best = diag + (a[i - 1] == b[j - 1] ? 0 : 1);
      if (row[j] + 1 < best) best = row[j] + 1;
      if (row[j - 1] + 1 < best) best = row[j - 1] + 1;
      row[j] = best;
      if (best < least) least = best;
      diag = up;
    }
    if (least > limit) return limit + 1;
  }
  return row[bn] > limit ? limit + 1 : row[bn];
}

#endif /* ORVO_EDIT_DISTANCE_H */
