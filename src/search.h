/* Full-text search over the thread's loaded versions and its hit table. */
#ifndef ORVO_SEARCH_H
#define ORVO_SEARCH_H

#ifdef __cplusplus
extern "C" {
#endif

/* Releases the thread's search hits and sets the count to 0. */
void orvo_release_hits(void);

#ifdef __cplusplus
}
#endif

#endif /* ORVO_SEARCH_H */
