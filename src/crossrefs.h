/* The built-in cross-reference table. */
#ifndef ORVO_CROSSREFS_H
#define ORVO_CROSSREFS_H

#ifdef __cplusplus
extern "C" {
#endif

/* A canonical reference ("%s %d:%d" with the catalogue's book name) and
 * the text of its JSON array of related references. */
typedef struct CrossRefEntry {
  const char *key;
  const char *list;
} CrossRefEntry;

extern const CrossRefEntry ORVO_BIBLE_XREFS[];
extern const int ORVO_BIBLE_XREF_COUNT;

#ifdef __cplusplus
}
#endif

#endif /* ORVO_CROSSREFS_H */
