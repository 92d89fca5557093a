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
#define ORVO_READER_MAX_VERSIONS 64            /* versions in one list */
#define ORVO_READER_PASSAGE_MAX 65536          /* bytes of a passage */
#define ORVO_READER_ROWS_MAX 100000            /* verse rows of one passage */
#define ORVO_READER_MAX_WORDS 32               /* words of a search query */
#define ORVO_READER_SEARCH_LIMIT 1000          /* hits returned when limit <= 0 */
#define ORVO_READER_SEARCH_LIMIT_MAX 100000    /* the most hits one search returns */
#define ORVO_READER_SEARCH_OFFSET_MAX 10000000 /* the largest offset of a page of hits */
/* The search language (ORVO_READER_QUERY): a query is refused beyond these. */
#define ORVO_READER_QUERY_MAX_BYTES 16384      /* bytes of a query */
#define ORVO_READER_QUERY_MAX_TERMS 1000       /* words, regular expressions and field terms */
#define ORVO_READER_QUERY_MAX_DEPTH 64         /* parentheses and NOTs inside each other */
#define ORVO_READER_QUERY_MAX_EXPANSION 5000   /* words of a version one word* stands for */
#define ORVO_READER_QUERY_NEAR_MAX 1000        /* the n of NEAR/n */
#define ORVO_READER_REGEX_MAX_MEMORY (8 << 20) /* bytes one compiled /regex/ may take */

/*
 * What the last reader call of the thread met, for a caller to decide on:
 * orvo_reader_last_error_code() returns one of these (the message of
 * orvo_reader_last_error() is for people, and its wording may change).
 * The values are stable.
 */
typedef enum orvo_reader_error_code {
  ORVO_READER_OK = 0, /* the call returned 0 */
  ORVO_READER_E_NOT_FOUND =
      1, /* a 1: the search found nothing, or no verse has a cross-reference */
  ORVO_READER_E_NOT_IN_VERSION = 2, /* a 1: no version named holds the passage */
  ORVO_READER_E_BAD_ARGUMENT = 3,   /* NULL or empty argument, bad flags, empty version id */
  ORVO_READER_E_MALFORMED = 4,      /* a passage or book list that does not parse */
  ORVO_READER_E_UNKNOWN_VERSION = 5,
  ORVO_READER_E_UNKNOWN_BOOK = 6,
  ORVO_READER_E_AMBIGUOUS_BOOK = 7,
  ORVO_READER_E_LIMIT = 8,      /* over a limit: passage too long, too many versions or words */
  ORVO_READER_E_NO_VERSION = 9, /* NULL or "" versions with no version current */
  ORVO_READER_E_NO_MEMORY = 10,
  ORVO_READER_E_IO = 11 /* a version's data could not be read */
} orvo_reader_error_code;

/*
 * Reads a passage in one or more versions:
 *
 *   {"passage":"John 3:16\u201318; Romans 5:8","versions":["kjv"],
 *    "verses":[{"ref":"John 3:16","book":"John","book_number":43,"chapter":3,
 *               "verse":16,"texts":["For God so loved the world, ..."]}, ...]}
 *
 * "passage" is the canonical form of what was asked (English names, ":"
 * between chapter and verse, whatever convention it was typed in); "texts"
 * holds one entry per version, in the order of `versions`: the text, "" for
 * a verse position the version leaves empty, null where the version does
 * not have the verse. Rows come in passage order; with several versions a
 * row appears when any of them has the verse (each version keeps its own
 * numbering: Psalm 23 of one version stands beside Psalm 23 of the other).
 *
 * Nothing is dropped in silence: when some part of the passage is in none
 * of the versions, "missing" lists those parts in canonical form, after
 * "verses", whether the rest was found (0) or not (1):
 *   "Rom 3:1; 23"     ... "missing":["Romans 23"]        (Romans has 16 chapters)
 *   "John 3:16, 99"   ... "missing":["John 3:99"]
 *   "Gen 50-51"       ... "missing":["Genesis 51"]
 *   "John 21:24-99"   ... "missing":["John 21:26\u201399"]
 * A whole chapter or book no version holds is one part; so are the verses
 * asked past the last one any version holds. Without such a part the result
 * has no "missing".
 *
 * Grammar (ASCII case ignored, blanks free around every separator):
 *   - items separated by ";", each a book and one or more spans separated
 *     by ","; the book may be left out after ";" or "," and carries over;
 *   - a span is C, C:V, C-C, C:V-V, C:V-C:V (or C-C:V, from verse 1); the
 *     dash is "-", U+2013, U+2014 or any other dash (Unicode Pd), "~" or
 *     "至"; a chapter alone is the whole chapter, a book alone the whole book;
 *   - C:Vf. is C:V and the verse after it, C:Vff. the verses from V to the
 *     chapter's end (the full stop optional); "v.", "vv." or "V." may stand
 *     before a verse number ("John 3 v. 16", "John 3, vv. 16-18");
 *   - numbers are decimal digits of any one script (ASCII, full-width
 *     "３", Arabic-Indic "٣", Persian "۳", ...) or Hebrew
 *     letter numerals ("כג" 23, with or without geresh or
 *     gershayim: "כ״ג", "א'"); full-width ":" "," ";" "."
 *     and the ideographic and Arabic commas count as those; a chapter number
 *     may be followed by 章, 篇, 장 or 편 and a verse number
 *     by 節, 节 or 절, and either preceded by 第; blanks are
 *     any space separator, and direction marks are ignored;
 *   - after ",", a bare number continues the verses of the chapter before if
 *     that span named verses; after ";" it is a chapter;
 *   - in a book that every version holding it holds as one chapter (Obadiah,
 *     Philemon, 2 and 3 John, Jude, or any other), a bare number N is verse
 *     N, except 1, which stays the whole chapter;
 *   - book names: the full English names, every short form of the core, SBL
 *     and OSIS abbreviations and common forms; numbered books take "1", "I",
 *     "First" or "1st" (to 4), with or without a blank after a digit; a full
 *     stop may follow an abbreviation; the longest name that fits wins;
 *     besides, the names of 19 languages ("Jean", "1. Mose", "Ин",
 *     "約翰福音"), read first in the languages of `versions`.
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
 * Citation conventions. How chapter and verse are written follows the
 * language of the book name as typed. Where a name belongs to languages of
 * both conventions (the OSIS "Gen", "John", "Rom" that most languages list,
 * or "Joh", German and English), the language of the first version named
 * decides; with no version language, English. ":" separates chapter and
 * verse in every language.
 *
 *   readers of                         "3,16"        "3.16"    "3,16.18"   "s."/"ss."
 *   English                            chapters 3    3:16      3 and 16:18 -
 *                                      and 16
 *   Chinese, Korean, Arabic, Finnish,  chapters 3    refused   refused     -
 *   Vietnamese, Esperanto              and 16
 *   German, Dutch, Latin, Russian,     3:16          refused   3:16, 18    -
 *   Romanian, Hebrew, Greek
 *   Spanish, Italian                   3:16          refused   3:16, 18    3:16f./ff.
 *   French, Portuguese                 3:16          3:16      3:16, 18    3:16f./ff.
 *
 * Where "," separates chapter and verse, it does so right after a chapter
 * number and before a number; "." then lists verses and ";" separates
 * chapters. The end of a range is written as its start: "3,16-4,2" crosses
 * to chapter 4, "3,16-18.20" is verses 16 to 18 and 20, as "3:16-18, 20" is.
 * A refused "3.16" says which separators the language takes.
 *
 *   typed                          versions   read as
 *   "Johannes 3,16"                luther     John 3:16
 *   "Joh 3,16-18", "Offb 22,21"    luther     John 3:16-18, Revelation 22:21
 *   "Röm 3,23; 6,23"               luther     Romans 3:23 and 6:23
 *   "Joh 3,16f.", "Joh 3,16ff."    luther     John 3:16-17, John 3:16 to 36
 *   "Joh 3,16.18", "Joh 3, V. 16"  luther     John 3:16 and 3:18, John 3:16
 *   "Joh 3,16"                     kjv        John 3 and John 16 (English)
 *   "Jean 3.16", "Jn 3,16s"        lsg        John 3:16, John 3:16-17
 *   "Juan 3,16", "Jn 3,16ss."      rv1909     John 3:16, John 3:16 to 36
 *   "João 3.16", "Jo 3,16"         pt_acf     John 3:16
 *   "Gv 3,16-18"                   diodati    John 3:16-18
 *   "Johannes 3,16", "Joh. 3:16"   svv        John 3:16
 *   "Ин 3,16", "Сирах 1,1"         synodal    John 3:16, Sirach 1:1
 *   "約翰福音3章16節"               cuv        John 3:16
 *   "約翰福音 3：16", "約翰福音３:１６"  cuv   John 3:16
 *   "요한복음 3장 16절"             kr         John 3:16
 *   "يوحنا ٣:١٦"                   svd        John 3:16
 *   "תהילים כג", "תהלים 23"        wlc        Psalms 23
 *   "תהלים כ״ג, א"                 wlc        Psalms 23:1
 *   "Κατα Ιωαννην 3,16"            el_greek   John 3:16
 *   "John 3.16", "John 3:16ff."    kjv        John 3:16, John 3:16 to 36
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
 * counterpart (synodal Joshua 24:34-36) is shown with the verse before it. Books the English
 * numbering takes from elsewhere are read where the English has them: "Psalm 151" (the book) shows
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
 * An aligned reading with the passage written in the numbering of one of
 * the versions: `numbering` is one of the ids of `versions` (ASCII case
 * ignored), or NULL or "" for the English numbering (then the same as
 * orvo_reader_aligned). Readers of a version cite it in its numbering, so a
 * front end passes the first version named:
 *
 *   orvo_reader_aligned_in("synodal,kjv", "Пс 22:1", "synodal")
 *   {"passage":"Psalms 22:1","versions":["synodal","kjv"],"verses":[
 *     {"ref":"Psalms 22:1","book":"Psalms","book_number":19,"chapter":22,"verse":1,
 *      "texts":["Господь - Пастырь мой; ...","The LORD is my shepherd; I shall not want."],
 *      "refs":["Psalms 22:1","Psalms 23:1"], ...}],"numbering":"synodal"}
 *
 * One row per verse of that numbering, in it ("ref" and the numbers): each
 * version shows the verses that say what it says ("refs" in its own
 * numbering, as for orvo_reader_aligned). Where the numbering joins verses
 * another version has apart (Greek Acts 19:40 holds English 19:40 and
 * 19:41), the row holds them all, joined by a blank; where it splits a verse
 * another version has whole (Hebrew Psalm 51:1-2 are the English title), one
 * row covers its verses ("ref" "Psalms 51:1\u20132"; the numbers are the
 * first's). Verses of the others that fall outside the passage so read are
 * left out. A chapter the numbering version does not hold is read by its
 * number. "numbering" names the version the rows are numbered in (left out
 * for the English numbering); "missing" is in that numbering.
 *
 * Results, grammar and errors as for orvo_reader_aligned, with
 * "orvo_reader_aligned_in" in the messages, and:
 *   BAD_ARGUMENT     "orvo_reader_aligned_in: numbering \"xyz\" is not one of the versions"
 */
ORVO_READER_API int orvo_reader_aligned_in(const char *versions, const char *passage,
                                           const char *numbering);

/*
 * After a passage met an unknown book: the books whose names are nearest to
 * the name typed, for a "did you mean", named in the language it was most
 * likely typed in:
 *
 *   orvo_reader_nearest_books("kjv", "Jeam 3:16")
 *   {"name":"Jeam","position":1,"lang":"eng",
 *    "books":[{"book":"John","book_number":43,"name":"John"},
 *             {"book":"James","book_number":59,"name":"James"}]}
 *
 * "name" is the first unknown book name of the passage as typed (as the
 * message of orvo_reader_passage quotes it), "position" its byte from 1.
 * The names of every language are compared, folded as names are matched
 * (case, marks), and a slip or two away from the name counts as near (an
 * edit distance of 1 for up to 3 letters, 2 for up to 6, else 3); a name
 * typed with a number is near only numbered books' names. Of the nearest,
 * at most 3 books, those with a form in the versions' languages, then in
 * English, first; "books" lists them in book order, each with its English
 * "book" and its "name" in "lang" (ISO 639-3), the language of the best of
 * those forms. `versions` only tells the languages, as for passages.
 *
 * Returns 0 with books; 1 when no name is near, or the passage has no
 * unknown book (ORVO_READER_E_NOT_FOUND: "orvo_reader_nearest_books: no book
 * name near \"Xyzzy\"", "... no unknown book in \"John 3:16\""; the JSON then
 * has an empty "books" and "name" null for the latter); -1 when the passage
 * fails before its unknown book (NULL, empty or too long, or malformed), with
 * the kind and message orvo_reader_passage gives, or out of memory.
 */
ORVO_READER_API int orvo_reader_nearest_books(const char *versions, const char *passage);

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
#define ORVO_READER_QUERY 0x10u      /* the query is in the search language (below) */
#define ORVO_READER_RELEVANCE 0x20u  /* with ORVO_READER_QUERY: hits by relevance (BM25) */
#define ORVO_READER_GROUP 0x40u      /* hits of one verse (one kjv_ref) in one row */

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
 * Besides: "order" ("canonical", or "relevance"), "offset" and "limit" as
 * applied; "by_version" ([{"version":"kjv","total":700}, ...], in the order
 * of "versions") and "by_book" ([{"book":"John","book_number":43,
 * "total":97}, ...], books with hits only, in canonical order, summed over
 * the versions) count every matching verse; each hit has "matches", every
 * range matched in "text" ([[start,end], ...], bytes, ascending, whole
 * characters; "match" is the first of them), and with ORVO_READER_RELEVANCE
 * a "score". With ORVO_READER_GROUP, hits sharing a kjv_ref are one row
 * ({"kjv_ref":"John 3:16","hits":[...each version's hit...]}), in the order
 * of each row's first hit; the rows are "groups" (in place of "hits"),
 * "total_groups" counts them, and offset and limit count rows.
 *
 * The search language (ORVO_READER_QUERY). Texts and query are folded as
 * the flags say and cut into words: a word is a run of letters, marks and
 * digits; a Han or kana character is a word by itself, so "神爱世人" is a
 * phrase of four characters; punctuation and brackets only separate.
 *
 *   query := or;   or := and ("OR" and)*;   and := unary unary*
 *   unary := "NOT" unary | "-" unary | near
 *   near  := primary ("NEAR" | "NEAR/" n) primary ...   (n 0..1000, default 10)
 *   primary := word | word* | "phrase" | /regex/ | name:value | name:"value"
 *            | "(" or ")"
 *
 *   typed                         finds the verses that hold
 *   faith works                   both words, anywhere, in any order
 *   "in the beginning"            the words in a row ("In [the] beginning" too)
 *   love OR charity               either
 *   faith -works, faith NOT works faith without works
 *   (love OR charity) neighbour   grouping
 *   lov*                          a word beginning with "lov" (from the sorted
 *                                 words of each version; at most 5,000 words)
 *   faith NEAR/5 works            the two with at most 5 words between them
 *   /sanctif(y|ied)/              RE2 syntax on the folded verse text
 *   strongs:G25                   a verse with a word of that Strong's number
 *                                 (H430: Hebrew) in the word data under the text
 *   lemma:ἀγαπάω                  a verse with a word of that lemma
 *   morph:V-AAI                   a verse with a word of that parsing: a code
 *                                 or its first parts, plain words
 *                                 (morph:"aorist imperative"), or a number first
 *                                 (morph:"G25 participle": that word so parsed)
 *
 * Field terms read the Hebrew and Greek words of orvo_reader_words beside
 * each version, through the alignment, and combine with words and with each
 * other in one verse ("strongs:G25 world"); they mark no ranges in "text".
 *
 * OR, NOT and NEAR are operators in capitals only; "a OR b c" is "a OR (b
 * c)". Words are whole words with ORVO_READER_WHOLE_WORDS; without it each
 * word is found inside words ("water" meets "waters"). ORVO_READER_ALL_WORDS
 * changes nothing here. A query that does not parse is refused with
 * MALFORMED naming the position ("unclosed \" at position 7 of ..."); an
 * unknown field name or a field without a value too. Limits: ORVO_READER_QUERY_MAX_BYTES,
 * ORVO_READER_QUERY_MAX_TERMS, ORVO_READER_QUERY_MAX_DEPTH,
 * ORVO_READER_QUERY_MAX_EXPANSION (a word* or a word inside words standing
 * for more words of one version), ORVO_READER_QUERY_NEAR_MAX and
 * ORVO_READER_REGEX_MAX_MEMORY (a pattern that compiles larger), each
 * refused with LIMIT. A /regex/ is matched in linear time whatever the
 * pattern.
 *
 * Each built-in version is folded once per process and flag set, on its
 * first search with those flags by any thread (about as large as its text),
 * and for the search language cut into words and indexed (word and places,
 * about 1.5 times its text); later searches, on every thread, only scan or
 * read the index.
 *
 * Returns 0 with hits, 1 with none (ORVO_READER_E_NOT_FOUND, "nothing found
 * for ..."; the JSON has an empty "hits"), -1 with its kind:
 *   BAD_ARGUMENT     "orvo_reader_search: NULL query", "... bad flags 0x80",
 *                    "... empty query" (nothing but blanks after folding)
 *   LIMIT            "orvo_reader_search: more than 32 words in \"...\""
 *   UNKNOWN_BOOK     "orvo_reader_search: unknown book \"Jhx\""
 *   MALFORMED        "orvo_reader_search: backward book range \"John-Luke\"",
 *                    "... unclosed ( at position 1 of \"(faith\"" (the language),
 *                    "... empty book at position 5 of \"John,,Acts\""
 *   UNKNOWN_VERSION  "orvo_reader_search: unknown version \"xyz\""
 *   NO_VERSION       "orvo_reader_search: no version loaded"
 *   NO_MEMORY        "orvo_reader_search: out of memory"
 */
ORVO_READER_API int orvo_reader_search(const char *query, const char *versions, const char *books,
                                       unsigned flags, int limit);

/*
 * orvo_reader_search with paging: the hits (or, with ORVO_READER_GROUP, the
 * rows) from `offset` on (0 is the first), at most `limit`. Results, JSON and
 * errors as orvo_reader_search, and besides BAD_ARGUMENT
 * "orvo_reader_search: offset -1 out of 0 to 10000000" (beyond
 * ORVO_READER_SEARCH_OFFSET_MAX). An offset past the end gives an
 * empty page; the return value still says whether anything matched.
 */
ORVO_READER_API int orvo_reader_search_page(const char *query, const char *versions,
                                            const char *books, unsigned flags, int offset,
                                            int limit);

/* Flag of orvo_reader_crossrefs: the verses that link to each verse of the
 * passage instead of those it links to. */
#define ORVO_READER_XREF_TO 0x1u
/* min_votes that keeps every pair, whatever its votes. */
#define ORVO_READER_XREF_ALL_VOTES (-2147483647 - 1)
#define ORVO_READER_XREF_LINKS_MAX 100000 /* links one call returns */

/*
 * The cross-references of every verse of a passage, from the table of
 * OpenBible.info's 344,799 verse pairs compiled into the library (mostly the
 * Treasury of Scripture Knowledge, ranked by its users' net votes; CC BY):
 *
 *   orvo_reader_crossrefs("kjv,synodal", "John 3:16", 1, 2, 0)
 *   {"passage":"John 3:16","versions":["kjv","synodal"],"direction":"from",
 *    "min_votes":1,"limit":2,
 *    "source":{"name":"OpenBible.info cross-references",
 *              "url":"https://www.openbible.info/labs/cross-references/",
 *              "license":"CC BY 4.0","license_url":"https://creativecommons.org/licenses/by/4.0/",
 *              "attribution":"Cross-references: OpenBible.info (www.openbible.info), licensed CC BY
 *                             (https://creativecommons.org/licenses/by/4.0/). Converted to ..."},
 *    "verses":[{"ref":"John 3:16","book":"John","book_number":43,"chapter":3,"verse":16,
 *               "kjv_ref":"John 3:16","total":23,
 *               "links":[{"ref":"Romans 5:8","votes":978,
 *                         "refs":["Romans 5:8","Romans 5:8"],"texts":["But God ...","Но Бог ..."]},
 *                        {"ref":"1 John 4:9\u201310","votes":693,"refs":[...],"texts":[...]}]}]}
 *
 * Show "source" wherever the links are shown: the data's licence asks for its
 * "attribution" (the installed notice crossrefs-NOTICE.txt says the same).
 *
 * The passage takes every form of orvo_reader_passage, with book names in
 * any of the reader's languages. With `versions` NULL, "" or blanks the
 * links come as references alone, the passage read in the English (King
 * James) numbering, and no version is read (the table is constant: a first
 * call costs what later ones do). With versions, the passage is read in the
 * numbering of the first (synodal's "Ps 22:1" is English Psalms 23:1), and
 * each link carries, per version in the order of `versions`, the version's
 * own reference of the target ("refs": "Psalms 22:1" in synodal for English
 * Psalms 23:1; null where the version lacks it) and its text ("texts": a
 * range's verses joined by a blank; null where the version lacks it).
 * The current version (an import) cannot be named here.
 *
 * One row per verse of the passage, in passage order: "ref" and the numbers
 * in the reading numbering, "kjv_ref" the English verse it is (null for a
 * verse without one, "Acts 19:40\u201341" for one that holds two), "total"
 * the links with at least min_votes, "links" the first `limit` of them
 * (all for limit <= 0), strongest first; links of equal votes in canonical
 * order of what they show.
 *
 * A link: "ref" the English reference of the verse or range it shows, in
 * the canonical form of passages (orvo_reader_passage reads it back), and
 * "votes" the data's net votes. A target may be a range within a chapter
 * ("1 John 4:9\u201310"), across chapters ("Hebrews 6:20\u20137:3") or across
 * books ("2 Chronicles 36:22\u201323; Ezra 1:1\u20133": one item per book, so
 * that every "ref" reads back as a passage).
 *
 * With ORVO_READER_XREF_TO, each verse's links are the verses that link to
 * it: every pair whose target is the verse or a range that covers it (a
 * link to "1 John 4:9-10" comes back to both 4:9 and 4:10). Then "ref"
 * names the verse the pair comes from, and "target" the pair's target as
 * the data gives it.
 *
 * min_votes: the least net votes a link has to have. The data's votes run
 * from -86 to 1,285; 1 (the tool's and the server's default) leaves out the
 * 3,513 pairs with zero or negative votes, ORVO_READER_XREF_ALL_VOTES keeps
 * every pair. A verse the data numbers otherwise than the King James text
 * (its 3 John 1:15, which the King James numbering holds in 1:14) is read
 * where the King James numbering has it.
 *
 * Returns 0 when some verse has a link, 1 when the passage is understood but
 * no verse of it has one (ORVO_READER_E_NOT_FOUND, "no cross-references for
 * \"Obadiah 1:2\""; the JSON has the rows, with empty "links") or no
 * version holds it (ORVO_READER_E_NOT_IN_VERSION, as orvo_reader_passage),
 * -1 on failure, with the kinds and messages of orvo_reader_passage
 * ("orvo_reader_crossrefs" in them) and:
 *   BAD_ARGUMENT     "orvo_reader_crossrefs: bad flags 0x2"
 *   LIMIT            "orvo_reader_crossrefs: too many links (over 100,000): ..."
 */
ORVO_READER_API int orvo_reader_crossrefs(const char *versions, const char *passage, int min_votes,
                                          int limit, unsigned flags);

/* ---- the words under the text ------------------------------------------
 *
 * The Hebrew and Greek words compiled into the library, with Strong's
 * numbers, lemmas and parsing: four word lists ("editions") and Strong's
 * dictionary of 14,197 entries.
 *   OSHB    the Hebrew Bible of the Open Scriptures Hebrew Bible, in the
 *           Hebrew numbering of wlc and bhs (CC BY 4.0);
 *   RP2018  the Byzantine Textform 2018, the text of byz (public domain);
 *   TR1550  Stephanus's Textus Receptus of 1550 (public domain);
 *   TR1894  Scrivener's Textus Receptus of 1894, the Greek behind the King
 *           James New Testament, in its numbering (public domain).
 * Every answer carries "source": the credit line of the data and each of
 * its sources with its licence; show it wherever the words are shown (the
 * installed notice words-NOTICE.txt says the same).
 *
 * A word: "position" (1.. in the verse), "surface" (as printed), "strongs"
 * (its numbers, "H7225", ["G686","G1065"] for a word the data joins, []
 * for a Hebrew word of prefixes and suffixes only), "lemma",
 * "transliteration" and "gloss" (from the dictionary; " + " between the
 * entries of a joined word), "morph" (the data's code: "HR/Ncfsa",
 * "V-AAI-3S"; two analyses "N-NSF|N-VSF") and "parsing" (the code in plain
 * words: "preposition + noun, common, feminine singular absolute"; "verb,
 * aorist active indicative, 3rd person singular"; two analyses joined by
 * "; or "). Hebrew words add "segmented" (with the morpheme dividers "/"),
 * "oshb_lemma" ("b/7225") and "kind": "word", "ketiv" (the written form) or
 * "qere" (the form read, after its ketiv; the wlc text prints both).
 *
 * Memory: the tables are constant data of the library. The first word
 * study (or lookup by lemma) of the process builds the postings of the
 * edition (or the dictionary's folded lemmas) once, about 1.5 MB for all,
 * kept until the process exits and read by every thread; it is not counted
 * in orvo_reader_memory_used(). Any number of threads may call at once.
 */
#define ORVO_READER_WORDS_VERSES_MAX 100000 /* verse rows of one word study */

/*
 * The words of every verse of a passage, beside the text of one version:
 *
 *   orvo_reader_words("kjv", "John 3:16")
 *   {"passage":"John 3:16","version":"kjv","source":{...},
 *    "verses":[{"ref":"John 3:16","book":"John","book_number":43,"chapter":3,"verse":16,
 *               "text":"For God so loved the world, ...",
 *               "data":[{"edition":"TR1894","ref":"John 3:16","agreement":"beside",
 *                        "words":[{"position":1,"surface":"\u03bf\u03c5\u03c4\u03c9\u03c2", ...},
 * ...]}]}]}
 *
 * Which words: the Old Testament's from OSHB, the New Testament's from
 * RP2018 for byz and from TR1894 for every other version; other books have
 * none ("data" is []). The passage is read in the version's numbering and
 * each verse finds the data's verses through the alignment of versions (a
 * verse that holds two English verses has two entries in "data", a verse
 * the data lacks none). "agreement" says how the words stand to "text":
 *   "same"     the version is the data's own text (wlc, bhs with OSHB; byz
 *              with RP2018) and the words are its words, one for one;
 *   "differs"  the version is the data's own text but this verse's words
 *              are not its words (a word divided otherwise, a verse divided
 *              otherwise): "note" says so, and the words are the data's,
 *              not to be paired with the text's word by word;
 *   "beside"   a translation or another edition: the words stand beside it.
 * version NULL, "" or blanks is kjv; one version only.
 *
 * Returns 0, 1 when no version holds the passage (NOT_IN_VERSION, as
 * orvo_reader_passage), -1 with the kinds and messages of
 * orvo_reader_passage ("orvo_reader_words" in them) and:
 *   BAD_ARGUMENT     "orvo_reader_words: one version only: \"kjv,lsg\""
 */
ORVO_READER_API int orvo_reader_words(const char *version, const char *passage);

/*
 * Entries of Strong's dictionary, by number ("H430", "g25"; ASCII case
 * ignored) or by lemma ("\u1f00\u03b3\u03b1\u03c0\u03ac\u03c9", matched
 * without regard to case, accents and points, so "αγαπαω" finds it too):
 *
 *   {"query":"G25","source":{...},
 *    "entries":[{"number":"G25","language":"greek","lemma":"ἀγαπάω","transliteration":"agapáō",
 *                "pronunciation":"ag-ap-ah'-o","gloss":"I love","derivation":"...",
 *                "definition":"...","kjv_usage":"...",
 *                "occurrences":{"OSHB":0,"RP2018":143,"TR1550":...,"TR1894":...}}]}
 *
 * "occurrences" counts the words of each list that carry the number.
 * Returns 0, 1 when no entry has the number or lemma (NOT_FOUND), -1 with:
 *   BAD_ARGUMENT     "orvo_reader_strongs: no number or lemma" (NULL, blanks)
 */
ORVO_READER_API int orvo_reader_strongs(const char *key);

/*
 * A word study: every verse of one edition where a Strong's number or a
 * lemma (every entry of that lemma) occurs, counts per book, and each verse
 * in the versions asked for, through the alignment of versions:
 *
 *   orvo_reader_word_study("G25", NULL, "kjv,luther", 0)
 *   {"query":"G25","edition":"TR1894","source":{...},
 *    "entries":[{"number":"G25","lemma":"ἀγαπάω","transliteration":"agapáō","gloss":"I love"}],
 *    "verse_count":..., "occurrences":..., "versions":["kjv","luther"],
 *    "books":[{"book":"Matthew","book_number":40,"verses":..,"occurrences":..}, ...],
 *    "verses":[{"ref":"Matthew 5:43","book_number":40,"chapter":5,"verse":43,
 *               "words":[{"position":3,"surface":"αγαπησεις","morph":"V-FAI-2S"}],
 *               "refs":["Matthew 5:43","Matthäus 5:43"],"texts":["Ye have heard ...","..."]}, ...]}
 *
 * edition: "OSHB", "RP2018", "TR1550" or "TR1894" (ASCII case ignored);
 * NULL or "" takes OSHB for a Hebrew number and TR1894 for a Greek one.
 * "ref" is the edition's own numbering; "refs" each version's own reference
 * of the verse (null where it lacks it) and "texts" its text (the verses it
 * holds joined by a blank; null where it lacks it). versions NULL, "" or
 * blanks gives references alone. limit: the verses listed (all for
 * limit <= 0); "verse_count", "occurrences" and "books" count them all.
 *
 * Returns 0, 1 when the number or lemma occurs in no verse of the edition
 * or has no entry (NOT_FOUND), -1 with the messages of orvo_reader_passage
 * for versions and:
 *   BAD_ARGUMENT     "orvo_reader_word_study: no number or lemma",
 *                    "orvo_reader_word_study: unknown edition \"TR1600\"",
 *                    "orvo_reader_word_study: G25 is Greek, OSHB Hebrew"
 *   LIMIT            more than ORVO_READER_WORDS_VERSES_MAX verses
 */
ORVO_READER_API int orvo_reader_word_study(const char *key, const char *edition,
                                           const char *versions, int limit);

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
