/*
 * orvo_bible.h - embedded scripture text library, C interface.
 *
 * liborvo_bible carries 39 Bible versions compiled into the shared object and
 * needs no data files, no initialisation and no shutdown. Fourteen functions
 * make up the whole interface.
 *
 * Threads. Every piece of mutable state is private to the calling thread: its
 * loaded versions, its current version, its result buffers, its search hits
 * and its error text. A version loaded on one thread is not loaded on
 * another; each thread loads what it reads. Any number of threads may call
 * any function at the same time; the library takes no locks.
 *
 * Memory. A thread's buffers, hit table and versions are allocated on the
 * thread's first call that needs them and released when the thread ends;
 * a thread that never calls the library costs it a few hundred bytes of
 * thread-local storage. When that first allocation fails, nothing is kept:
 * bible_load and bible_import_file fail with their "out of memory" message,
 * bible_crossrefs with "bible_crossrefs: out of memory", bible_versions_json
 * and the buffer functions (orvo_text_last, bible_chapter_text,
 * orvo_crossrefs_json) return a constant "", and a later call tries again.
 *
 * Results. An int status is 0 for success and -1 for failure;
 * bible_lookup(), bible_search() and bible_crossrefs() also return 1 for a
 * request that is understood but finds nothing. A string result is never
 * NULL: it is one of the calling thread's fixed buffers or a constant empty
 * string owned by the library. The caller never writes or frees a result.
 * A buffer keeps its address for the life of its thread and its contents
 * until that thread's next call that writes the same buffer; a pointer is no
 * longer valid once its thread has ended.
 *
 * Errors. A failure stores one line of English in the thread's 512-byte
 * error buffer, of the form "function_name: reason". No call clears it, so
 * bible_last_error() is meaningful right after a reported failure only.
 *
 * Buffers of each thread:
 *   text buffer     65,536 bytes   bible_lookup, bible_text    -> orvo_text_last
 *   chapter buffer 262,144 bytes   bible_chapter, bible_lookup -> bible_chapter_text
 *   JSON buffer     16,384 bytes   bible_versions_json, bible_crossrefs
 *                                                              -> orvo_crossrefs_json
 *   error buffer       512 bytes   every failing call          -> bible_last_error
 *   hit table        4,096 hits    bible_search -> bible_search_count, bible_search_field
 */
#ifndef ORVO_BIBLE_H
#define ORVO_BIBLE_H

/* The library's version: the build's project version, and the major number
 * is the shared object's SONAME (liborvo_bible.so.1). */
#define ORVO_BIBLE_VERSION_MAJOR 1
#define ORVO_BIBLE_VERSION_MINOR 0
#define ORVO_BIBLE_VERSION_PATCH 0
#define ORVO_BIBLE_VERSION_STRING "1.0.0"

/* The most hits one search keeps (see bible_search). */
#define ORVO_BIBLE_MAX_HITS 4096

/* Limits a caller can meet, each defined once here. */
#define ORVO_BIBLE_MAX_LOADED 64           /* versions one thread holds, loads and imports */
#define ORVO_BIBLE_TEXT_BUF_SIZE 65536     /* the text buffer; a verse is cut to one less */
#define ORVO_BIBLE_CHAPTER_BUF_SIZE 262144 /* the chapter buffer */
#define ORVO_BIBLE_TEXT_CUT (ORVO_BIBLE_TEXT_BUF_SIZE - 1)       /* 65,535 bytes */
#define ORVO_BIBLE_CHAPTER_CUT (ORVO_BIBLE_CHAPTER_BUF_SIZE - 1) /* 262,143 bytes */
#define ORVO_BIBLE_QUERY_MAX 255 /* bytes of a reference or a search query read */

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ORVO_BIBLE_API __attribute__((visibility("default")))
#else
#define ORVO_BIBLE_API
#endif

/*
 * Loads the built-in version with this id (compared without regard to ASCII
 * case, e.g. "kjv", "LSG") into the calling thread and makes it current. A
 * version the thread loaded before is only made current again, not decoded.
 *
 * Returns 0 when the version is current afterwards, -1 on failure:
 *   "bible_load: NULL/empty version"            id is NULL or ""
 *   "bible_load: unknown version"               no built-in version has this id
 *   "bible_load: max loaded versions reached"   the thread holds 64 versions
 *                                               (loads and imports together)
 *   "bible_load: out of memory"
 *   "bible_load: blob too small", "bible_load: decompress failed (corrupt blob)",
 *   "bible_load: bad magic", "bible_load: implausible counts",
 *   "bible_load: truncated blob", "bible_load: truncated data",
 *   "bible_load: inconsistent tables"          the built-in container is damaged
 * After a failure the thread's versions and its current version are unchanged.
 */
ORVO_BIBLE_API int bible_load(const char *id);

/*
 * Returns the catalogue of the 39 built-in versions as one minified JSON
 * array of objects {"id","name","lang","verses","books"}, in the thread's
 * JSON buffer. Needs no loaded version and never sets the error text. Returns
 * a constant "" if no JSON document can be created; the buffer holds "" if the
 * text cannot be written. Valid until the thread's next bible_versions_json()
 * or successful bible_crossrefs(), which share the buffer.
 */
ORVO_BIBLE_API const char *bible_versions_json(void);

/*
 * Resolves a reference "Book ch[:v]" in the current version: "John 3:16",
 * "1 Jn 1:9", "Ps 23", "Song of Solomon 2". With a verse, the verse text goes
 * to the text buffer; without one, the whole numbered chapter goes to the
 * chapter buffer and to the text buffer (cut to 65,535 bytes there).
 * Read the result with orvo_text_last().
 *
 * Returns 0 found; 1 understood but absent from the current version; -1 failure:
 *   -1 "bible_lookup: NULL"
 *   -1 "bible_lookup: no version loaded \u2014 call bible_load first"
 *   -1 "bible_lookup: expected 'Book ch[:v]'"
 *   -1 "bible_lookup: unknown book"
 *    1 "bible_lookup: book not in this version"
 *    1 "bible_lookup: chapter out of range"
 *    1 "bible_lookup: verse out of range"
 *    1 "bible_lookup: no text"
 * A call that does not return 0 leaves both buffers as they were.
 */
ORVO_BIBLE_API int bible_lookup(const char *ref);

/*
 * Returns the text of one verse of the current version, in the thread's text
 * buffer (cut to 65,535 bytes). The book name resolves as in bible_lookup.
 * On failure returns a constant "" and leaves the text buffer unchanged:
 *   "bible_text: no version loaded", "bible_text: unknown book",
 *   "bible_text: book not in this version", "bible_text: verse not found"
 */
ORVO_BIBLE_API const char *bible_text(const char *book, int chapter, int verse);

/*
 * Formats one chapter of the current version into the chapter buffer: for
 * each verse its number, a line feed and its text ("1\nText2\nText..."), cut
 * to 262,143 bytes. Read it with bible_chapter_text().
 * Returns 0 done (a chapter without verses gives ""), -1 failure:
 *   "bible_chapter: no version loaded", "bible_chapter: unknown book",
 *   "bible_chapter: book not in this version", "bible_chapter: chapter out of range"
 */
ORVO_BIBLE_API int bible_chapter(const char *book, int chapter);

/* Returns the thread's chapter buffer: the last chapter formatted, or "". */
ORVO_BIBLE_API const char *bible_chapter_text(void);

/*
 * Searches every version loaded on the thread for the query, ASCII letters
 * compared without regard to case (other bytes exactly); the first 255 bytes
 * of the query count. Each verse gives at most one hit; at most 4,096 hits
 * are kept, in version-table order. Discards the previous hits unless the
 * query is NULL or "".
 * Returns 0 at least one hit, 1 none (also with nothing loaded), -1 refused:
 *   -1 "bible_search: NULL/empty query"   (previous hits stay)
 *   -1 "bible_search: query too short"    (under 2 bytes; no hits)
 *    0 "bible_search: hit limit reached"  (a 4,097th match was found)
 */
ORVO_BIBLE_API int bible_search(const char *query);

/* Returns the number of hits of the thread's last search, 0 to 4,096. */
ORVO_BIBLE_API int bible_search_count(void);

/*
 * Returns one field of hit `index` (from 0) of the last search: "ref"
 * ("John 3:16"), "version" (the id, or "user" for an imported version),
 * "text" (the whole verse) or "snippet" (an excerpt around the match, with a
 * leading/trailing "." where cut). Field names are case-sensitive. Never
 * NULL; "" on failure:
 *   "bible_search_field: index out of range"
 *   "bible_search_field: unknown field (want ref|version|text|snippet)"
 * A NULL field name gives "" with no message. Valid until the thread's next
 * bible_search().
 */
ORVO_BIBLE_API const char *bible_search_field(int index, const char *field);

/*
 * Looks up the built-in cross-references of a verse ("John 3:16", "jn 3:16",
 * "Ps 23:1"). Needs no loaded version.
 * Returns 0 found (a JSON array of reference strings is in the JSON buffer,
 * read it with orvo_crossrefs_json()); 1 no list for that verse (no message);
 * -1 failure: "bible_crossrefs: NULL", "bible_crossrefs: unknown book",
 * "bible_crossrefs: expected 'Book ch:v'", "bible_crossrefs: out of memory"
 * (the thread's first use of its buffers could not get them). Only a 0
 * writes the JSON buffer.
 */
ORVO_BIBLE_API int bible_crossrefs(const char *ref);

/* Returns the thread's JSON buffer: the last cross-reference list or versions
 * listing written on this thread, or "". */
ORVO_BIBLE_API const char *orvo_crossrefs_json(void);

/*
 * Imports a plain-text file (1 byte to 64 MiB, one verse a line, optionally
 * "Book ch v<TAB>text") as a "user" version of the calling thread and makes
 * it current. It reads as one book, Genesis, of one chapter: "Genesis 1:3" is
 * the third stored line.
 * Returns 0 on success, -1 on failure:
 *   "bible_import_file: NULL path", "bible_import_file: cannot open file",
 *   "bible_import_file: bad size", "bible_import_file: out of memory",
 *   "bible_import_file: no verses found",
 *   "bible_import_file: max loaded versions reached"
 * After a failure the thread's versions and current version are unchanged.
 * Memory: the version keeps its text and four bytes per stored line (about
 * the file's size; at most 3 x for one-letter lines); the call needs no
 * more than that and keeps nothing else, also when it fails.
 */
ORVO_BIBLE_API int bible_import_file(const char *path);

/* Returns the thread's error buffer: the message of the last failure, or "". */
ORVO_BIBLE_API const char *bible_last_error(void);

/* Returns the thread's text buffer: the last verse or chapter looked up, or "". */
ORVO_BIBLE_API const char *orvo_text_last(void);

#ifdef __cplusplus
}
#endif

#endif /* ORVO_BIBLE_H */
