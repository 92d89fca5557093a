// orvo_reader_crossrefs: the cross-references of every verse of a passage,
// from the table compiled into the library, with the texts of their targets.
#include <stdlib.h>
#include <string.h>

#include "aligned.h"
#include "xrefs.h"
#include "crossrefs_notice.h"
#include "xrefs_table.h"
#include "door.h"
#include "grammar.h"
#include "json_out.h"
#include "orvo_bible_reader.h"
#include "orvo_decimal.h"
#include "passage.h"
#include "reader_context.h"
#include "versification.h"

namespace {

const char FN[] = "orvo_reader_crossrefs";

// ---- the English numbering, as a shape the passage can be resolved in --

ReaderShape *make_english(void) {
  static ReaderShape shape;
  static uint32_t counts[2048];
  shape.row = -1;
  strcpy(shape.label, "English numbering");
  size_t at = 0;
  for (int b = 1; b <= READER_BOOK_COUNT; b++) {
    ReaderBookShape &s = shape.books[b - 1];
    const int chapters = xref_chapters(b);
    if (chapters == 0 || at + (size_t)chapters > sizeof counts / sizeof counts[0]) {
      s.state = -1;
      continue;
    }
    s.state = 1;
    s.chapters = chapters;
    s.verses = counts + at;
    for (int c = 1; c <= chapters; c++) counts[at++] = (uint32_t)xref_kjv_verses(b, c);
  }
  return &shape;
}

// The English numbering of the table, learnt once (from constants only).
ReaderShape *english_shape(void) {
  static ReaderShape *shape = make_english();
  return shape;
}

int cmp_ref(VersRef a, VersRef b) {
  if (a.book != b.book) return a.book < b.book ? -1 : 1;
  if (a.chapter != b.chapter) return a.chapter < b.chapter ? -1 : 1;
  if (a.verse != b.verse) return a.verse < b.verse ? -1 : 1;
  return 0;
}

// The last verse of a book in a version's shape, or in the English numbering
// for NULL ({book, 0, 0} when the version does not hold it).
VersRef book_end(const ReaderShape *s, int book) {
  if (!s) {
    const int c = xref_chapters(book);
    return VersRef{book, c, xref_kjv_verses(book, c)};
  }
  const ReaderBookShape &b = s->books[book - 1];
  if (b.state != 1 || b.chapters < 1) return VersRef{book, 0, 0};
  return VersRef{book, b.chapters, (int)b.verses[b.chapters - 1]};
}

enum { SPAN_MAX = 4 * 64 };  // a span's text: at most four books' names and numbers

// Writes the verses a..b of one book as reader_canonical writes them:
// "Romans 5:8", "1 John 4:9\u201310", "Hebrews 6:20\u20137:3".
size_t put_range(char *out, VersRef a, VersRef b) {
  static const char DASH[] = "\xE2\x80\x93";
  size_t len = reader_put_verse_ref(out, a);
  if (b.chapter != a.chapter) {
    memcpy(out + len, DASH, 3);
    len += 3;
    len += orvo_put_uint(out + len, (uint32_t)b.chapter);
    out[len++] = ':';
    len += orvo_put_uint(out + len, (uint32_t)b.verse);
  } else if (b.verse != a.verse) {
    memcpy(out + len, DASH, 3);
    len += 3;
    len += orvo_put_uint(out + len, (uint32_t)b.verse);
  }
  return len;
}

// Writes the verses a..b into out (SPAN_MAX bytes) in the canonical form of
// passages, one item of each book, the book's end read from shape (NULL:
// English): "2 Chronicles 36:22\u201323; Ezra 1:1\u20133". Returns the length.
size_t span_text(VersRef a, VersRef b, const ReaderShape *shape, char *out) {
  if (a.book == b.book) return put_range(out, a, b);
  size_t len = 0;
  for (int book = a.book; book <= b.book && len + 64 <= SPAN_MAX; book++) {
    if (len) {
      memcpy(out + len, "; ", 2);
      len += 2;
    }
    if (book != a.book && book != b.book) {  // a whole book between
      const char *name = reader_book_name(book);
      memcpy(out + len, name, strlen(name));
      len += strlen(name);
      continue;
    }
    VersRef from = book == a.book ? a : VersRef{book, 1, 1};
    VersRef to = book == b.book ? b : book_end(shape, book);
    if (to.chapter == 0) to = from;
    len += put_range(out + len, from, to);
  }
  return len;
}

// Strongest first; ties in canonical order of what is shown (the target
// going from a verse, the source going to it), then of the other end.
int cmp_from(const void *pa, const void *pb) {
  const XrefPair *a = (const XrefPair *)pa, *b = (const XrefPair *)pb;
  if (a->votes != b->votes) return a->votes > b->votes ? -1 : 1;
  if (a->start != b->start) return a->start < b->start ? -1 : 1;
  if (a->end != b->end) return a->end < b->end ? -1 : 1;
  return (int)a->from - (int)b->from;
}

int cmp_to(const void *pa, const void *pb) {
  const XrefPair *a = (const XrefPair *)pa, *b = (const XrefPair *)pb;
  if (a->votes != b->votes) return a->votes > b->votes ? -1 : 1;
  if (a->from != b->from) return a->from < b->from ? -1 : 1;
  if (a->start != b->start) return a->start < b->start ? -1 : 1;
  return (int)a->end - (int)b->end;
}

struct Call {
  // The versions whose texts are shown (none for references alone) and
  // the one whose numbering reads the passage (NULL: English).
  int nv;
  ReaderShape *v[READER_MAX_VERSIONS];
  int profile[READER_MAX_VERSIONS];
  ReaderChapterCache cc[READER_MAX_VERSIONS];
  const ReaderShape *reading;
  int reading_profile;
  long min_votes;
  int limit;
  bool to;
  yyjson_mut_doc *doc;
  XrefPairs links;               // the links of a row met through several verses
  XrefPair one[XREF_MOST_FROM];  // those of a row of one verse, going from it
  const XrefPair *row;           // the row's links: one or links.items
  size_t row_count;
  XrefPairs into;  // the pairs into chapter `into_chapter`
  long into_chapter;
  ReaderText text;  // scratch for joined texts
  size_t written;
};

// The links of one row (a verse of the reading numbering) into c->links,
// sorted; false when out of memory.
bool row_links(Call *c, const ReaderRow &row) {
  c->links.count = 0;
  const VersRef own = {row.book, row.chapter, row.verse};
  VersRef eng[VERS_MAX_TARGETS];
  int ne = 1;
  if (c->reading)
    ne = vers_version_to_english(c->reading_profile, own, eng, VERS_MAX_TARGETS);
  else
    eng[0] = own;
  uint32_t ids[VERS_MAX_TARGETS];
  int ni = 0;
  for (int i = 0; i < ne && ni < VERS_MAX_TARGETS; i++)
    ni += xref_ids_of_english(eng[i], ids + ni, VERS_MAX_TARGETS - ni);
  if (ni == 1 && !c->to) {  // already in order
    c->row = c->one;
    c->row_count = xref_forward(ids[0], c->min_votes, c->one, XREF_MOST_FROM);
    return true;
  }
  for (int i = 0; i < ni; i++) {
    if (!c->to) {
      XrefPair from[XREF_MOST_FROM];
      const uint32_t n = xref_forward(ids[i], c->min_votes, from, XREF_MOST_FROM);
      for (uint32_t k = 0; k < n; k++)
        if (!xref_pairs_add(&c->links, from[k])) return false;
      continue;
    }
    const uint32_t ch = xref_chapter_of(ids[i]);
    if ((long)ch != c->into_chapter) {
      c->into.count = 0;
      c->into_chapter = -1;
      if (xref_into_chapter(ch, c->min_votes, &c->into) != 0) return false;
      c->into_chapter = ch;
    }
    for (size_t k = 0; k < c->into.count; k++) {
      const XrefPair &p = c->into.items[k];
      if (p.start <= ids[i] && ids[i] <= p.end && !xref_pairs_add(&c->links, p)) return false;
    }
  }
  if (ni > 1 || c->to) {
    qsort(c->links.items, c->links.count, sizeof(XrefPair), c->to ? cmp_to : cmp_from);
    size_t kept = 0;  // a pair met through two verses of the row counts once
    for (size_t k = 0; k < c->links.count; k++) {
      const XrefPair &p = c->links.items[k];
      if (kept && !memcmp(&c->links.items[kept - 1], &p, sizeof p)) continue;
      c->links.items[kept++] = p;
    }
    c->links.count = kept;
  }
  c->row = c->links.items;
  c->row_count = c->links.count;
  return true;
}

// Version vi's own verses for the English verses a..b: from the first that
// holds a to the last that holds b.
void own_span(const Call *c, int vi, VersRef a, VersRef b, VersRef *oa, VersRef *ob) {
  VersRef t[VERS_MAX_TARGETS];
  int n = vers_english_to_version(c->profile[vi], a, t, VERS_MAX_TARGETS);
  *oa = n ? t[0] : a;
  n = vers_english_to_version(c->profile[vi], b, t, VERS_MAX_TARGETS);
  *ob = n ? t[n - 1] : b;
  if (cmp_ref(*ob, *oa) < 0) *ob = *oa;
}

// The text of version vi's verses a..b, joined by a blank, as a JSON value;
// null when the version has none of them. *held: whether it has any. NULL
// when out of memory (with the message set).
yyjson_mut_val *span_value(Call *c, int vi, VersRef a, VersRef b, bool *held) {
  ReaderShape *shape = c->v[vi];
  *held = false;
  c->text.len = 0;
  const char *one = nullptr;
  size_t one_len = 0;
  int count = 0;
  for (int book = a.book; book <= b.book; book++) {
    const ReaderBookShape *bs = reader_shape_book(FN, shape, book);
    if (!bs) return nullptr;
    if (bs->state != 1) continue;
    const int c2 = book == b.book ? b.chapter : bs->chapters;
    for (int ch = book == a.book ? a.chapter : 1; ch <= c2 && ch <= bs->chapters; ch++) {
      const int verses = (int)reader_verse_count(bs, ch);
      const int v1 = book == a.book && ch == a.chapter ? a.verse : 1;
      int v2 = book == b.book && ch == b.chapter ? b.verse : verses;
      if (v2 > verses) v2 = verses;
      for (int v = v1; v <= v2; v++) {
        size_t len;
        const char *t = reader_verse(FN, shape, &c->cc[vi], book, ch, v, &len);
        if (!t) return nullptr;
        if (count == 1) reader_text_add(&c->text, one, one_len);
        if (count++ == 0) {
          one = t;
          one_len = len;
          continue;
        }
        if (c->text.len && len) reader_text_add(&c->text, " ", 1);
        reader_text_add(&c->text, t, len);
      }
    }
  }
  if (c->text.failed) {
    reader_oom(FN);
    return nullptr;
  }
  *held = count > 0;
  yyjson_mut_val *v = count == 0   ? yyjson_mut_null(c->doc)
                      : count == 1 ? reader_json_str(c->doc, one, one_len)
                                   : reader_json_str(c->doc, c->text.p, c->text.len);
  if (!v) reader_oom(FN);
  return v;
}

// One link: the verse or range it leads to (going from the row's verse) or
// comes from (going to it), its votes, and with versions their own
// references and texts. false when out of memory (message set).
bool put_link(Call *c, yyjson_mut_val *links, const XrefPair &p) {
  const uint32_t a = c->to ? p.from : p.start, b = c->to ? p.from : p.end;
  const VersRef ea = xref_verse(xref_kjv_id(a)), eb = a == b ? ea : xref_verse(xref_kjv_id(b));
  char ref[SPAN_MAX];
  size_t len = span_text(ea, eb, nullptr, ref);
  yyjson_mut_doc *doc = c->doc;
  yyjson_mut_val *o = yyjson_mut_arr_add_obj(doc, links);
  bool ok = o && yyjson_mut_obj_add_strncpy(doc, o, "ref", ref, len) &&
            yyjson_mut_obj_add_int(doc, o, "votes", p.votes);
  if (ok && c->to) {
    len = span_text(xref_verse(xref_kjv_id(p.start)), xref_verse(xref_kjv_id(p.end)), nullptr, ref);
    ok = yyjson_mut_obj_add_strncpy(doc, o, "target", ref, len);
  }
  if (!ok) {
    reader_oom(FN);
    return false;
  }
  if (c->nv == 0) return true;
  yyjson_mut_val *refs = yyjson_mut_obj_add_arr(doc, o, "refs");
  yyjson_mut_val *texts = yyjson_mut_obj_add_arr(doc, o, "texts");
  if (!refs || !texts) {
    reader_oom(FN);
    return false;
  }
  for (int vi = 0; vi < c->nv; vi++) {
    VersRef oa, ob;
    own_span(c, vi, ea, eb, &oa, &ob);
    bool held;
    yyjson_mut_val *t = span_value(c, vi, oa, ob, &held);
    if (!t) return false;
    yyjson_mut_val *r;
    if (held) {
      len = span_text(oa, ob, c->v[vi], ref);
      r = yyjson_mut_strncpy(doc, ref, len);
    } else {
      r = yyjson_mut_null(doc);
    }
    if (!r || !yyjson_mut_arr_append(refs, r) || !yyjson_mut_arr_append(texts, t)) {
      reader_oom(FN);
      return false;
    }
  }
  return true;
}

// The document: its head, then one object per row with its links.
int build(Call *c, const ParsedPassage *p, const ReaderRows *rows) {
  yyjson_mut_doc *doc = c->doc;
  yyjson_mut_val *root = reader_result_head(doc, p, c->v, c->nv);
  yyjson_mut_val *verses = root ? yyjson_mut_arr(doc) : nullptr;
  bool ok = verses && yyjson_mut_obj_add_str(doc, root, "direction", c->to ? "to" : "from") &&
            yyjson_mut_obj_add_int(doc, root, "min_votes", c->min_votes) &&
            yyjson_mut_obj_add_int(doc, root, "limit", c->limit) &&
            yyjson_mut_obj_add_val(doc, root, "source", yyjson_mut_raw(doc, XREF_SOURCE_JSON)) &&
            yyjson_mut_obj_add_val(doc, root, "verses", verses);
  if (!ok) return reader_oom(FN);

  const char *reading_id = c->reading ? c->reading->id : nullptr;
  for (size_t k = 0; k < rows->count; k++) {
    const ReaderRow &row = rows->items[k];
    if (!row_links(c, row)) return reader_oom(FN);
    char ref[SPAN_MAX];
    const size_t ref_len = reader_put_verse_ref(ref, VersRef{row.book, row.chapter, row.verse});
    yyjson_mut_val *o = yyjson_mut_arr_add_obj(doc, verses);
    ok = o && yyjson_mut_obj_add_strncpy(doc, o, "ref", ref, ref_len) &&
         yyjson_mut_obj_add_str(doc, o, "book", reader_book_name(row.book)) &&
         yyjson_mut_obj_add_int(doc, o, "book_number", row.book) &&
         yyjson_mut_obj_add_int(doc, o, "chapter", row.chapter) &&
         yyjson_mut_obj_add_int(doc, o, "verse", row.verse);
    if (ok && c->reading) {
      char eng[96];
      const size_t n = reader_english_ref(reading_id, row.book, row.chapter, row.verse, eng,
                                          sizeof eng);
      ok = n ? yyjson_mut_obj_add_strncpy(doc, o, "kjv_ref", eng, n)
             : yyjson_mut_obj_add_null(doc, o, "kjv_ref");
    } else if (ok) {
      ok = yyjson_mut_obj_add_strncpy(doc, o, "kjv_ref", ref, ref_len);
    }
    ok = ok && yyjson_mut_obj_add_int(doc, o, "total", (int64_t)c->row_count);
    yyjson_mut_val *links = ok ? yyjson_mut_obj_add_arr(doc, o, "links") : nullptr;
    if (!links) return reader_oom(FN);
    size_t n = c->row_count;
    if (c->limit > 0 && n > (size_t)c->limit) n = (size_t)c->limit;
    c->written += n;
    if (c->written > ORVO_READER_XREF_LINKS_MAX)
      return reader_fail(ORVO_READER_E_LIMIT, FN,
                         "too many links (over 100,000): give a shorter passage or a limit");
    for (size_t i = 0; i < n; i++)
      if (!put_link(c, links, c->row[i])) return -1;
  }
  return 0;
}

bool blank(const char *s) {
  if (!s) return true;
  while (*s == ' ' || *s == '\t') s++;
  return *s == '\0';
}

}  // namespace

extern "C" int orvo_reader_crossrefs(const char *versions, const char *passage, int min_votes,
                                     int limit, unsigned flags) {
  reader_set_result(nullptr, 0);
  reader_thread_hold();
  if (flags & ~ORVO_READER_XREF_TO)
    return reader_fail(ORVO_READER_E_BAD_ARGUMENT, FN, "bad flags 0x%x", flags);
  ParsedPassage parsed{};
  ReaderVersionSet set;
  set.count = 0;
  set.v[0] = nullptr;
  Call call;  // its arrays are filled as far as they are used
  Call *c = &call;
  c->nv = 0;
  c->reading = nullptr;
  c->reading_profile = 0;
  c->doc = nullptr;
  c->links = XrefPairs{nullptr, 0, 0};
  c->into = XrefPairs{nullptr, 0, 0};
  c->text = ReaderText{nullptr, 0, 0, 0};
  c->row = nullptr;
  c->row_count = 0;
  c->written = 0;
  c->min_votes = min_votes;
  c->limit = limit > 0 ? limit : 0;
  c->to = (flags & ORVO_READER_XREF_TO) != 0;
  c->into_chapter = -1;
  int rc;
  if (blank(versions)) {
    // References alone: the passage in the English numbering, no version read.
    ReaderLangs any = {nullptr, 0};
    rc = reader_parse_passage(passage, &any, &parsed, FN);
    set.count = 1;
    set.v[0] = english_shape();
  } else {
    rc = reader_passage_open(FN, versions, passage, &parsed, &set);
    if (rc == 0) {
      c->nv = set.count;
      for (int i = 0; i < set.count; i++) {
        c->v[i] = set.v[i];
        c->profile[i] = vers_profile(set.v[i]->id);
        c->cc[i] = ReaderChapterCache{};
      }
      c->reading = set.v[0];
      c->reading_profile = c->profile[0];
    }
  }
  // The rows: the verses of the passage in the reading numbering.
  ReaderVersionSet reading = {1, {set.v[0]}};
  ReaderRows rows = {nullptr, 0, 0};
  long empty = -1;
  if (rc == 0) rc = reader_resolve(FN, &reading, &parsed, &rows, &empty);
  if (rc == 0) {
    c->doc = reader_doc_new();
    rc = c->doc ? build(c, &parsed, &rows) : reader_oom(FN);
    if (rc == 0) {
      rc = reader_json_finish(FN, c->doc);
      c->doc = nullptr;
    }
  }
  if (c->doc) yyjson_mut_doc_free(c->doc);
  const size_t written = c->written;
  xref_pairs_free(&c->links);
  xref_pairs_free(&c->into);
  reader_text_free(&c->text);
  if (rc == 0 && rows.count == 0)
    rc = reader_passage_absent(FN, &reading, &parsed, empty);
  else if (rc == 0 && written == 0) {
    ReaderText canon = {nullptr, 0, 0, 0};
    reader_canonical(parsed.items, parsed.count, &canon);
    char q[READER_QUOTE_SIZE];
    reader_quote(canon.p ? canon.p : "", canon.len, q);
    reader_text_free(&canon);
    rc = reader_note(ORVO_READER_E_NOT_FOUND, FN, "no cross-references for %s", q);
  }
  reader_rows_free(&rows);
  reader_passage_free(&parsed);
  return rc;
}
