// Field terms of the search language: "name:value" terms that match a verse
// by data beside its text rather than by the text itself ("strongs:G25",
// "lemma:ἀγαπάω", "morph:V-AAI"). The query parser asks which names exist;
// the evaluator asks for the verses where a term holds in one version.
#ifndef ORVO_READER_FIELD_TERMS_H
#define ORVO_READER_FIELD_TERMS_H

#include <stddef.h>
#include <stdint.h>

#include "door.h"
#include "u32list.h"

// 1 when name[0 .. n) names a field term the reader knows, else 0.
int reader_field_known(const char *name, size_t n);

// The verse ordinals of v's corpus (ReaderShape::starts numbering), in
// ascending order and each once, where the term name:value holds; appended
// to out. v is a built-in version's corpus; for a version without one (the
// current version) nothing is appended. Returns 0, or -1 with "fn: reason"
// (a value the field cannot take: BAD_ARGUMENT; out of memory: NO_MEMORY).
int reader_field_verses(const char *fn, const char *name, size_t name_len, const char *value,
                        size_t value_len, const ReaderShape *v, U32List *out);

#endif
