/*
 * orvo_bible_reader.h - passages, book lists and more over liborvo_bible.
 *
 * liborvo_bible_reader is a client of liborvo_bible: everything it reads
 * comes through the fourteen functions of orvo_bible.h. It understands what
 * readers type ("John 3:16-18; Rom 5:8", "Gen 1:1,3", "Jude 5"), reads
 * several versions side by side and answers in JSON.
 *
 * Threads. As in the core, all state is private to the calling thread: the
 * versions it loads, its result buffer and its error text. Any number of
 * threads may call at once; no locks are taken. A thread's memory is released
 * when the thread ends.
 *
 * Results. A call returns 0 when something was found, 1 when the request is
 * understood but nothing was found (the error text says which part), -1 on
 * failure. The JSON result of the thread's last successful call is read with
 * orvo_reader_json(); it is UTF-8, always valid JSON (a text byte that is not
 * valid UTF-8, possible in an imported version, is written as U+FFFD), and
 * stays valid until the thread's next reader call.
 *
 * Errors. A failure (and a 1) stores one line "function: reason" in the
 * thread's reader error buffer; the reason may quote the offending part of the
 * input, in double quotes, cut to 40 bytes, control bytes and bytes that are
 * not UTF-8 escaped as \xNN, e.g.
 *     orvo_reader_passage: unknown book at position 1: "Jhx 3:16"
 *
 * Versions. Where a call takes `versions`, it is a list of version ids
 * separated by commas ("kjv", "kjv, LSG,luther"), compared without regard to
 * ASCII case, blanks allowed around the commas. Each is loaded on the calling
 * thread (bible_load) when it is not loaded yet. NULL or "" means the
 * thread's current version, whatever it is (an imported version is read this
 * way and is named "user"; another current version is named "current").
 * Afterwards the first named version is the thread's current version: the
 * core has no call to learn which version was current before, so the reader
 * cannot restore it.
 */
#ifndef ORVO_BIBLE_READER_H
#define ORVO_BIBLE_READER_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ORVO_READER_API __attribute__((visibility("default")))
#else
#define ORVO_READER_API
#endif

#define ORVO_READER_VERSION_MAJOR 1
#define ORVO_READER_VERSION_MINOR 0
#define ORVO_READER_VERSION_PATCH 0
#define ORVO_READER_VERSION_STRING "1.0.0"

/*
 * Lists the books a version really holds, in its order, with the number of
 * verse positions of every chapter (0 for a chapter without verses):
 *
 *   {"version":"kjv","books":[{"book":"Genesis","book_number":1,
 *                              "chapters":[31,25,24,...]}, ...]}
 *
 * `version` is one id, or NULL/"" for the current version ("user" for an
 * imported one). Returns 0, or -1:
 *   "orvo_reader_books: unknown version \"xyz\""
 *   "orvo_reader_books: no version loaded"      (NULL with nothing current)
 *   "orvo_reader_books: out of memory"
 */
ORVO_READER_API int orvo_reader_books(const char *version);

/* The JSON result of the thread's last successful reader call, or "". The
 * pointer is valid until the thread's next reader call. */
ORVO_READER_API const char *orvo_reader_json(void);

/* The thread's reader error text: the message of the last call that did not
 * return 0, or "". */
ORVO_READER_API const char *orvo_reader_last_error(void);

#ifdef __cplusplus
}
#endif

#endif /* ORVO_BIBLE_READER_H */
