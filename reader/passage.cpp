// orvo_reader_passage: resolution of the ranges and the verse rows.
#include "passage.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "booknames.h"
#include "reader_context.h"
#include "json_out.h"
#include "orvo_bible_reader.h"
#include "book_match.h"
#include "orvo_decimal.h"

namespace {

// These three belong to the calling thread and keep their storage from one call to the next. Each
// call starts them over by resetting counts, and reader_release_passage frees them.
__thread ParsedPassage g_parsed;
__thread ReaderRows g_rows;
__thread ParsedPassage g_missing;

bool add_row(ReaderRows *rows, int book, int chapter, int verse) {
  if (rows->count == rows->capacity) {
    size_t cap = rows->capacity ? rows->capacity * 2 : 64;
    ReaderRow *p = (ReaderRow *)reader_realloc(rows->items, cap * sizeof(ReaderRow));
    if (!p) return false;
    // Stored only once the larger block exists, so after a failure rows still points at the block
    // it owns.
    rows->items = p;
    rows->capacity = cap;
  }
  rows->items[rows->count++] = ReaderRow{book, chapter, verse};
  return true;
}

// The book shapes of every version of set for book; NULL entries where
// out of memory (then returns false with the message set).
bool book_shapes(const char *fn, ReaderVersionSet *set, int book, const ReaderBookShape **out) {
  // Stops at the first failure with the entries below i unwritten, so out may be read only after a
  // true return.
  for (int i = set->count - 1; i >= 0; i--) {
    out[i] = reader_shape_book(fn, set->v[i], book);
    if (!out[i]) return false;
  }
  return true;
}

}  // namespace

// Needs a book number from 1 up, and counts only versions whose state for the book is 1. When none
// holds the book the result is 0, which leaves the chapter loop of reader_resolve with nothing to
// do.
int reader_single_chapter_rule(const ReaderVersionSet *set, ReaderRange *r) {
  int max_chapters = 0;
  for (int k = 0; k < set->count; k++) {
    const ReaderBookShape *b = &set->v[k]->books[r->book - 1];
    if (b->state == 1 && b->chapters > max_chapters) max_chapters = b->chapters;
  }
  if (r->bare && max_chapters == 1 && !(r->c1 == 1 && r->c2 == 1)) {
    r->kind = READER_VERSES;
    // The chapter numbers become verse numbers before they are overwritten: a bare 5-7 (c1 = 5, c2
    // = 7) turns into v1 = 5, v2 = 7 in chapter 1.
    r->v1 = r->c1;
    r->v2 = r->c2;
    r->c1 = r->c2 = 1;
    r->bare = 0;
  }
  return max_chapters;
}

void reader_rows_free(ReaderRows *rows) {
  reader_free(rows->items);
  *rows = ReaderRows{nullptr, 0, 0};
}

namespace {

// A run of missing verses: from c1:from to c2:to (READER_TO_END: to the
// chapter's end).
struct Run {
  // Both ends are inclusive; from counts in chapter c1 and to in chapter c2.
  int c1, from, c2, to;
};

// Turns one run into one range, or two where a run starts inside a chapter and ends with a later
// whole chapter. Ranges are pushed in passage order.
bool emit(const ReaderRange *r, Run run, ParsedPassage *missing) {
  ReaderRange part;
  memset(&part, 0, sizeof part);
  part.book = r->book;
  part.c1 = run.c1;
  part.c2 = run.c2;
  if (run.from == 1 && run.to == READER_TO_END) {
    part.kind = READER_CHAPTERS;
    return reader_ranges_push(missing, &part);
  }
  part.kind = READER_VERSES;
  // A run from 5:20 to the end of chapter 7 becomes 5:20 to the chapter's end, then chapters 6-7.
  // The recursion stops there: the first half has a single chapter, and the second takes the
  // whole-chapter branch above.
  if (run.c1 != run.c2 && run.to == READER_TO_END) {
    // "5:20ff." and the whole chapters after it
    return emit(r, Run{run.c1, run.from, run.c1, READER_TO_END}, missing) &&
           emit(r, Run{run.c1 + 1, 1, run.c2, READER_TO_END}, missing);
  }
  part.v1 = run.from;
  part.v2 = run.to;
  return reader_ranges_push(missing, &part);
}

}  // namespace

bool reader_missing_parts(const ReaderRange *r, const ReaderRow *rows, size_t count,
                          ParsedPassage *missing) {
  // A whole book names no last chapter or verse to fall short of, so it is missing only when it
  // gave no row at all.
  if (r->kind == READER_WHOLE_BOOK) {
    if (count) return true;
    ReaderRange part = *r;
    return reader_ranges_push(missing, &part);
  }
  const bool verses = r->kind == READER_VERSES;
  // The usual case: verses of one chapter, the last of them found.
  if (verses && r->c1 == r->c2 && count && rows[count - 1].chapter == r->c2 &&
      (r->v2 == READER_TO_END || rows[count - 1].verse >= r->v2))
    return true;
  bool open = false;
  Run cur = {0, 0, 0, 0};
  // Holds back the latest run in cur so that the next can be joined to it. They join when cur
  // reaches its chapter's end and x begins at verse 1 of the following chapter; otherwise cur is
  // emitted and x takes its place.
  auto add = [&](Run x) {
    if (open && cur.to == READER_TO_END && x.c1 == cur.c2 + 1 && x.from == 1) {
      cur.c2 = x.c2;
      cur.to = x.to;
      return true;
    }
    if (open && !emit(r, cur, missing)) return false;
    open = true;
    cur = x;
    return true;
  };
  // Chapters up to the last one with a row: each with no row, or the verses
  // asked past its last row.
  const int last_row_chapter = count ? rows[count - 1].chapter : 0;
  // With no rows this is 0, so the loop is skipped and the block after it reports the whole range.
  const int stop = r->c2 < last_row_chapter ? r->c2 : last_row_chapter;
  size_t k = 0;
  for (int c = r->c1; c <= stop; c++) {
    // The verse limits apply only to the first and the last chapter asked; chapters between them
    // run from verse 1 to their end.
    int from = verses && c == r->c1 ? r->v1 : 1;
    int to = verses && c == r->c2 ? r->v2 : READER_TO_END;
    // Below any verse number, so a negative value after the scan means that the chapter has no
    // row.
    int held = -1;  // the last verse a row holds in the chapter
    while (k < count && rows[k].chapter < c) k++;
    for (; k < count && rows[k].chapter == c; k++)
      if (rows[k].verse > held) held = rows[k].verse;
    if (held < 0) {
      if (!add(Run{c, from, c, to})) return false;
    } else if (to != READER_TO_END && to > held) {
      // Asked for 21:24-99 with rows up to verse 25, this adds 21:26-99. An open end is never
      // short once the chapter has a row.
      if (!add(Run{c, held + 1 > from ? held + 1 : from, c, to})) return false;
    }
  }
  // The chapters after it, all missing.
  if (r->c2 > last_row_chapter) {
    // For chapters 20-23 with rows ending in chapter 21, c is 22 and the run covers 22-23. If the
    // range itself starts past the last row, c is its own first chapter and the verse it starts at
    // is kept.
    int c = r->c1 > last_row_chapter ? r->c1 : last_row_chapter + 1;
    if (!add(Run{c, verses && c == r->c1 ? r->v1 : 1, r->c2, verses ? r->v2 : READER_TO_END}))
      return false;
  }
  // The last run is still held in cur and has to be written out here.
  return !open || emit(r, cur, missing);
}

bool reader_add_missing(yyjson_mut_doc *doc, const ParsedPassage *missing) {
  if (missing->count == 0) return true;
  yyjson_mut_val *arr = yyjson_mut_arr(doc);
  if (!arr || !yyjson_mut_obj_add_val(doc, yyjson_mut_doc_get_root(doc), "missing", arr))
    return false;
  ReaderText one = {nullptr, 0, 0, 0};
  bool ok = true;
  for (size_t i = 0; ok && i < missing->count; i++) {
    ReaderRange part = missing->items[i];
    // A whole-book part is a plain copy of the range asked for, its sep included; it is cleared
    // because each part is written as a string of its own.
    part.sep = 0;
    one.len = 0;
    reader_canonical(&part, 1, &one);
    // Copied into doc, because the next part reuses the same text buffer.
    ok = !one.failed && yyjson_mut_arr_add_strncpy(doc, arr, one.p ? one.p : "", one.len);
  }
  reader_text_free(&one);
  return ok;
}

int reader_resolve(const char *fn, ReaderVersionSet *set, ParsedPassage *p, ReaderRows *rows,
                   long *empty_range) {
  rows->count = 0;
  *empty_range = -1;
  const ReaderBookShape *shapes[READER_MAX_VERSIONS];
  for (size_t i = 0; i < p->count; i++) {
    ReaderRange &r = p->items[i];
    // Must come before the single-chapter rule, which reads the chapter counts of these same books
    // from the versions.
    if (!book_shapes(fn, set, r.book, shapes)) return -1;
    const int max_chapters = reader_single_chapter_rule(set, &r);
    int c_first = r.kind == READER_WHOLE_BOOK ? 1 : r.c1;
    int c_last = r.kind == READER_WHOLE_BOOK ? max_chapters : r.c2;
    // Chapters past the longest version give no rows; reader_missing_parts reports them later from
    // the gap between range and rows.
    if (c_last > max_chapters) c_last = max_chapters;
    size_t before = rows->count;
    for (int c = c_first; c <= c_last; c++) {
      // The highest verse count among the versions decides, so a verse held by just one of them
      // still gets a row.
      uint32_t max_verses = 0;
      for (int k = 0; k < set->count; k++) {
        uint32_t v = reader_verse_count(shapes[k], c);
        if (v > max_verses) max_verses = v;
      }
      long v_first = (r.kind == READER_VERSES && c == r.c1) ? r.v1 : 1;
      long v_last = (r.kind == READER_VERSES && c == r.c2) ? r.v2 : (long)max_verses;
      if (v_last > (long)max_verses) v_last = max_verses;
      // Checked before the chapter's rows are added. The first test matters because a start past
      // the end gives a negative count: verses 30 to 25 would be -4, which the cast to size_t
      // would make meaningless.
      if (v_last >= v_first && rows->count + (size_t)(v_last - v_first + 1) > READER_ROWS_MAX)
        return reader_fail(ORVO_READER_E_LIMIT, fn, "passage too long (over 100,000 verses)");
      for (long v = v_first; v <= v_last; v++)
        if (!add_row(rows, r.book, c, (int)v)) return reader_oom(fn);
    }
    if (rows->count == before && *empty_range < 0) *empty_range = (long)i;
    // Ends are running totals over all ranges, so the rows of range i start where those of range i
    // - 1 end.
    if (p->row_ends) p->row_ends[i] = rows->count;
  }
  return 0;
}

namespace {

// Writes "Book C:V" for a row.
// (by hand: this runs for every row and version, and printf's cost shows)
size_t write_ref(const char *name, int chapter, int verse, char *out, size_t size) {
  size_t len = strlen(name);
  // Two 32-bit numbers take at most 20 digits; with the space, the colon and the NUL that is 23
  // bytes. When the room is short, nothing is written to out and the length is 0.
  if (len + 24 > size) return 0;
  memcpy(out, name, len);
  out[len++] = ' ';
  len += orvo_put_uint(out + len, (uint32_t)chapter);
  out[len++] = ':';
  len += orvo_put_uint(out + len, (uint32_t)verse);
  out[len] = '\0';
  return len;
}

size_t row_ref(const ReaderRow &row, char *out, size_t size) {
  return write_ref(reader_book_name(row.book), row.chapter, row.verse, out, size);
}

// Fills texts[row * nv + vi] for version vi over all rows: a string for a
// position the version holds ("" when empty), NULL where it has none (left
// as it is). Returns false when out of memory.
bool fetch(const char *fn, yyjson_mut_doc *doc, const ReaderShape *shape, const ReaderRows *rows,
           int nv, int vi, yyjson_mut_val **texts) {
  ReaderChapterCache cc{};
  for (size_t k = 0; k < rows->count; k++) {
    const ReaderRow &row = rows->items[k];
    const ReaderBookShape *b = &shape->books[row.book - 1];
    // The row exists because another version reaches this verse. The slot stays null, and build
    // writes it as a JSON null.
    if ((uint32_t)row.verse > reader_verse_count(b, row.chapter)) continue;
    size_t len;
    const char *t = reader_verse(fn, shape, &cc, row.book, row.chapter, row.verse, &len);
    yyjson_mut_val *v = t ? reader_json_str(doc, t, len) : nullptr;
    if (!v) return false;
    // Slots run row by row: with three versions, row 2 of version 1 is slot 2 * 3 + 1 = 7.
    texts[k * (size_t)nv + (size_t)vi] = v;
  }
  return true;
}

// Texts are read one version at a time but written one verse at a time; the texts table turns the
// one order into the other. Any failure on the way frees the table and the document.
int build(const char *fn, ReaderVersionSet *set, const ParsedPassage *p, const ReaderRows *rows,
          const ParsedPassage *missing) {
  const int nv = set->count;
  yyjson_mut_doc *doc;
  yyjson_mut_val **texts;
  if (reader_texts_table(fn, rows->count, nv, &doc, &texts) != 0) return -1;
  bool ok = true;
  for (int vi = 0; ok && vi < nv; vi++) ok = fetch(fn, doc, set->v[vi], rows, nv, vi, texts);

  int langs[READER_MAX_VERSIONS];
  yyjson_mut_val *verses = ok ? reader_passage_head(doc, set, p, langs) : nullptr;
  ok = verses != nullptr;
  for (size_t k = 0; ok && k < rows->count; k++) {
    const ReaderRow &row = rows->items[k];
    char ref[96];
    size_t rlen = row_ref(row, ref, sizeof ref);
    yyjson_mut_val *o = yyjson_mut_arr_add_obj(doc, verses);
    yyjson_mut_val *t = yyjson_mut_arr(doc);
    // The reference is copied because ref is a local buffer, while the book name is stored by
    // pointer and so has to outlive the document.
    ok = o && t && yyjson_mut_obj_add_strncpy(doc, o, "ref", ref, rlen) &&
         yyjson_mut_obj_add_str(doc, o, "book", reader_book_name(row.book)) &&
         yyjson_mut_obj_add_int(doc, o, "book_number", row.book) &&
         yyjson_mut_obj_add_int(doc, o, "chapter", row.chapter) &&
         yyjson_mut_obj_add_int(doc, o, "verse", row.verse) &&
         yyjson_mut_obj_add_val(doc, o, "texts", t);
    for (int vi = 0; ok && vi < nv; vi++) {
      yyjson_mut_val *v = texts[k * (size_t)nv + (size_t)vi];
      // A null keeps the array's length, so position vi here matches position vi in "versions".
      ok = yyjson_mut_arr_append(t, v ? v : yyjson_mut_null(doc));
    }
    // The reference as each version's readers name it.
    yyjson_mut_val *local = ok ? yyjson_mut_arr(doc) : nullptr;
    ok = local && yyjson_mut_obj_add_val(doc, o, "local_refs", local);
    for (int vi = 0; ok && vi < nv; vi++) {
      char lref[256];
      const char *local_name = booknames_show_name(langs[vi], row.book);
      size_t llen = write_ref(local_name ? local_name : "?", row.chapter, row.verse, lref,
                              sizeof lref);
      ok = yyjson_mut_arr_add_strncpy(doc, local, lref, llen);
    }
  }
  ok = ok && reader_add_missing(doc, missing);
  // Frees only the table of pointers; the values themselves belong to doc.
  reader_free(texts);
  if (!ok) {
    yyjson_mut_doc_free(doc);
    return reader_oom(fn);
  }
  return reader_json_finish(fn, doc);
}

}  // namespace

int reader_passage_absent(const char *fn, const ReaderVersionSet *set, const ParsedPassage *p,
                          long empty_range) {
  ReaderText what = {nullptr, 0, 0, 0};
  // Works on a copy, so clearing sep leaves the parsed passage as it was.
  ReaderRange r = p->items[empty_range < 0 ? 0 : empty_range];
  r.sep = 0;
  reader_canonical(&r, 1, &what);
  ReaderText names = {nullptr, 0, 0, 0};
  for (int i = 0; i < set->count; i++) {
    if (i) reader_text_add(&names, ", ", 2);
    reader_text_add(&names, set->v[i]->label, strlen(set->v[i]->label));
  }
  char q[READER_QUOTE_SIZE];
  reader_quote(what.p ? what.p : "", what.len, q);
  int rc = reader_note(ORVO_READER_E_NOT_IN_VERSION, fn, "%s is %s %s", q,
                       set->count > 1 ? "in none of" : "not in", names.p ? names.p : "");
  reader_text_free(&what);
  reader_text_free(&names);
  return rc;
}

yyjson_mut_val *reader_result_head(yyjson_mut_doc *doc, const ParsedPassage *p,
                                   ReaderShape *const *v, int nv) {
  ReaderText canon = {nullptr, 0, 0, 0};
  reader_canonical(p->items, p->count, &canon);
  yyjson_mut_val *root = yyjson_mut_obj(doc);
  yyjson_mut_val *versions = yyjson_mut_arr(doc);
  bool ok = root && versions && !canon.failed;
  if (ok) {
    yyjson_mut_doc_set_root(doc, root);
    // The passage text is copied, since canon is freed just below; the labels are stored by
    // pointer and must outlive doc.
    ok = yyjson_mut_obj_add_strncpy(doc, root, "passage", canon.p ? canon.p : "", canon.len) &&
         yyjson_mut_obj_add_val(doc, root, "versions", versions);
  }
  reader_text_free(&canon);
  for (int vi = 0; ok && vi < nv; vi++) ok = yyjson_mut_arr_add_str(doc, versions, v[vi]->label);
  return ok ? root : nullptr;
}

yyjson_mut_val *reader_passage_head(yyjson_mut_doc *doc, const ReaderVersionSet *set,
                                    const ParsedPassage *p, int *langs) {
  yyjson_mut_val *root = reader_result_head(doc, p, set->v, set->count);
  yyjson_mut_val *verses = root ? yyjson_mut_obj_add_arr(doc, root, "verses") : nullptr;
  for (int vi = 0; vi < set->count; vi++) langs[vi] = booknames_lang_of_version(set->v[vi]->id);
  return verses;
}

int reader_texts_table(const char *fn, size_t rows, int nv, yyjson_mut_doc **doc,
                       yyjson_mut_val ***texts) {
  *texts = nullptr;
  *doc = reader_doc_new();
  if (!*doc) return reader_oom(fn);
  if (rows) {
    const size_t bytes = rows * (size_t)nv * sizeof(yyjson_mut_val *);
    *texts = (yyjson_mut_val **)reader_malloc(bytes);
    if (!*texts) {
      yyjson_mut_doc_free(*doc);
      *doc = nullptr;
      return reader_oom(fn);
    }
    // Null is the mark for a verse that a version does not hold, so the slots must start out that
    // way.
    memset(*texts, 0, bytes);
  }
  return 0;
}

int reader_passage_open(const char *fn, const char *versions, const char *passage, ParsedPassage *p,
                        ReaderVersionSet *set) {
  // Done before anything can fail, so an error does not leave the previous result in place.
  reader_set_result(nullptr, 0);
  reader_thread_hold();
  const char *langs[READER_MAX_VERSIONS];
  ReaderLangs prefs = {langs, booknames_langs_of_versions(versions, langs, READER_MAX_VERSIONS)};
  // Parsing needs only the languages named by the versions string, so a malformed passage is
  // refused before any version is opened.
  if (reader_parse_passage(passage, &prefs, p, fn) != 0) return -1;
  return reader_open_versions(fn, versions, set);
}

extern "C" int orvo_reader_passage(const char *versions, const char *passage) {
  static const char FN[] = "orvo_reader_passage";
  ReaderVersionSet set;
  if (reader_passage_open(FN, versions, passage, &g_parsed, &set) != 0) return -1;
  long empty_range = -1;
  if (reader_resolve(FN, &set, &g_parsed, &g_rows, &empty_range) != 0) return -1;
  g_missing.count = 0;
  // The step reads the end of range i as the start of the next one's rows, then advances i.
  for (size_t i = 0, first = 0; i < g_parsed.count; first = g_parsed.row_ends[i++]) {
    if (!reader_missing_parts(&g_parsed.items[i], g_rows.items + first,
                              g_parsed.row_ends[i] - first, &g_missing))
      return reader_oom(FN);
  }
  // The result is built even without rows, so the caller gets an empty "verses" and the "missing"
  // parts along with the note returned below.
  if (build(FN, &set, &g_parsed, &g_rows, &g_missing) != 0) return -1;
  if (g_rows.count > 0) return 0;

  // Understood, but no version holds any of it: say which part.
  return reader_passage_absent(FN, &set, &g_parsed, empty_range);
}

void reader_release_passage(void) {
  reader_passage_free(&g_parsed);
  reader_passage_free(&g_missing);
  reader_rows_free(&g_rows);
}

size_t reader_put_verse_ref(char *out, VersRef r) {
  const char *name = reader_book_name(r.book);
  // The size passed is exactly enough for the name and the longest numbers, so nothing is cut. A
  // NUL is written after the counted length, and out needs room for it.
  return reader_put_named_ref(out, strlen(name) + READER_REF_NUMBERS, name, r.chapter, r.verse);
}

// The name takes the room first and the numbers get what is left: "John" 21:26 with size 10 gives
// "John 21:2". A size of 0 writes nothing, not even the NUL.
size_t reader_put_named_ref(char *out, size_t size, const char *name, int chapter, int verse) {
  if (size == 0) return 0;
  char numbers[READER_REF_NUMBERS];
  size_t k = 0;
  numbers[k++] = ' ';
  k += orvo_put_uint(numbers + k, (uint32_t)chapter);
  numbers[k++] = ':';
  k += orvo_put_uint(numbers + k, (uint32_t)verse);
  size_t len = strlen(name);
  if (len > size - 1) len = size - 1;
  memcpy(out, name, len);
  const size_t tail = std::min(k, size - 1 - len);
  memcpy(out + len, numbers, tail);
  out[len + tail] = '\0';
  return len + tail;
}
