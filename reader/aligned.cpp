// orvo_reader_aligned: a passage read in English numbering, each version
// showing the verses that say what each English verse says.
#include <stdio.h>
#include <string.h>

#include "aligned.h"
#include "booknames.h"
#include "reader_context.h"
#include "grammar.h"
#include "json_out.h"
#include "orvo_bible_reader.h"
#include "passage.h"
#include "door.h"
#include "versification.h"

namespace {

__thread ParsedPassage g_parsed;

enum { MAX_SOURCE_BOOKS = 8, ALL_CHAPTERS = 255, ALL_VERSES = 999 };

struct Ctx {
  ReaderShape *shape;
};

int shape_count(const void *ctx, int book, int chapter) {
  ReaderShape *s = ((const Ctx *)ctx)->shape;
  if (book < 1 || book > READER_BOOK_COUNT) return 0;
  return (int)reader_verse_count(&s->books[book - 1], chapter);
}

// Learns, in every version, the shape of each own book that English `book`
// draws on (the book itself, and e.g. Daniel for Bel and the Dragon).
bool learn_sources(const char *fn, ReaderVersionSet *set, int book) {
  for (int i = set->count - 1; i >= 0; i--) {
    ReaderShape *s = set->v[i];
    int books[MAX_SOURCE_BOOKS];
    int n = vers_source_books(vers_profile(s->id), book, books, MAX_SOURCE_BOOKS);
    for (int k = 0; k < n; k++) {
      if (!reader_shape_book(fn, s, books[k])) return false;
    }
  }
  return true;
}

VersSpan span_of(const ReaderRange &r) {
  switch (r.kind) {
  case READER_WHOLE_BOOK: return VersSpan{r.book, 1, 0, ALL_CHAPTERS, ALL_VERSES};
  case READER_CHAPTERS: return VersSpan{r.book, r.c1, 0, r.c2, ALL_VERSES};
  default: return VersSpan{r.book, r.c1, r.v1, r.c2, r.v2};
  }
}

struct Readings {
  VersAligned *items;
  size_t count;
  size_t rows;
};

void free_readings(Readings *rd) {
  for (size_t i = 0; i < rd->count; i++) vers_aligned_free(&rd->items[i]);
  reader_free(rd->items);
  *rd = Readings{nullptr, 0, 0};
}

// Aligns each range of the passage. Returns 0, -1 with the message set.
int align_all(const char *fn, ReaderVersionSet *set, ParsedPassage *p, Readings *out, long *empty) {
  *out = Readings{nullptr, 0, 0};
  *empty = -1;
  out->items = (VersAligned *)reader_malloc(p->count * sizeof *out->items);
  if (!out->items) return reader_oom(fn);
  VersShape shapes[READER_MAX_VERSIONS];
  Ctx ctx[READER_MAX_VERSIONS];
  for (int i = 0; i < set->count; i++) {
    ctx[i].shape = set->v[i];
    // Empty positions are placed like verses and read "", as by number.
    shapes[i] = VersShape{vers_profile(set->v[i]->id), shape_count, nullptr, &ctx[i]};
  }
  for (size_t i = 0; i < p->count; i++) {
    ReaderRange &r = p->items[i];
    if (!learn_sources(fn, set, r.book)) return -1;
    reader_single_chapter_rule(set, &r);
    VersSpan span = span_of(r);
    if (vers_align(shapes, set->count, &span, &out->items[out->count]) != 0) return reader_oom(fn);
    int rows = out->items[out->count].row_count;
    out->count++;
    if (rows == 0 && *empty < 0) *empty = (long)i;
    out->rows += (size_t)rows;
    if (out->rows > READER_ALIGNED_ROWS_MAX)
      return reader_fail(ORVO_READER_E_LIMIT, fn, "passage too long (over 100,000 verses)");
  }
  return 0;
}

// "Book C:V", written by hand: printf was a fifth of a long aligned reading.
size_t ref_text(VersRef r, char *out, size_t size) {
  const char *name = reader_book_name(r.book);
  size_t len = name ? strlen(name) : 0;
  if (len + 24 > size) return 0;
  memcpy(out, name, len);
  out[len++] = ' ';
  len += reader_put_uint(out + len, (unsigned)r.chapter);
  out[len++] = ':';
  len += reader_put_uint(out + len, (unsigned)r.verse);
  out[len] = '\0';
  return len;
}

// The texts of version vi for every cell: the verse, several joined with a
// blank ("" for an empty position), NULL where the version has none.
// Returns false when out of memory.
bool fetch(const char *fn, yyjson_mut_doc *doc, const ReaderShape *shape, const Readings *rd,
           int nv, int vi, yyjson_mut_val **texts) {
  size_t row = 0;
  ReaderText joined = {nullptr, 0, 0, 0};
  ReaderChapterCache cc{};
  bool ok = true;
  for (size_t i = 0; ok && i < rd->count; i++) {
    const VersAligned &a = rd->items[i];
    for (int r = 0; ok && r < a.row_count; r++, row++) {
      int first = a.cell[r * nv + vi], last = a.cell[r * nv + vi + 1];
      if (first == last) continue;
      yyjson_mut_val *v;
      size_t len = 0;
      if (last - first == 1) {
        const VersRef own = a.refs[first];
        const char *t = reader_verse(fn, shape, &cc, own.book, own.chapter, own.verse, &len);
        v = t ? reader_json_str(doc, t, len) : nullptr;
      } else {
        joined.len = 0;
        for (int k = first; k < last && !joined.failed; k++) {
          const VersRef own = a.refs[k];
          const char *t = reader_verse(fn, shape, &cc, own.book, own.chapter, own.verse, &len);
          if (!t) joined.failed = 1;
          if (joined.failed) break;
          if (joined.len && len) reader_text_add(&joined, " ", 1);
          reader_text_add(&joined, t, len);
        }
        v = joined.failed ? nullptr : reader_json_str(doc, joined.p ? joined.p : "", joined.len);
      }
      texts[row * (size_t)nv + (size_t)vi] = v;
      ok = v != nullptr;
    }
  }
  reader_text_free(&joined);
  return ok;
}

// The version's own references of a cell: null, one string or an array.
yyjson_mut_val *refs_of(yyjson_mut_doc *doc, const VersAligned &a, int r, int vi) {
  int first = a.cell[r * a.versions + vi], last = a.cell[r * a.versions + vi + 1];
  if (first == last) return yyjson_mut_null(doc);
  char ref[96];
  if (last - first == 1) {
    size_t n = ref_text(a.refs[first], ref, sizeof ref);
    return yyjson_mut_strncpy(doc, ref, n);
  }
  yyjson_mut_val *arr = yyjson_mut_arr(doc);
  for (int k = first; arr && k < last; k++) {
    size_t n = ref_text(a.refs[k], ref, sizeof ref);
    if (!yyjson_mut_arr_add_strncpy(doc, arr, ref, n)) return nullptr;
  }
  return arr;
}

// The same references as refs_of, with the book named in the version's
// language (lang, -1 for English).
yyjson_mut_val *local_refs_of(yyjson_mut_doc *doc, const VersAligned &a, int r, int vi, int lang) {
  int first = a.cell[r * a.versions + vi], last = a.cell[r * a.versions + vi + 1];
  if (first == last) return yyjson_mut_null(doc);
  char ref[256];
  if (last - first == 1) {
    VersRef e = a.refs[first];
    size_t n = booknames_local_ref(lang, e.book, e.chapter, e.verse, ref, sizeof ref);
    return yyjson_mut_strncpy(doc, ref, n);
  }
  yyjson_mut_val *arr = yyjson_mut_arr(doc);
  for (int k = first; arr && k < last; k++) {
    VersRef e = a.refs[k];
    size_t n = booknames_local_ref(lang, e.book, e.chapter, e.verse, ref, sizeof ref);
    if (!yyjson_mut_arr_add_strncpy(doc, arr, ref, n)) return nullptr;
  }
  return arr;
}

int build(const char *fn, ReaderVersionSet *set, const ParsedPassage *p, const Readings *rd) {
  const int nv = set->count;
  yyjson_mut_doc *doc;
  yyjson_mut_val **texts;
  if (reader_texts_table(fn, rd->rows, nv, &doc, &texts) != 0) return -1;
  bool ok = true;
  for (int vi = 0; ok && vi < nv; vi++) ok = fetch(fn, doc, set->v[vi], rd, nv, vi, texts);

  int langs[READER_MAX_VERSIONS];
  yyjson_mut_val *verses = ok ? reader_passage_head(doc, set, p, langs) : nullptr;
  ok = verses != nullptr;
  size_t row = 0;
  for (size_t i = 0; ok && i < rd->count; i++) {
    const VersAligned &a = rd->items[i];
    for (int r = 0; ok && r < a.row_count; r++, row++) {
      VersRef e = a.rows[r];
      char ref[96];
      size_t rlen = ref_text(e, ref, sizeof ref);
      yyjson_mut_val *o = yyjson_mut_arr_add_obj(doc, verses);
      yyjson_mut_val *t = yyjson_mut_arr(doc);
      yyjson_mut_val *refs = yyjson_mut_arr(doc);
      yyjson_mut_val *local = yyjson_mut_arr(doc);
      ok = o && t && refs && local && yyjson_mut_obj_add_strncpy(doc, o, "ref", ref, rlen) &&
           yyjson_mut_obj_add_str(doc, o, "book", reader_book_name(e.book)) &&
           yyjson_mut_obj_add_int(doc, o, "book_number", e.book) &&
           yyjson_mut_obj_add_int(doc, o, "chapter", e.chapter) &&
           yyjson_mut_obj_add_int(doc, o, "verse", e.verse) &&
           yyjson_mut_obj_add_val(doc, o, "texts", t) && yyjson_mut_obj_add_val(doc, o, "refs", refs) &&
           yyjson_mut_obj_add_val(doc, o, "local_refs", local);
      for (int vi = 0; ok && vi < nv; vi++) {
        yyjson_mut_val *v = texts[row * (size_t)nv + (size_t)vi];
        yyjson_mut_val *own = refs_of(doc, a, r, vi);
        yyjson_mut_val *own_local = local_refs_of(doc, a, r, vi, langs[vi]);
        ok = own && own_local && yyjson_mut_arr_append(t, v ? v : yyjson_mut_null(doc)) &&
             yyjson_mut_arr_append(refs, own) && yyjson_mut_arr_append(local, own_local);
      }
    }
  }
  reader_free(texts);
  if (!ok) {
    yyjson_mut_doc_free(doc);
    return reader_oom(fn);
  }
  return reader_json_finish(fn, doc);
}

}  // namespace

size_t reader_english_ref(const char *version_id, int book, int chapter, int verse, char *out,
                          size_t size) {
  if (size) out[0] = 0;
  VersRef eng[VERS_MAX_TARGETS];
  int n = vers_version_to_english(vers_profile(version_id), VersRef{book, chapter, verse}, eng,
                                  VERS_MAX_TARGETS);
  if (n <= 0 || size == 0) return 0;
  int len;
  if (n == 1 || eng[n - 1].book != eng[0].book || eng[n - 1].chapter != eng[0].chapter)
    len = snprintf(out, size, "%s %d:%d", reader_book_name(eng[0].book), eng[0].chapter, eng[0].verse);
  else
    len = snprintf(out, size, "%s %d:%d\u2013%d", reader_book_name(eng[0].book), eng[0].chapter,
                   eng[0].verse, eng[n - 1].verse);
  if (len < 0) return 0;
  return (size_t)len < size ? (size_t)len : size - 1;
}

extern "C" int orvo_reader_aligned(const char *versions, const char *passage) {
  static const char FN[] = "orvo_reader_aligned";
  ReaderVersionSet set;
  if (reader_passage_open(FN, versions, passage, &g_parsed, &set) != 0) return -1;
  Readings rd;
  long empty = -1;
  int rc = align_all(FN, &set, &g_parsed, &rd, &empty);
  if (rc == 0) rc = build(FN, &set, &g_parsed, &rd);
  size_t rows = rd.rows;
  free_readings(&rd);
  if (rc != 0) return -1;
  if (rows > 0) return 0;

  // Understood, but no version holds any of it: say which part.
  return reader_passage_absent(FN, &set, &g_parsed, empty);
}

void reader_release_aligned(void) { reader_passage_free(&g_parsed); }
