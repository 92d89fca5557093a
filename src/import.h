/* Plain-text import of a user version. */
#ifndef ORVO_IMPORT_H
#define ORVO_IMPORT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Releases the thread's import scratch (file text and line table). */
void orvo_release_import(void);

#ifdef __cplusplus
}
#endif

#endif /* ORVO_IMPORT_H */
