// orvo_reader_aligned: a passage read in English numbering, each version
// showing the verses that say what each English verse says.
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "aligned.h"
#include "booknames.h"
#include "reader_context.h"
#include "grammar.h"
#include "json_out.h"
#include "orvo_bible_reader.h"
#include "orvo_decimal.h"
#include "passage.h"
#include "door.h"
#include "versification.h"
#include "orvo_ascii.h"

namespace {

__thread ParsedPassage g_parsed;
__thread ParsedPassage g_missing;

enum { MAX_SOURCE_BOOKS = 8, ALL_CHAPTERS = 255, ALL_VERSES = 999, MAX_SPANS = 512 };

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

// No book has more chapters than this: a span need not run past it.
int clamp_chapter(int c) { return c < ALL_CHAPTERS ? c : ALL_CHAPTERS; }

VersSpan span_of(const ReaderRange &r) {
  switch (r.kind) {
    case READER_WHOLE_BOOK: return VersSpan{r.book, 1, 0, ALL_CHAPTERS, ALL_VERSES};
    case READER_CHAPTERS:
      return VersSpan{r.book, clamp_chapter(r.c1), 0, clamp_chapter(r.c2), ALL_VERSES};
    default:
      return VersSpan{r.book, clamp_chapter(r.c1), r.v1, clamp_chapter(r.c2),
                      r.c2 > ALL_CHAPTERS ? ALL_VERSES : r.v2};
  }
}

int cmp_ref(VersRef a, VersRef b) {
  if (a.book != b.book) return a.book < b.book ? -1 : 1;
  if (a.chapter != b.chapter) return a.chapter < b.chapter ? -1 : 1;
  return a.verse < b.verse ? -1 : a.verse > b.verse ? 1 : 0;
}

// The numbering a reading is written in: a version of the set, or English.
struct Numbering {
  int index;    // in the set, -1 for English
  int profile;  // its versification profile (0: English throughout)
};

// The first (last) English place of the numbering version's own verse.
VersRef place_of(int profile, VersRef own, bool last) {
  VersRef out[VERS_MAX_TARGETS];
  int n = vers_version_place(profile, own, out, VERS_MAX_TARGETS);
  if (n <= 0) return own;
  return out[last ? n - 1 : 0];
}

// The English spans that range r, written in the numbering version's
// numbering, reads: in each of its chapters, the places of the first and
// the last verse asked, joined while they follow on in one English book. A
// chapter the version does not hold is read by its number.
int spans_in(const char *fn, const ReaderRange &r, ReaderShape *shape, int profile, VersSpan *out) {
  const ReaderBookShape *bs = reader_shape_book(fn, shape, r.book);
  if (!bs) return -1;
  const int held = bs->state == 1 ? bs->chapters : 0;
  const bool verses = r.kind == READER_VERSES;
  int c_first = r.kind == READER_WHOLE_BOOK ? 1 : clamp_chapter(r.c1);
  int c_last = r.kind == READER_WHOLE_BOOK ? (held ? held : ALL_CHAPTERS) : clamp_chapter(r.c2);
  int n = 0;
  for (int c = c_first; c <= c_last; c++) {
    int vf = verses && c == r.c1 ? r.v1 : 1;
    int vl = verses && c == r.c2 ? r.v2 : READER_TO_END;
    int count = c <= held ? (int)reader_verse_count(bs, c) : 0;
    VersSpan next;
    if (count == 0) {
      // read by number: the rest of the range when the version's chapters end
      int last = c > held ? c_last : c;
      next = VersSpan{r.book, c, vf == 1 ? 0 : vf, last,
                      verses && last == r.c2 && r.v2 != READER_TO_END ? r.v2 : ALL_VERSES};
      if (c > r.c1 || !verses) next.verse_first = 0;
      c = last;
    } else {
      if (vf > count) continue;  // past the version's chapter: missing
      if (vl > count) vl = count;
      VersRef a = place_of(profile, VersRef{r.book, c, vf}, false);
      VersRef b = place_of(profile, VersRef{r.book, c, vl}, true);
      if (cmp_ref(b, a) < 0 || a.book != b.book) b = a;
      if (vf == 1 && a.verse == 1) a.verse = 0;  // the chapter's title with it
      next = VersSpan{a.book, a.chapter, a.verse, b.chapter, b.verse};
    }
    VersSpan *cur = n ? &out[n - 1] : nullptr;
    if (cur && cur->book == next.book &&
        (next.chapter_first > cur->chapter_last ||
         (next.chapter_first == cur->chapter_last && next.verse_first > cur->verse_last))) {
      cur->chapter_last = next.chapter_last;
      cur->verse_last = next.verse_last;
    } else {
      if (n == MAX_SPANS)
        return reader_fail(ORVO_READER_E_LIMIT, fn, "passage too long (over 100,000 verses)");
      out[n++] = next;
    }
  }
  return n;
}

// A row of the result: the English rows (members) that say what one verse
// of the reading's numbering says, in the numbering's reference key..last.
struct Member {
  size_t item;
  int row;
};

struct OutRow {
  VersRef key, last;
  size_t range;
  size_t first, count;  // members[first .. first + count)
};

struct Readings {
  VersAligned *items;  // one per English span
  size_t count, cap;
  Member *members;
  size_t nmembers, members_cap;
  OutRow *rows;
  size_t nrows, rows_cap;
  size_t english_rows;
};

void free_readings(Readings *rd) {
  for (size_t i = 0; i < rd->count; i++) vers_aligned_free(&rd->items[i]);
  reader_free(rd->items);
  reader_free(rd->members);
  reader_free(rd->rows);
  *rd = Readings{};
}

template <class T>
bool grow(T **items, size_t *cap, size_t need) {
  if (need <= *cap) return true;
  size_t c = *cap ? *cap * 2 : 64;
  while (c < need) c *= 2;
  T *p = (T *)reader_realloc(*items, c * sizeof(T));
  if (!p) return false;
  *items = p;
  *cap = c;
  return true;
}

bool in_range(const ReaderRange &r, VersRef k) {
  if (k.book != r.book) return false;
  if (r.kind == READER_WHOLE_BOOK) return true;
  if (k.chapter < r.c1 || k.chapter > r.c2) return false;
  if (r.kind == READER_CHAPTERS) return true;
  if (k.chapter == r.c1 && k.verse < r.v1) return false;
  return !(k.chapter == r.c2 && r.v2 != READER_TO_END && k.verse > r.v2);
}

// Files row `row` of item it (reading range ri) under the verse of the
// numbering that holds it: a row of its own, or the row before where that
// is the same verse (or the numbering has none for it).
bool file_row(Readings *rd, const Numbering &nb, const ReaderRange &r, size_t ri, size_t it,
              int row) {
  const VersAligned &a = rd->items[it];
  VersRef e = a.rows[row];
  VersRef key = e, last = e;
  bool keyed = true;
  if (nb.profile != 0) {
    int first = a.cell[row * a.versions + nb.index], end = a.cell[row * a.versions + nb.index + 1];
    if (first < end) {
      key = a.refs[first];
      last = a.refs[end - 1];
    } else {
      VersRef own[VERS_MAX_TARGETS];
      int k = vers_english_to_version(nb.profile, e, own, VERS_MAX_TARGETS);
      keyed = k > 0;
      if (keyed) key = own[0], last = own[k - 1];
    }
    if (keyed && !in_range(r, key)) return true;  // a verse the reading did not ask for
  }
  OutRow *prev = rd->nrows && rd->rows[rd->nrows - 1].range == ri ? &rd->rows[rd->nrows - 1]
                                                                  : nullptr;
  bool join = nb.profile != 0 && prev && (!keyed || cmp_ref(prev->key, key) == 0);
  if (!grow(&rd->members, &rd->members_cap, rd->nmembers + 1)) return false;
  rd->members[rd->nmembers++] = Member{it, row};
  if (join) {
    prev->count++;
    if (keyed && cmp_ref(last, prev->last) > 0) prev->last = last;
    return true;
  }
  if (!grow(&rd->rows, &rd->rows_cap, rd->nrows + 1)) return false;
  rd->rows[rd->nrows++] = OutRow{key, last, ri, rd->nmembers - 1, 1};
  return true;
}

// Aligns each range of the passage. Returns 0, -1 with the message set.
int align_all(const char *fn, ReaderVersionSet *set, ParsedPassage *p, const Numbering &nb,
              Readings *out, long *empty) {
  *out = Readings{};
  *empty = -1;
  VersShape shapes[READER_MAX_VERSIONS];
  Ctx ctx[READER_MAX_VERSIONS];
  for (int i = 0; i < set->count; i++) {
    ctx[i].shape = set->v[i];
    // Empty positions are placed like verses and read "", as by number.
    shapes[i] = VersShape{vers_profile(set->v[i]->id), shape_count, nullptr, &ctx[i]};
  }
  VersSpan *spans = nb.profile == 0 ? nullptr
                                    : (VersSpan *)reader_malloc(MAX_SPANS * sizeof(VersSpan));
  VersSpan one;
  if (nb.profile != 0 && !spans) return reader_oom(fn);
  struct Release {
    VersSpan *p;
    ~Release() { reader_free(p); }
  } release{spans};
  for (size_t i = 0; i < p->count; i++) {
    ReaderRange &r = p->items[i];
    if (!learn_sources(fn, set, r.book)) return -1;
    reader_single_chapter_rule(set, &r);
    int nspans = 1;
    const VersSpan *list = &one;
    if (nb.profile == 0) {
      one = span_of(r);
    } else {
      nspans = spans_in(fn, r, set->v[nb.index], nb.profile, spans);
      if (nspans < 0) return -1;
      list = spans;
    }
    size_t rows_before = out->nrows;
    for (int k = 0; k < nspans; k++) {
      if (list[k].book != r.book && !learn_sources(fn, set, list[k].book)) return -1;
      if (!grow(&out->items, &out->cap, out->count + 1)) return reader_oom(fn);
      if (vers_align(shapes, set->count, &list[k], &out->items[out->count]) != 0)
        return reader_oom(fn);
      size_t it = out->count++;
      int n = out->items[it].row_count;
      out->english_rows += (size_t)n;
      if (out->english_rows > READER_ALIGNED_ROWS_MAX)
        return reader_fail(ORVO_READER_E_LIMIT, fn, "passage too long (over 100,000 verses)");
      for (int row = 0; row < n; row++)
        if (!file_row(out, nb, r, i, it, row)) return reader_oom(fn);
    }
    if (out->nrows == rows_before && *empty < 0) *empty = (long)i;
    if (p->row_ends) p->row_ends[i] = out->nrows;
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
  len += orvo_put_uint(out + len, (uint32_t)r.chapter);
  out[len++] = ':';
  len += orvo_put_uint(out + len, (uint32_t)r.verse);
  out[len] = '\0';
  return len;
}

// A row's reference in its numbering: "Psalms 22:1", or "Psalms 51:1–2"
// where one row holds several of its verses.
size_t key_text(const OutRow &o, char *out, size_t size) {
  size_t len = ref_text(o.key, out, size);
  if (!len || cmp_ref(o.last, o.key) == 0 || o.last.book != o.key.book) return len;
  static const char DASH[] = "\u2013";
  if (o.last.chapter == o.key.chapter) {
    char v[12];
    size_t vl = orvo_put_uint(v, (uint32_t)o.last.verse);
    if (len + 3 + vl + 1 > size) return len;
    memcpy(out + len, DASH, 3);
    memcpy(out + len + 3, v, vl);
    len += 3 + vl;
  } else {
    char r[48];
    int n = snprintf(r, sizeof r, "%s%d:%d", DASH, o.last.chapter, o.last.verse);
    if (n < 0 || len + (size_t)n + 1 > size) return len;
    memcpy(out + len, r, (size_t)n);
    len += (size_t)n;
  }
  out[len] = '\0';
  return len;
}

// Where the own verses of rows are gathered when a row joins several.
struct RefBuf {
  VersRef *items;
  size_t cap;
};

// Version vi's own verses of an output row, in order, each once: *out
// points at them (in the aligned cell for a row of one member, else in buf,
// grown as needed). Returns how many, or -1 when out of memory.
long row_refs(const Readings *rd, const OutRow &o, int vi, const VersRef **out, RefBuf *buf) {
  if (o.count == 1) {
    const VersAligned &a = rd->items[rd->members[o.first].item];
    int row = rd->members[o.first].row;
    int first = a.cell[row * a.versions + vi], last = a.cell[row * a.versions + vi + 1];
    *out = a.refs + first;
    return last - first;
  }
  size_t n = 0;
  for (size_t m = o.first; m < o.first + o.count; m++) {
    const VersAligned &a = rd->items[rd->members[m].item];
    int row = rd->members[m].row;
    int first = a.cell[row * a.versions + vi], last = a.cell[row * a.versions + vi + 1];
    for (int k = first; k < last; k++) {
      bool seen = false;
      for (size_t j = 0; j < n && !seen; j++) seen = cmp_ref(buf->items[j], a.refs[k]) == 0;
      if (seen) continue;
      if (!grow(&buf->items, &buf->cap, n + 1)) return -1;
      buf->items[n++] = a.refs[k];
    }
  }
  *out = buf->items;
  return (long)n;
}

// The texts of version vi for every row: the verse, several joined with a
// blank ("" for an empty position), NULL where the version has none.
// Returns false when out of memory.
bool fetch(const char *fn, yyjson_mut_doc *doc, const ReaderShape *shape, const Readings *rd,
           int nv, int vi, yyjson_mut_val **texts, RefBuf *buf) {
  ReaderText joined = {nullptr, 0, 0, 0};
  ReaderChapterCache cc{};
  bool ok = true;
  for (size_t row = 0; ok && row < rd->nrows; row++) {
    const VersRef *refs = nullptr;
    long n = row_refs(rd, rd->rows[row], vi, &refs, buf);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) continue;
    yyjson_mut_val *v;
    size_t len = 0;
    if (n == 1) {
      const VersRef own = refs[0];
      const char *t = reader_verse(fn, shape, &cc, own.book, own.chapter, own.verse, &len);
      v = t ? reader_json_str(doc, t, len) : nullptr;
    } else {
      joined.len = 0;
      for (long k = 0; k < n && !joined.failed; k++) {
        const VersRef own = refs[k];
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
  reader_text_free(&joined);
  return ok;
}

// A version's own references of a row: null, one string or an array; with
// lang >= -1 named in that language (-1: English), else in English as
// "refs" has them.
yyjson_mut_val *refs_of(yyjson_mut_doc *doc, const Readings *rd, const OutRow &o, int vi,
                        bool local, int lang, RefBuf *buf) {
  const VersRef *refs = nullptr;
  long n = row_refs(rd, o, vi, &refs, buf);
  if (n < 0) return nullptr;
  if (n == 0) return yyjson_mut_null(doc);
  char ref[256];
  auto text = [&](VersRef e) {
    return local ? booknames_local_ref(lang, e.book, e.chapter, e.verse, ref, sizeof ref)
                 : ref_text(e, ref, sizeof ref);
  };
  if (n == 1) {
    size_t len = text(refs[0]);
    return yyjson_mut_strncpy(doc, ref, len);
  }
  yyjson_mut_val *arr = yyjson_mut_arr(doc);
  for (long k = 0; arr && k < n; k++) {
    size_t len = text(refs[k]);
    if (!yyjson_mut_arr_add_strncpy(doc, arr, ref, len)) return nullptr;
  }
  return arr;
}

int build(const char *fn, ReaderVersionSet *set, const ParsedPassage *p, const Readings *rd,
          const Numbering &nb, const ParsedPassage *missing) {
  const int nv = set->count;
  yyjson_mut_doc *doc;
  yyjson_mut_val **texts;
  if (reader_texts_table(fn, rd->nrows, nv, &doc, &texts) != 0) return -1;
  bool ok = true;
  RefBuf buf = {nullptr, 0};
  for (int vi = 0; ok && vi < nv; vi++) ok = fetch(fn, doc, set->v[vi], rd, nv, vi, texts, &buf);

  int langs[READER_MAX_VERSIONS];
  yyjson_mut_val *verses = ok ? reader_passage_head(doc, set, p, langs) : nullptr;
  ok = verses != nullptr;
  if (ok && nb.index >= 0)
    ok = yyjson_mut_obj_add_str(doc, yyjson_mut_doc_get_root(doc), "numbering",
                                set->v[nb.index]->label);
  for (size_t row = 0; ok && row < rd->nrows; row++) {
    const OutRow &o = rd->rows[row];
    char ref[96];
    size_t rlen = key_text(o, ref, sizeof ref);
    yyjson_mut_val *obj = yyjson_mut_arr_add_obj(doc, verses);
    yyjson_mut_val *t = yyjson_mut_arr(doc);
    yyjson_mut_val *refs = yyjson_mut_arr(doc);
    yyjson_mut_val *local = yyjson_mut_arr(doc);
    ok = obj && t && refs && local && yyjson_mut_obj_add_strncpy(doc, obj, "ref", ref, rlen) &&
         yyjson_mut_obj_add_str(doc, obj, "book", reader_book_name(o.key.book)) &&
         yyjson_mut_obj_add_int(doc, obj, "book_number", o.key.book) &&
         yyjson_mut_obj_add_int(doc, obj, "chapter", o.key.chapter) &&
         yyjson_mut_obj_add_int(doc, obj, "verse", o.key.verse) &&
         yyjson_mut_obj_add_val(doc, obj, "texts", t) &&
         yyjson_mut_obj_add_val(doc, obj, "refs", refs) &&
         yyjson_mut_obj_add_val(doc, obj, "local_refs", local);
    for (int vi = 0; ok && vi < nv; vi++) {
      yyjson_mut_val *v = texts[row * (size_t)nv + (size_t)vi];
      yyjson_mut_val *own = refs_of(doc, rd, o, vi, false, -1, &buf);
      yyjson_mut_val *own_local = refs_of(doc, rd, o, vi, true, langs[vi], &buf);
      ok = own && own_local && yyjson_mut_arr_append(t, v ? v : yyjson_mut_null(doc)) &&
           yyjson_mut_arr_append(refs, own) && yyjson_mut_arr_append(local, own_local);
    }
  }
  ok = ok && reader_add_missing(doc, missing);
  reader_free(texts);
  reader_free(buf.items);
  if (!ok) {
    yyjson_mut_doc_free(doc);
    return reader_oom(fn);
  }
  return reader_json_finish(fn, doc);
}

// The missing parts of each range, from its rows in the reading's numbering.
bool find_missing(const ParsedPassage *p, const Readings *rd, ParsedPassage *missing) {
  missing->count = 0;
  ReaderRow *rows = nullptr;
  size_t cap = 0;
  bool ok = true;
  for (size_t i = 0, first = 0; ok && i < p->count; first = p->row_ends[i++]) {
    size_t n = p->row_ends[i] - first;
    ok = grow(&rows, &cap, n ? n : 1);
    for (size_t k = 0; ok && k < n; k++) {
      const VersRef key = rd->rows[first + k].key;
      rows[k] = ReaderRow{key.book, key.chapter, key.verse};
    }
    ok = ok && reader_missing_parts(&p->items[i], rows, n, missing);
  }
  reader_free(rows);
  return ok;
}

// An aligned reading with the passage written in the numbering of the
// version `numbering` of the list (NULL or "": English).
int aligned_reading(const char *fn, const char *versions, const char *passage,
                    const char *numbering) {
  ReaderVersionSet set;
  if (reader_passage_open(fn, versions, passage, &g_parsed, &set) != 0) return -1;
  Numbering nb = {-1, 0};
  if (numbering && *numbering) {
    for (int i = 0; i < set.count && nb.index < 0; i++)
      if (set.v[i]->id[0] && orvo_ascii_equal(set.v[i]->id, numbering)) nb.index = i;
    if (nb.index < 0) {
      char q[READER_QUOTE_SIZE];
      return reader_fail(ORVO_READER_E_BAD_ARGUMENT, fn, "numbering %s is not one of the versions",
                         reader_quote(numbering, strlen(numbering), q));
    }
    nb.profile = vers_profile(set.v[nb.index]->id);
  }
  Readings rd;
  long empty = -1;
  int rc = align_all(fn, &set, &g_parsed, nb, &rd, &empty);
  if (rc == 0 && !find_missing(&g_parsed, &rd, &g_missing)) rc = reader_oom(fn);
  if (rc == 0) rc = build(fn, &set, &g_parsed, &rd, nb, &g_missing);
  size_t rows = rd.nrows;
  free_readings(&rd);
  if (rc != 0) return -1;
  if (rows > 0) return 0;

  // Understood, but no version holds any of it: say which part.
  return reader_passage_absent(fn, &set, &g_parsed, empty);
}

}  // namespace

size_t reader_english_ref(const char *version_id, int book, int chapter, int verse, char *out,
                          size_t size) {
  return reader_english_ref_in(vers_profile(version_id), book, chapter, verse, out, size);
}

size_t reader_english_ref_in(int profile, int book, int chapter, int verse, char *out,
                             size_t size) {
  if (size) out[0] = 0;
  VersRef eng[VERS_MAX_TARGETS];
  int n = vers_version_to_english(profile, VersRef{book, chapter, verse}, eng, VERS_MAX_TARGETS);
  if (n <= 0 || size == 0) return 0;
  size_t len = reader_put_named_ref(out, size, reader_book_name(eng[0].book), eng[0].chapter,
                                    eng[0].verse);
  if (n == 1 || eng[n - 1].book != eng[0].book || eng[n - 1].chapter != eng[0].chapter) return len;
  // A range of verses: "C:V\u2013W".
  char to[4 + ORVO_UINT_DIGITS_MAX];
  memcpy(to, "\u2013", 3);
  const size_t k = 3 + orvo_put_uint(to + 3, (uint32_t)eng[n - 1].verse);
  const size_t tail = std::min(k, size - 1 - len);
  memcpy(out + len, to, tail);
  out[len + tail] = '\0';
  return len + tail;
}

extern "C" int orvo_reader_aligned(const char *versions, const char *passage) {
  return aligned_reading("orvo_reader_aligned", versions, passage, nullptr);
}

extern "C" int orvo_reader_aligned_in(const char *versions, const char *passage,
                                      const char *numbering) {
  return aligned_reading("orvo_reader_aligned_in", versions, passage, numbering);
}

void reader_release_aligned(void) {
  reader_passage_free(&g_parsed);
  reader_passage_free(&g_missing);
}
