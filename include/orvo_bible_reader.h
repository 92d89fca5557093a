/*
 * orvo_bible_reader.h - passages, book lists and more over liborvo_bible.
 *
 * liborvo_bible_reader reads through liborvo_bible: one module of it calls
 * the core's functions, and everything else of the reader asks that module.
 * It understands what readers type ("John 3:16-18; Rom 5:8", "Gen 1:1,3",
 * "Jude 5"), reads several versions side by side and answers in JSON.
 *
 * Threads and memory. A built-in version is read once per process, on its
 * first use by any thread, into an immutable corpus (its books, chapters,
 * verse positions and texts) that every thread then reads without a lock;
 * a thread that asks for a version another thread is reading in waits for
 * it. Data derived from it (the folded copies of search) is likewise built
 * once per process. A corpus costs about its text (kjv: 4.3 MB; all 39
 * versions: about 190 MB), a folded copy about as much again per flag set;
 * it is released when the process exits, so no thread may call the reader
 * then. Everything else (the result buffer, the error text, what is read of
 * the current version) is private to the calling thread and released when
 * the thread ends. Any number of threads may call at once.
 *
 * The core's state. Reading a built-in version leaves the calling thread's
 * core state as it was: nothing is loaded on it, its current version stays
 * current, and its buffers and search hits are untouched. Only the current
 * version read without a name (see Versions) is read through the calling
 * thread's core calls, so after such a call the thread's core text and
 * chapter buffers (orvo_text_last, bible_chapter_text) and its core error
 * text may hold something else.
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
 * Versions. Where a call takes `versions`, it is a list of built-in version
 * ids separated by commas ("kjv", "kjv, LSG,luther"), compared without
 * regard to ASCII case, blanks allowed around the commas, at most
 * ORVO_READER_MAX_VERSIONS of them. NULL, "" or only blanks means the
 * thread's current version, whatever it is (an imported version is read
 * this way and is named "user"; another current version is named
 * "current").
 *
 * Error kinds. orvo_reader_last_error_code() tells what a call met, as a
 * value of orvo_reader_error_code; decide on it, not on the message text.
 * Each function below lists its messages with their kinds.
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

/* Limits a caller can meet, each defined once here. */
#define ORVO_READER_MAX_VERSIONS 64         /* versions in one list */
#define ORVO_READER_PASSAGE_MAX 65536       /* bytes of a passage */
#define ORVO_READER_ROWS_MAX 100000         /* verse rows of one passage */
#define ORVO_READER_MAX_WORDS 32            /* words of a search query */
#define ORVO_READER_SEARCH_LIMIT 1000       /* hits returned when limit <= 0 */
#define ORVO_READER_SEARCH_LIMIT_MAX 100000 /* the most hits one search returns */

/*
 * What the last reader call of the thread met, for a caller to decide on:
 * orvo_reader_last_error_code() returns one of these (the message of
 * orvo_reader_last_error() is for people, and its wording may change).
 * The values are stable.
 */
typedef enum orvo_reader_error_code {
  ORVO_READER_OK = 0,              /* the call returned 0 */
  ORVO_READER_E_NOT_FOUND = 1,     /* a 1: the search found nothing */
  ORVO_READER_E_NOT_IN_VERSION = 2,/* a 1: no version named holds the passage */
  ORVO_READER_E_BAD_ARGUMENT = 3,  /* NULL or empty argument, bad flags, empty version id */
  ORVO_READER_E_MALFORMED = 4,     /* a passage or book list that does not parse */
  ORVO_READER_E_UNKNOWN_VERSION = 5,
  ORVO_READER_E_UNKNOWN_BOOK = 6,
  ORVO_READER_E_AMBIGUOUS_BOOK = 7,
  ORVO_READER_E_LIMIT = 8,         /* over a limit: passage too long, too many versions or words */
  ORVO_READER_E_NO_VERSION = 9,    /* NULL or "" versions with no version current */
  ORVO_READER_E_NO_MEMORY = 10,
  ORVO_READER_E_IO = 11            /* a version's data could not be read */
} orvo_reader_error_code;

/*
 * Reads a passage in one or more versions:
 *
 *   {"passage":"John 3:16\u201318; Romans 5:8","versions":["kjv"],
 *    "verses":[{"ref":"John 3:16","book":"John","book_number":43,"chapter":3,
 *               "verse":16,"texts":["For God so loved the world, ..."]}, ...]}
 *
 * "passage" is the canonical form of what was asked; "texts" holds one entry
 * per version, in the order of `versions`: the text, "" for a verse position
 * the version leaves empty, null where the version does not have the verse.
 * Rows come in passage order; with several versions a row appears when any
 * of them has the verse (each version keeps its own numbering: Psalm 23 of
 * one version stands beside Psalm 23 of the other).
 *
 * Grammar (ASCII case ignored, blanks free around every separator):
 *   - items separated by ";", each a book and one or more spans separated
 *     by ","; the book may be left out after ";" or "," and carries over;
 *   - a span is C, C:V, C-C, C:V-V, C:V-C:V (or C-C:V, from verse 1); the
 *     dash is "-", U+2013 or U+2014; a chapter alone is the whole chapter, a
 *     book alone the whole book;
 *   - after ",", a bare number continues the verses of the chapter before if
 *     that span named verses; after ";" it is a chapter;
 *   - in a book that every version holding it holds as one chapter (Obadiah,
 *     Philemon, 2 and 3 John, Jude, or any other), a bare number N is verse
 *     N, except 1, which stays the whole chapter;
 *   - book names: the full English names, every short form of the core, SBL
 *     and OSIS abbreviations and common forms; numbered books take "1", "I",
 *     "First" or "1st" (to 4), with or without a blank after a digit; a full
 *     stop may follow an abbreviation; the longest name that fits wins.
 *
 *   typed                       read as
 *   "John 3:16"                 John 3:16
 *   "jn 3:16-18"                John 3:16-18
 *   "John 3:16\u201318"         John 3:16-18 (en dash; an em dash works too)
 *   "Gen 1:1,3"                 Genesis 1:1 and 1:3
 *   "Gen 1:1, 2:3"              Genesis 1:1 and 2:3
 *   "Gen 1:1-2:3"               Genesis 1:1 to 2:3, across the chapter
 *   "Gen 1-3"                   Genesis 1, 2 and 3, whole
 *   "John 3:16; 4:2"            John 3:16 and John 4:2
 *   "John 3; 5"                 John 3 and John 5, whole
 *   "John 3:16; Rom 5:8"        two books
 *   "Ps 23"                     Psalms 23, whole
 *   "Psalm 19:1"                Psalms 19:1
 *   "Psalm 151:1"               Psalms 151:1 (a chapter of Psalms)
 *   "Psalm 151 1:1"             Psalm 151 1:1 (the book Psalm 151)
 *   "Jude 5"                    Jude 1:5 (a book of one chapter)
 *   "Jude 1"                    all of Jude
 *   "Jude"                      all of Jude (a book alone)
 *   "Mt 5:3-12", "Mk 1", "Lk 2", "Jn 1:1", "Ro 8:28"   Matthew, Mark, Luke, John, Romans
 *   "1 Cor 13", "1Co 13", "I Cor 13", "First Corinthians 13"   1 Corinthians 13
 *   "Phil 4:13", "Phlm 1:6", "Deut 6:4", "Song 2:1", "Qoh 1:2"
 *   "Gen. 1:1"                  Genesis 1:1 (full stop after the abbreviation)
 *   "jud 5"                     Jude 1:5 ("jud" is the core's Jude, not Judges)
 *   "jon 1"                     Jonah 1 ("jon" is the core's Jonah, not John)
 *   "Ju 1", "Ph 1", "Jo 1"      refused: ambiguous book "Ju" at position 1: Jude or Judges
 *   "Ps 119:175-"               refused: open range
 *   "John 3:18-16", "Gen 3-1"   refused: reversed range
 *   "Jhx 3:16"                  refused: unknown book "Jhx" at position 1
 *   "John 3:16 and 17"          refused: unexpected text at position 11
 *
 * Returns 0 when any row was found, 1 when the passage is well formed but no
 * version holds any of it (ORVO_READER_E_NOT_IN_VERSION; the error text names
 * the first part with nothing: "orvo_reader_passage: \"John 30\" is not in
 * kjv"; the JSON result then has no rows), -1 on failure, with its kind:
 *   BAD_ARGUMENT     "orvo_reader_passage: NULL passage" / "empty passage",
 *                    "... empty version id at position P of \"...\""
 *   UNKNOWN_BOOK     "orvo_reader_passage: unknown book \"Jhx\" at position 1"
 *   AMBIGUOUS_BOOK   "orvo_reader_passage: ambiguous book \"Ju\" at position 1: Jude or Judges"
 *   MALFORMED        "orvo_reader_passage: expected a chapter number at position P: \"...\""
 *                    "... expected a verse number at position P: \"...\""
 *                    "... open range \"119:175-\" at position 4: give its last verse"
 *                    "... reversed range \"3:18-16\" at position 6"
 *                    "... no chapter 0 at position P: ..." (and "no verse 0")
 *                    "... number too large at position P: ..."
 *                    "... unexpected text at position P: \"...\""
 *                    "... nothing after \";\" at position P: ..."
 *   LIMIT            "orvo_reader_passage: passage too long (over 100,000 verses)"
 *                    (and over 65,536 bytes), "... too many versions"
 *   UNKNOWN_VERSION  "orvo_reader_passage: unknown version \"xyz\""
 *   IO               "orvo_reader_passage: cannot load \"xyz\": ..."
 *   NO_VERSION       "orvo_reader_passage: no version loaded"
 *   NO_MEMORY        "orvo_reader_passage: out of memory"
 * (each kind ORVO_READER_E_ followed by the name). Positions count bytes
 * from 1.
 */
ORVO_READER_API int orvo_reader_passage(const char *versions, const char *passage);

/*
 * Reads a passage side by side by meaning: the passage is read in the
 * English (King James) numbering, and each version shows the verse or
 * verses that say what each English verse says, in its own numbering.
 *
 *   orvo_reader_aligned("kjv,synodal", "Ps 23:1")
 *   {"passage":"Psalms 23:1","versions":["kjv","synodal"],
 *    "verses":[{"ref":"Psalms 23:1","book":"Psalms","book_number":19,
 *               "chapter":23,"verse":1,
 *               "texts":["The LORD is my shepherd; I shall not want.",
 *                        "Господь - Пастырь мой; я ни в чем не буду нуждаться:"],
 *               "refs":["Psalms 23:1","Psalms 22:1"]}]}
 *
 * Per row, "ref" and the numbers are English; per version, in the order of
 * `versions`, "texts" holds the text (several verses joined by a blank, ""
 * for a verse position the version leaves empty) or null, and "refs" the
 * version's own reference: a string, an array of strings where the version
 * splits the English verse into several (Hebrew Ps 51:1-2 are the title of
 * English Ps 51), or null where it has none. A verse that holds several
 * English verses appears under each of them (Greek Acts 19:40 under English
 * 19:40 and 19:41). A psalm title is a row of its own with "verse": 0
 * ("ref" "Psalms 3:0") before verse 1, present when some version numbers it
 * and the passage takes the whole chapter. A verse with no English
 * counterpart (synodal Joshua 24:34-36) is shown with the verse before it. Books the English numbering takes from elsewhere
 * are read where the English has them: "Psalm 151" (the book) shows
 * synodal's Psalms 151, "Bel and the Dragon" the Vulgate's Daniel 13:65-14.
 *
 * Each built-in version has its own numbering: the Hebrew one for wlc, bhs
 * and schlachter, the Russian Synodal one for synodal, the Vulgate's for
 * vulgate, a numbering of its own for martin, the English one for the others
 * (with the Greek breaks of Acts 19, 2 Corinthians 13, 3 John or
 * Revelation 12 in the few that have them). An imported version is read in
 * English numbering.
 *
 * Grammar, versions, results and errors as for orvo_reader_passage, with
 * "orvo_reader_aligned" in the messages.
 */
ORVO_READER_API int orvo_reader_aligned(const char *versions, const char *passage);

/*
 * Lists the books a version really holds, in its order, with the number of
 * verse positions of every chapter (0 for a chapter without verses):
 *
 *   {"version":"kjv","books":[{"book":"Genesis","book_number":1,
 *                              "chapters":[31,25,24,...]}, ...]}
 *
 * `version` is one id, or NULL/"" for the current version ("user" for an
 * imported one). Returns 0, or -1 with its kind:
 *   UNKNOWN_VERSION  "orvo_reader_books: unknown version \"xyz\""
 *   BAD_ARGUMENT     "orvo_reader_books: one version id expected, not \"kjv,lsg\""
 *   NO_VERSION       "orvo_reader_books: no version loaded" (NULL with nothing current)
 *   NO_MEMORY        "orvo_reader_books: out of memory"
 */
ORVO_READER_API int orvo_reader_books(const char *version);

/* Flags of orvo_reader_search. */
#define ORVO_READER_CASE 0x1u        /* Unicode full case folding */
#define ORVO_READER_MARKS 0x2u       /* combining marks removed after decomposition */
#define ORVO_READER_ALL_WORDS 0x4u   /* every word of the query, in any order */
#define ORVO_READER_WHOLE_WORDS 0x8u /* no letter, digit or mark right beside a match */

/*
 * Searches verse texts in any script:
 *
 *   {"query":"λογος","versions":["byz"],"books":null,"flags":["case","marks"],
 *    "total":330,"hits":[{"version":"byz","ref":"John 1:1","kjv_ref":"John 1:1",
 *    "local_ref":"Ιωάννης 1:1","book":"John","book_number":43,"chapter":1,"verse":1,
 *    "text":"Ἐν ἀρχῇ ἦν ὁ λόγος, ...","match":[28,38]}, ...]}
 *
 * Query and texts are compared in NFC after folding: with ORVO_READER_CASE,
 * Unicode full case folding ("ΛΟΓΟΣ" meets "λόγος", "STRASSE" meets
 * "Straße"); with ORVO_READER_MARKS, every combining mark is removed after
 * canonical decomposition (accents, Hebrew points and cantillation, Greek
 * breathings, Arabic harakat: "Dieu a tant aime" meets "Dieu a tant aimé",
 * "בראשית" meets "בְּרֵאשִׁ֖ית"). Without ORVO_READER_ALL_WORDS the query is
 * one phrase (blanks at its ends ignored); with it, each blank-separated word
 * must occur in the verse, in any order (at most 32 words). With
 * ORVO_READER_WHOLE_WORDS a match must not have a letter, a digit or a
 * combining mark right before or after it.
 *
 * `versions`: ids separated by commas; NULL or "" means every built-in
 * version the thread has read through the reader (in the order first
 * read), or the current version when it has read none (an imported
 * version is searched this way, named "user"). `books`: NULL or "" for all;
 * else items separated by commas, each a book name as passages take it
 * ("John", "1 Cor"), a range of books ("Matthew-John") or "ot", "nt",
 * "apocrypha" (books 1-39, 40-66, 67-86). `limit`: the number of hits
 * returned, 1 to 100,000 (more is taken as 100,000); <= 0 means 1,000.
 *
 * "total" counts every matching verse; "hits" holds the first `limit` in
 * version order, then book, chapter and verse order, each verse once.
 * "kjv_ref" is the verse in English (King James) numbering, as
 * orvo_reader_aligned reads it, so that hits of one verse in several versions
 * can be grouped: synodal's "Psalms 22:1" is "Psalms 23:1", a Hebrew psalm
 * title "Psalms 3:0", a verse holding two English verses "Acts 19:40–41";
 * null for a verse with no English counterpart.
 * "match" is the byte range [start, end) of the first match in "text" (for
 * ORVO_READER_ALL_WORDS: of the query's first word), widened to whole
 * characters (grapheme clusters), so it never splits one.
 *
 * Each built-in version is folded once per process and flag set, on its
 * first search with those flags by any thread (about as large as its text);
 * later searches, on every thread, only scan.
 *
 * Returns 0 with hits, 1 with none (ORVO_READER_E_NOT_FOUND, "nothing found
 * for ..."; the JSON has an empty "hits"), -1 with its kind:
 *   BAD_ARGUMENT     "orvo_reader_search: NULL query", "... bad flags 0x10",
 *                    "... empty query" (nothing but blanks after folding)
 *   LIMIT            "orvo_reader_search: more than 32 words in \"...\""
 *   UNKNOWN_BOOK     "orvo_reader_search: unknown book \"Jhx\""
 *   MALFORMED        "orvo_reader_search: backward book range \"John-Luke\"",
 *                    "... empty book at position 5 of \"John,,Acts\""
 *   UNKNOWN_VERSION  "orvo_reader_search: unknown version \"xyz\""
 *   NO_VERSION       "orvo_reader_search: no version loaded"
 *   NO_MEMORY        "orvo_reader_search: out of memory"
 */
ORVO_READER_API int orvo_reader_search(const char *query, const char *versions,
                                       const char *books, unsigned flags, int limit);

/* The JSON result of the thread's last reader call that returned 0 or 1, or
 * "" after a failure. The pointer is valid until the thread's next reader
 * call. */
ORVO_READER_API const char *orvo_reader_json(void);

/* The thread's reader error text: the message of the last call that did not
 * return 0, or "". */
ORVO_READER_API const char *orvo_reader_last_error(void);

/* The kind of what the thread's last reader call met (orvo_reader_error_code):
 * ORVO_READER_OK after a 0, the kind of the 1 or the failure otherwise. */
ORVO_READER_API int orvo_reader_last_error_code(void);

/* Memory of the process's shared data (the corpora and folded copies above).
 * orvo_reader_set_memory_budget(bytes) sets the most it keeps (0, the
 * default: no limit); once the data held reaches it, a call that needs a
 * version or a folded copy not yet built fails with ORVO_READER_E_NO_MEMORY
 * ("...: memory budget of N MB reached") and what is built stays readable.
 * A build that starts below the budget may end above it by its own size (a
 * version's corpus or copy: a few MB). orvo_reader_memory_used() gives the
 * bytes held. Any thread may call both at any time. */
ORVO_READER_API void orvo_reader_set_memory_budget(unsigned long long bytes);
ORVO_READER_API unsigned long long orvo_reader_memory_used(void);

/* The kind of the calling thread's core error text (bible_last_error), for a
 * host that calls the core too: "bible_load: unknown version" is
 * ORVO_READER_E_UNKNOWN_VERSION, a container fault ORVO_READER_E_IO, "book
 * not in this version" and the other misses of a lookup
 * ORVO_READER_E_NOT_IN_VERSION, the note "bible_search: hit limit reached"
 * ORVO_READER_E_LIMIT; ORVO_READER_OK while the thread has none. As the core's
 * error text, it is meaningful right after a core call that reported a
 * failure (or, for the hit limit, a search that kept 4,096 hits). */
ORVO_READER_API int orvo_reader_core_error_code(void);

#ifdef __cplusplus
}
#endif

#endif /* ORVO_BIBLE_READER_H */
