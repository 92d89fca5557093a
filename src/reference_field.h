/*
 * The reference field of an import line ("gen 3 16", "Genesis 1 1"): a book
 * name of the bytes before the first digit, a chapter and a verse number.
 */
#ifndef ORVO_REFERENCE_FIELD_H
#define ORVO_REFERENCE_FIELD_H

#ifdef __cplusplus
extern "C" {
#endif

enum { ORVO_FIELD_NAME_BYTES = 63 };

/* Reads field (NUL-terminated) exactly as sscanf(field, "%63[^0-9]%d %d",
 * name, chapter, verse) does in the C locale, and returns what it would:
 * the number of items read (0 to 3), or -1 for an empty field. The name is
 * 1 to 63 bytes that are no digit; each number skips white space, takes an
 * optional sign and at least one digit, and is the value strtol gives
 * (held to the range of a long) cut to an int. */
int orvo_read_reference_field(const char *field, char name[ORVO_FIELD_NAME_BYTES + 1], int *chapter,
                              int *verse);

#ifdef __cplusplus
}
#endif

#endif /* ORVO_REFERENCE_FIELD_H */
